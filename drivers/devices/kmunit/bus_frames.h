// The frames of the bus: one frame serves all 15 card slots of a unit in groups of cards side by side, each slot an
// address byte and a data byte, and the unit answers one byte a slot. No I/O and no clock; journal lines only through
// the log it is given.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "drivers/common/line_log.h"
#include "platform/os/bytes.h"

namespace velmora::kmunit {

inline constexpr int kSlots = 15;
inline constexpr int kRegisters = 16;
inline constexpr std::size_t kTransmitBuffer = 8192;
inline constexpr std::size_t kReceiveBuffer = 4096;

enum class BusCommand : std::uint8_t { GetId = 0x54, Read = 0x04, Write = 0x18 };

std::string_view CommandName(BusCommand command);  // "GET ID", "READ", "WRITE"

// Result codes of one card in a transaction.
inline constexpr int kCardOk = 0;
inline constexpr int kHeaderError = 1;        // 1..5 by the first wrong header row
inline constexpr int kDataCheckError = 0x80;  // + register
inline constexpr int kEchoError = 0xC0;       // + register
inline constexpr int kIncompleteReply = 0xE0;
inline constexpr int kNotRead = 0xFE;        // preset of READ
inline constexpr int kNotIdentified = 0xF0;  // + card index, preset of GET ID

// What one transaction asks of a unit. Cards are indexed from 0 for slot 1.
struct Transaction {
    BusCommand command = BusCommand::GetId;
    int device = 1;                        // 1..15
    int groupSize = 2;                     // 1..15 cards side by side
    std::array<int, kSlots> registers{};   // per card; above 16 counts as none
    std::array<bool, kSlots> knownCard{};  // GET ID: the slot holds a card, so silence there is news
    std::array<std::array<std::uint8_t, 2 * kRegisters>, kSlots> output{};  // WRITE: the bytes in wire order
};

struct TransactionReply {
    bool complete = false;
    std::array<int, kSlots> codes{};
    // READ: the registers in wire order; GET ID: the type in the first two bytes, low byte first.
    std::array<std::array<std::uint8_t, 2 * kRegisters>, kSlots> data{};
};

// The bytes to send; their count is even and at most kTransmitBuffer with 15 cards a group.
Bytes BuildFrame(const Transaction& transaction);

// Checks the unit's answer (expected: half the frame) card by card. Findings go to `log` under its name.
TransactionReply CheckReply(const Transaction& transaction, ByteView reply, const LineLog& log);

// Of the answer to a frame of `frameSize` bytes, in ms.
int ReplyTimeout(int baudRate, std::size_t frameSize, double factor);

}  // namespace velmora::kmunit
