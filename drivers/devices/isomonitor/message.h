// The monitor's message: STX SI value SI threshold1 SI threshold2 SI relays SI alarms SI kind SI ETX LF CR, where SI
// is 0Fh, the three numbers are decimal and the relay and alarm digits carry one state in each of their two low bits.
// No I/O: MessageStream cuts messages out of the bytes as they come, ParseMessage reads one.
#pragma once

#include <optional>
#include <vector>

#include "drivers/common/line_log.h"
#include "drivers/devices/isomonitor/isomonitor.h"
#include "platform/os/bytes.h"

namespace velmora::isomonitor {

// The readings of one good message; `online` is set.
std::optional<IrdhLineData> ParseMessage(ByteView message, const LineLog& log);

// Gathers bytes across reads, within a bound, and gives each message that has ended with its CR.
class MessageStream {
public:
    static constexpr std::size_t kCapacity = 256;

    void Feed(ByteView bytes);
    // The next message, from its last STX to its CR if it has one; empty when none has ended. Good until Feed.
    ByteView Next();

private:
    std::vector<std::byte> pending_;
    std::size_t taken_ = 0;
};

}  // namespace velmora::isomonitor
