#include "drivers/devices/kmunit/bus_frames.h"

#include <algorithm>
#include <cmath>

namespace velmora::kmunit {
namespace {

constexpr std::uint8_t kMark = 0x55;
constexpr std::uint8_t kEmptySlot = 0xFF;
constexpr int kHeaderRows = 5;
constexpr int kRowsPerRegister = 4;

int CountOf(const Transaction& transaction, int card) {
    const int count = transaction.registers[card];
    return count >= 0 && count <= kRegisters ? count : 0;
}

// The cards of one group: positions beyond slot 15 are empty.
struct Group {
    int first = 0;  // card index of position 0
    int size = 0;
    int registers = 0;  // the most of any card in it

    int Rows() const { return kRowsPerRegister * registers + kHeaderRows; }
    int Card(int position) const { return first + position < kSlots ? first + position : -1; }
};

template <class Visit>
void ForEachGroup(const Transaction& transaction, Visit visit) {
    const int size = std::clamp(transaction.groupSize, 1, kSlots);
    for (int first = 0; first < kSlots; first += size) {
        Group group{.first = first, .size = size};
        for (int position = 0; position < size; ++position) {
            if (const int card = group.Card(position); card >= 0) {
                group.registers = std::max(group.registers, CountOf(transaction, card));
            }
        }
        if (group.registers > 0) visit(group);
    }
}

// The register (from 1) that a row carries in a frame of this command, 0 for the header rows.
int RegisterOfRow(BusCommand command, int row) {
    if (command == BusCommand::Write) return row < kRowsPerRegister ? 0 : row / kRowsPerRegister;
    return row < kHeaderRows ? 0 : (row - 1) / kRowsPerRegister;
}

std::uint8_t AddressByte(const Transaction& transaction, int card, int row) {
    const int base = transaction.device * 16;
    if (card < 0) return static_cast<std::uint8_t>(base);
    const int count = CountOf(transaction, card);
    const int reg = RegisterOfRow(transaction.command, row);
    const bool carried =
        count > 0 &&
        (reg <= count || (transaction.command == BusCommand::Write && row == kRowsPerRegister * (count + 1)));
    return static_cast<std::uint8_t>(carried ? base + card + 1 : base);
}

std::uint8_t DataByte(const Transaction& transaction, int card, int row) {
    const auto command = static_cast<std::uint8_t>(transaction.command);
    if (row == 1) return command;
    if (transaction.command != BusCommand::Write) return 0;
    if (row == 2 || row == 3) return kMark;
    const int reg = RegisterOfRow(transaction.command, row);
    if (card < 0 || reg == 0 || reg > CountOf(transaction, card)) return 0;
    const bool second = row % kRowsPerRegister >= 2;
    return transaction.output[card][2 * (reg - 1) + (second ? 1 : 0)];
}

std::size_t FrameSize(const Transaction& transaction) {
    std::size_t size = 0;
    ForEachGroup(transaction, [&](const Group& group) { size += 2U * group.Rows() * group.size; });
    return size;
}

struct CardCheck {
    const Transaction& transaction;
    const LineLog& log;
    ByteView group;  // the reply bytes of the card's group
    int groupSize;
    int position;
    int card;

    std::uint8_t At(int row) const {
        return std::to_integer<std::uint8_t>(group[static_cast<std::size_t>(row * groupSize + position)]);
    }

    int Header() const {
        const std::uint8_t expected[kHeaderRows] = {static_cast<std::uint8_t>(card + 1), 0,
                                                    static_cast<std::uint8_t>(transaction.command), kMark, kMark};
        for (int row = 0; row < kHeaderRows; ++row) {
            if (At(row) == expected[row]) continue;
            const bool emptySlot =
                transaction.command == BusCommand::GetId && !transaction.knownCard[card] && At(0) == kEmptySlot;
            if (!emptySlot) {
                log.Rejected(
                    "Device %d: Card %d: %s header error: %02X %02X %02X %02X %02X != %02X %02X %02X %02X %02X",
                    transaction.device, card + 1, CommandName(transaction.command), At(0), At(1), At(2), At(3), At(4),
                    expected[0], expected[1], expected[2], expected[3], expected[4]);
            }
            return kHeaderError + row;
        }
        return kCardOk;
    }

