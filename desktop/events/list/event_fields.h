// The fields an event view can show of an entry, by number: their captions, default widths and texts. The grid and
// the filter of words in node, point and message texts share them.
#pragma once

#include <span>
#include <string>

#include "desktop/events/list/event_filter.h"

namespace velmora {

enum EventFieldNo : int {
    kFieldNone = 0,
    kFieldEventType = 4,
    kFieldNode = 6,
    kFieldName = 17,
    kFieldTime = 19,
    kFieldChange = 21,
    kFieldSeverity = 22,
    kFieldMessage = 23,
    kFieldCondition = 24,
    kFieldPoint = 25,
    kFieldStatus = 26,
    kFieldValue = 27,
    kFieldLimit = 28,
    kFieldUnits = 29,
    kFieldAckCookie = 30,
    kFieldAckUser = 31,
    kFieldActiveTime = 32,
    kFieldDuration = 33,
    kFieldAckTime = 34,
    kFieldAlarm = 35,
    kFieldSeverityName = 36,
};

// Empty for a number without a caption.
std::string EventFieldCaption(int fieldNo);
// Positive when the field shows by default, negative when hidden.
int EventFieldDefaultWidth(int fieldNo);
// The columns of a new grid, in order.
std::span<const int> DefaultEventFields();

std::string EventTypeName(std::int32_t type);
std::string ConditionName(std::int32_t type);

std::string EventFieldText(const TEventServer& server, const EventListEntry& entry, int fieldNo);

// The filter as a grid applies it: severity, and words of the node, the point and the message with its state suffix.
bool MatchEventFields(const TEventFilter& filter, const TEventServer* server, const EventListEntry& entry);

}  // namespace velmora
