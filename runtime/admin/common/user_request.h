// A user's request to a running administrator from outside. The node's journal is told who has asked.
// Uses the secondary log device for that one line, and leaves none behind.
#pragma once

#include <string_view>

#include "core/records/task.h"

namespace velmora {

// Writes "User "name" " and the action to the node's journal alone.
void NoteInJournal(int admId, std::string_view action);

enum class RequestResult {
    Sent,
    NoRoot,        // already logged
    NotDelivered,  // the last error is set
};

// `action` completes the line "User "name" initiated ". `errorLevel` is that of the caller's own errors.
RequestResult SendUserRequest(int admId, TaskEvt event, std::string_view action, int errorLevel);

}  // namespace velmora
