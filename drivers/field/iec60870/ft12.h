// FT 1.2, the frames of IEC 60870-5-101 in unbalanced transmission. A frame with an ASDU has variable length and one
// without has fixed length. The single-character acknowledgement is not known.
#pragma once

#include <string>

#include "platform/os/bytes.h"

namespace velmora::iec60870 {

enum PrimaryFunction : int {
    kResetLink = 0,
    kResetProcess = 1,
    kSendConfirmed = 3,
    kSendUnconfirmed = 4,
    kAccessDemand = 8,
    kRequestStatus = 9,
    kRequestClass1 = 10,
    kRequestClass2 = 11,
};

enum SecondaryFunction : int {
    kAck = 0,
    kNack = 1,
    kUserData = 8,
    kNoData = 9,
    kLinkStatus = 11,
    kNotImplemented = 15,
};

inline constexpr std::size_t kLongestFt12Body = 255;  // control field, link address and ASDU

struct LinkFrame {
    int function = 0;
    bool primary = false;
    bool fcbOrAcd = false;  // the frame count bit of a request; in an answer, class 1 data are waiting
    bool fcvOrDfc = false;  // the frame count bit is in use; in an answer, the station is busy
    int address = 0;
    bool variable = false;
    ByteView asdu{};
};

// What the log calls a frame in one direction.
struct FrameNoun {
    std::string_view capital;
    std::string_view small;
    std::string_view lengthPrefix;
};
inline constexpr FrameNoun kQueryNoun{"Query", "query", ""};
inline constexpr FrameNoun kResponseNoun{"Response", "response", "read "};

std::uint8_t Ft12Checksum(ByteView octets);

// What is wrong with the start octet, the end octet, the least length or the check sum; empty for a whole frame.
std::string Ft12CheckFrame(ByteView frame, const FrameNoun& noun);

struct DecodedFrame {
    LinkFrame frame{};
    std::string fault{};
};

// For a frame that has passed Ft12CheckFrame. The ASDU lies in the input.
DecodedFrame Ft12DecodeFrame(ByteView frame, int addressSize);
Bytes Ft12EncodeFrame(const LinkFrame& frame, int addressSize);

// "LPCI 0x10, func 9, prm 1, fcb 0, fcv 0, length 0, addr 1", with the names of the two bits given.
std::string FrameText(const LinkFrame& frame, std::string_view bit5 = "fcb", std::string_view bit4 = "fcv");

}  // namespace velmora::iec60870
