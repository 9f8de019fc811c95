// The type identifications and causes of transmission of IEC 60870-5-101 and -104.
// One table tells each type's name and, for those that the drivers can code, the layout of its element.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora::iec60870 {

inline constexpr int kSingleCommand = 45;  // the first of the control direction
inline constexpr int kLastProcessCommand = 64;
inline constexpr int kInterrogation = 100;
inline constexpr int kRead = 102;
inline constexpr int kClockSync = 103;
inline constexpr int kDelayAcquisition = 106;

// A negated cause stands for the same one with the P/N bit.
enum Cause : int {
    kSpontaneous = 3,
    kRequested = 5,
    kActivation = 6,
    kActivationConfirmed = 7,
    kDeactivation = 8,
    kDeactivationConfirmed = 9,
    kActivationTerminated = 10,
    kUnknownType = 44,
    kUnknownCause = 45,
    kUnknownCommonAddress = 46,
    kUnknownObjectAddress = 47,
};

// The qualifier of interrogation of group 0, the whole station. Group n has this plus n.
inline constexpr int kStationInterrogation = 20;
inline constexpr int kLastGroup = 16;

// The qualifier of a command.
enum OutputDuration : int { kShortPulse = 1, kLongPulse = 2, kPersistent = 3 };

enum class ValueForm { Uncoded, None, SingleBit, DoubleBit, Octet, Word, Bitstring, Float };

// What goes with the value: in the same octet after one or two bits, else in an octet of its own.
enum class Descriptor { None, Quality, Command };

enum class TimeTag { None, Cp24, Cp56 };

struct TypeInfo {
    int id = 0;
    std::string_view mnemonic{};
    ValueForm form = ValueForm::Uncoded;
    std::string_view valueName{};  // in the log
    Descriptor descriptor = Descriptor::None;
    TimeTag tag = TimeTag::None;

    bool IsCoded() const { return form != ValueForm::Uncoded; }
    bool SharesOctet() const { return form == ValueForm::SingleBit || form == ValueForm::DoubleBit; }
    bool IsNormalized() const { return valueName == "nva"; }  // a fraction of full scale in 16 bits
    std::size_t ElementSize() const;
};

// Any number has one; an unknown type is not coded and has no mnemonic.
const TypeInfo& TypeOf(int typeId);

constexpr bool IsMonitored(int typeId) {
    return typeId < kSingleCommand;
}

constexpr bool IsProcessCommand(int typeId) {
    return typeId >= kSingleCommand && typeId <= kLastProcessCommand;
}

// The same kind of information without a time tag. A type that has no such form stays as it is.
int UntimedType(int typeId);

// The mnemonic, or else the number. The second names time-tagged commands and delay acquisition by number as well.
std::string Mnemonic(int typeId);
std::string IecTypeIdName(int typeId);

}  // namespace velmora::iec60870
