// The framed protocol of the heat and gas calculators and of the gate in front of them: building requests, the frame
// checksum, and the value groups of an answer. No I/O; nothing here reads past its input.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "platform/os/bytes.h"

namespace velmora::calc {

inline constexpr std::byte kDle{0x10};
inline constexpr std::byte kSoh{0x01};
inline constexpr std::byte kStx{0x02};
inline constexpr std::byte kEtx{0x03};
inline constexpr std::byte kIsi{0x1F};
inline constexpr std::byte kHt{0x09};  // opens a field
inline constexpr std::byte kFf{0x0C};  // closes a group of fields

inline constexpr std::uint8_t kReadParameter = 0x1D;
inline constexpr std::uint8_t kReadElements = 0x0C;
inline constexpr std::uint8_t kParameterAnswer = 0x03;
inline constexpr std::uint8_t kElementsAnswer = 0x14;

// A calculator at this address, and the gate, are asked without address bytes.
inline constexpr int kUnaddressed = 255;

// CRC-16 with polynomial 1021h, initial 0, most significant bit first, no final inversion.
std::uint16_t CalcCrc16(ByteView bytes);

// What a request asks. Texts must have the widths of the protocol: channel 2, parameter 3, index and count 2.
struct CalcRequest {
    std::uint8_t function = kReadParameter;
    int destination = kUnaddressed;
    int source = 0;  // sent with bit 7 set
    std::string_view channel;
    std::string_view parameter;
    std::string_view firstIndex = {};  // of an indexed request
    std::string_view count = {};
};

// Build the frame into `buffer` and return it; empty when it does not fit. The first leaves out the index and the
// count, which the second requires.
ByteView CalcBuildParamRequest(const CalcRequest& request, std::span<std::byte> buffer);
ByteView CalcBuildIndexRequest(const CalcRequest& request, std::span<std::byte> buffer);
// The unaddressed read of one parameter, as the gate is asked.
ByteView CalcBuildGateRequest(std::string_view channel, std::string_view parameter, std::span<std::byte> buffer);

// Requests of an archive between two date-times, and of the slice of an archive at one; both are journaled at level 7
// under `logName`. The slice takes a channel of 1 character and a parameter of 5.
struct CalcArchiveRequest {
    std::uint8_t function = kReadParameter;
    int destination = kUnaddressed;
    int source = 0;
    std::string_view logName;
    std::string_view channel;
    std::string_view parameter;
    std::string_view archiveName;
};

ByteView CalcBuildArchiveRequest(const CalcArchiveRequest& request, double first, double second,
                                 std::span<std::byte> buffer);
ByteView CalcBuildSliceRequest(const CalcArchiveRequest& request, double at, std::span<std::byte> buffer);

enum class FrameCheck { Whole, Incomplete, Wrong };
FrameCheck CalcCheckFrame(ByteView frame);

// One value of an answer, with the echo of what was asked. The texts lie in the answer.
struct CalcValue {
    std::string_view channel;
    std::string_view parameter;
    int element = 0;  // of an indexed answer, else 0
    std::string_view value;
};

// The function code of an answer in the given header form, or 0 when there is none.
std::uint8_t CalcAnswerFunction(ByteView answer, bool addressed);

// Calls `take` for every known value of a whole answer: a value that is empty or ends with "?" is not known, nor one
// whose echo lacks a field. Elements count on from the echoed first index.
void CalcReadValues(ByteView answer, bool addressed, const std::function<void(const CalcValue&)>& take);

}  // namespace velmora::calc
