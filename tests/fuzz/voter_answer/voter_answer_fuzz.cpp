// What a voter answers: any bytes; an accepted answer names exactly one master and is online.
#include <cstdlib>

#include "drivers/field/voter/frames.h"
#include "drivers/field/voter/voter.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto answer = voter::ParseAnswer({reinterpret_cast<const std::byte*>(data), size});
    if (!answer) return 0;
    const bool a = answer->state & kVoterMasterA;
    const bool b = answer->state & kVoterMasterB;
    if (a == b || !(answer->state & kVoterOnline) || answer->mode > 7) std::abort();
    return 0;
}
