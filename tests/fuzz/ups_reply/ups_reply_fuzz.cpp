// What a UPS may say on its serial line: the input, after a first byte that picks the command, is taken as its reply;
// the input is also taken as the flag text of the UPS's agent.
#include <cstdlib>

#include "drivers/devices/apc/replies.h"

using namespace velmora;
using namespace velmora::apc;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input{reinterpret_cast<const char*>(data), size};
    ApcLineData record;
    FlagSet<UpsQuality> supported;
    const Reply reply = TakeSerialReply(data[0] % kSerialCommands, input.substr(1), record, supported);
    if (reply == Reply::Good && data[0] % kSerialCommands > kCapabilities &&
        !record.quality.Has(kSerialTable[data[0] % kSerialCommands].quality)) {
        std::abort();  // a good value reply always marks its value
    }
    StatusOfFlagText(input);
    return 0;
}
