// Prints events with their state, their conditions, and single lines of their state changes.
#pragma once

#include "core/records/event.h"
#include "tools/viewers/frame/selection.h"

namespace velmora {

inline constexpr TableTexts kEventTexts{
    .missing = "%s SHM hasn't required Events Area.\n",
    .notFound = "Event \"%s\" not found.\n",
    .found = "Found %d event(s).\n",
    .none = "No events found.\n",
};

inline constexpr TableTexts kConditionTexts{
    .found = "Found %d condition(s).\n",
    .none = "No condition found.\n",
};

void PrintEvent(int number, const EventRecord& event, const Style& style);
void PrintEventState(const EventRuntime& state, const Style& style);
void PrintCondition(int number, const ConditionRecord& condition, const Style& style);
void PrintEventLine(int number, const EventRuntime& state, double time, const Style& style);

}  // namespace velmora
