// The parts of an application service data unit: its head, addresses and information elements.
// Read what is needed and then ask the reader's Ok(). Field sizes must have passed MendSizes.
#pragma once

#include "drivers/field/iec60870/records.h"
#include "drivers/field/iec60870/time_tags.h"
#include "drivers/field/iec60870/types.h"
#include "platform/os/bytes.h"

namespace velmora::iec60870 {

inline constexpr int kMostObjectsInAsdu = 127;

struct DataUnitId {
    int typeId = 0;
    bool sequence = false;  // only the first object has an address
    int count = 1;
    int cause = 0;
    bool negative = false;
    bool test = false;
    int originator = 0;
    int commonAddress = 0;

    int SignedCause() const { return negative ? -cause : cause; }
};

DataUnitId IecReadDataUnitId(ByteReader& in, IecFieldSizes sizes);
void IecWriteDataUnitId(ByteWriter& out, const DataUnitId& head, IecFieldSizes sizes);

// These change the head of a whole ASDU in place. The test bit stays.
void SetObjectCount(std::span<std::byte> asdu, int count);
void SetCause(std::span<std::byte> asdu, int signedCause);

int IecReadAddress(ByteReader& in, int size);
void IecWriteAddress(ByteWriter& out, int size, int address);

enum QualityBit : std::uint8_t {
    kOverflow = 0x01,
    kBlocked = 0x10,
    kSubstituted = 0x20,
    kNotTopical = 0x40,
    kInvalidValue = 0x80,
};

PointStatusWord IecQualityToStatus(std::uint8_t quality);
// A value that is not live goes out IV, or NT where it is only old, as the node's one table of liveness says; a
// simulated one is blocked and substituted, and still NT then. The task hands over only values that have come.
std::uint8_t IecStatusToQuality(PointStatusWord status);

// An information element, field by field. What its type lacks is zero.
struct Element {
    double value = 0;
    std::uint8_t quality = 0;
    int qualifier = 0;  // of a single or double command
    bool select = false;
    Cp56Time time{};  // of a CP24Time2a only the part within the hour
};

// The object's value as the type can carry it, with its quality and time.
Element ElementOf(const TypeInfo& type, const IecInfoObject& object);

Element ReadElement(ByteReader& in, const TypeInfo& type);
void WriteElement(ByteWriter& out, const TypeInfo& type, const Element& element);

}  // namespace velmora::iec60870