    int Registers(std::array<std::uint8_t, 2 * kRegisters>& data) const {
        const int count = CountOf(transaction, card);
        for (int reg = 1; reg <= count; ++reg) {
            const int row = kRowsPerRegister * reg + 1;
            const std::uint8_t first = At(row);
            const std::uint8_t second = At(row + 2);
            if (first != At(row + 1) || second != At(row + 3)) {
                if (transaction.command == BusCommand::Write) {
                    log.Rejected("Device %d: Card %d: WRITE check register %d data error: %02X%02X != %02X%02X",
                                 transaction.device, card + 1, reg - 1, first, At(row + 1), second, At(row + 3));
                } else {
                    log.Rejected("Device %d: Card %d: %s check register %d data error: %02X%02X != %02X%02X",
                                 transaction.device, card + 1, CommandName(transaction.command), reg - 1, first,
                                 At(row + 1), second, At(row + 3));
                }
                return kDataCheckError + reg - 1;
            }
            if (transaction.command == BusCommand::Write) {
                const auto& sent = transaction.output[card];
                const int echoed = first | second << 8;
                const int written = sent[2 * (reg - 1)] | sent[2 * (reg - 1) + 1] << 8;
                if (echoed != written) {
                    log.Rejected("Device %d: Card %d: WRITE register %d data error: %04X != %04X", transaction.device,
                                 card + 1, reg - 1, echoed, written);
                    return kEchoError + reg - 1;
                }
            }
            data[2 * (reg - 1)] = first;
            data[2 * (reg - 1) + 1] = second;
        }
        return kCardOk;
    }
};

}  // namespace

std::string_view CommandName(BusCommand command) {
    switch (command) {
        case BusCommand::GetId: return "GET ID";
        case BusCommand::Read: return "READ";
        case BusCommand::Write: return "WRITE";
    }
    return "";
}

Bytes BuildFrame(const Transaction& transaction) {
    Bytes frame;
    frame.reserve(FrameSize(transaction));
    ForEachGroup(transaction, [&](const Group& group) {
        for (int row = 0; row < group.Rows(); ++row) {
            for (int position = 0; position < group.size; ++position) {
                const int card = group.Card(position);
                const bool inFrame = card >= 0 && CountOf(transaction, card) > 0;
                frame.push_back(std::byte{AddressByte(transaction, inFrame ? card : -1, row)});
                frame.push_back(std::byte{DataByte(transaction, inFrame ? card : -1, row)});
            }
        }
    });
    return frame;
}

TransactionReply CheckReply(const Transaction& transaction, ByteView reply, const LineLog& log) {
    TransactionReply result;
    for (int card = 0; card < kSlots; ++card) {
        result.codes[card] = transaction.command == BusCommand::Read    ? kNotRead
                             : transaction.command == BusCommand::GetId ? kNotIdentified + card
                                                                        : kNotRead;
    }
    const std::size_t sent = FrameSize(transaction);
    result.complete = sent % 2 == 0 && reply.size() == sent / 2;
    if (!result.complete) {
        result.codes.fill(kIncompleteReply);
        return result;
    }
    std::size_t offset = 0;
    ForEachGroup(transaction, [&](const Group& group) {
        const std::size_t length = static_cast<std::size_t>(group.Rows() * group.size);
        const ByteView bytes = reply.subspan(offset, length);
        offset += length;
        for (int position = 0; position < group.size; ++position) {
            const int card = group.Card(position);
            if (card < 0 || CountOf(transaction, card) == 0) continue;
            const CardCheck check{transaction, log, bytes, group.size, position, card};
            int code = check.Header();
            if (code == kCardOk) code = check.Registers(result.data[card]);
            result.codes[card] = code;
        }
    });
    return result;
}

int ReplyTimeout(int baudRate, std::size_t frameSize, double factor) {
    constexpr int kShortest = 5;
    constexpr int kFastLine = 800000;
    constexpr int kSlowAllowance = 306;
    constexpr int kFastAllowance = 74;
    const double characters = 100.0 / std::max(baudRate, 1) * static_cast<double>(frameSize) * factor * 1000.0;
    const auto whole = static_cast<std::int64_t>(std::min(characters, 1e9));
    const int tens = std::max(static_cast<int>((whole + 9) / 10), kShortest);
    return tens + (baudRate <= kFastLine ? kSlowAllowance : kFastAllowance);
}

}  // namespace velmora::kmunit
