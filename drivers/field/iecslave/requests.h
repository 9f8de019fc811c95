// What a controlled station does with an ASDU from its master, on either kind of line.
// Only the first object counts, and every answer is the whole ASDU again with another cause.
#pragma once

#include <chrono>
#include <optional>

#include "drivers/field/iecslave/served_device.h"

namespace velmora::iec60870 {

struct Request {
    ByteView asdu;
    DataUnitId head;
    int objectAddress = 0;
    Element element;

    Bytes Mirror(int signedCause) const;
};

// None for an ASDU that does not hold its whole first object.
std::optional<Request> ParseRequest(ByteView asdu, IecFieldSizes sizes);

// A command as the task's procedure is asked about it, with the request that its confirmation mirrors.
struct CommandCall {
    int cause = 0;
    int qualifier = 0;
    int select = 0;
    IecInfoObject command;
    Bytes asdu;
    std::chrono::steady_clock::time_point arrived{};  // on the line
};

struct Reaction {
    Bytes answer{};                        // empty when none is due now
    bool refused = false;                  // by the driver itself; a task's refusal of a command does not count
    std::optional<CommandCall> command{};  // left for the caller to decide, when it asked for that
};

// A caller that `defersCommands` gets a command back undecided, to decide it once its link has answered.
Reaction Process(ServedDevice& device, const Request& request, bool defersCommands = false);

// Asks the task's procedure, which may take long, and returns the confirmation it chose, empty when it chose none.
// Needs no lock.
Bytes Decide(const Master& master, const CommandCall& call);

// The negative confirmation of a command that is not put to the task at all.
Bytes Refuse(const Master& master, const CommandCall& call);

}  // namespace velmora::iec60870
