// What a bus unit may answer: the first bytes pick the command, the group size and the register counts of a
// transaction; the rest is the unit's reply to its frame, checked card by card.
#include <cstdlib>

#include "drivers/devices/kmunit/bus_frames.h"

using namespace velmora;
using namespace velmora::kmunit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kHead = 2 + kSlots;
    if (size < kHead) return 0;
    constexpr BusCommand kCommands[] = {BusCommand::GetId, BusCommand::Read, BusCommand::Write};
    Transaction transaction{.command = kCommands[data[0] % 3], .device = 1 + data[0] / 3 % 15, .groupSize = data[1]};
    for (int card = 0; card < kSlots; ++card) {
        transaction.registers[card] = data[2 + card] % 20;
        transaction.knownCard[card] = (data[2 + card] & 0x80) != 0;
        transaction.output[card].fill(data[2 + card]);
    }
    const Bytes frame = BuildFrame(transaction);
    if (frame.size() % 2 != 0 || frame.size() > kTransmitBuffer) std::abort();
    const LineLog log{"fuzz"};
    const ByteView reply{reinterpret_cast<const std::byte*>(data) + kHead, size - kHead};
    const TransactionReply checked = CheckReply(transaction, reply, log);
    if (checked.complete != (reply.size() * 2 == frame.size())) std::abort();
    for (const int code : checked.codes) {
        if (!checked.complete && code != kIncompleteReply) std::abort();
    }
    return 0;
}
