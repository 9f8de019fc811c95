// Asks a project server which project and node a user means by a name, the start of one, a GUID or a number.
// One connection serves both questions. Every failure is reported here.
#pragma once

#include <optional>
#include <string_view>

#include "platform/os/descriptor.h"
#include "runtime/admin/common/startup_list.h"

namespace velmora {

// A node as the user has typed it.
struct NodeWords {
    std::string_view server;
    std::string_view project;
    std::string_view node;
};

struct ServerLimits {
    int connectMs = 10000;
    int replyMs = 3000;  // between two bytes
    int sendMs = 1000;
    int stop = kNoDescriptor;
};

// `command` is named in the complaint about a missing server.
std::optional<StartupSection> LookUpNode(std::string_view command, const NodeWords& words, const ServerLimits& limits);

}  // namespace velmora
