// Private to this folder: the reply of the service manager to a query, read by its tags.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

struct ServiceReply {
    std::string value;            // of the item asked for; empty when there is nothing to read now
    std::optional<bool> running;  // when the query asked whether the service still runs
    bool complete = true;         // false when the engine had more than it sent, or nothing ready yet
};

// Nothing when the reply is malformed: without the item asked for, with one not asked for, or with a length that runs
// past its end.
std::optional<ServiceReply> ParseServiceReply(std::string_view reply, char item);

}  // namespace velmora
