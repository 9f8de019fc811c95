#include "tools/viewers/printers/events.h"

#include "tools/viewers/frame/status_words.h"
#include "tools/viewers/printers/common_names.h"

namespace velmora {
namespace {

constexpr CodeName kEventTypeNames[] = {
    {EventType::System, "SYSTEM"},
    {EventType::User, "USER"},
    {EventType::Status, "STATUS"},
    {EventType::Digital, "DIGITAL"},
    {EventType::Limit, "LIMIT"},
    {EventType::Analog, "ANALOG"},
    {EventType::Deviation, "DEVIATION"},
    {EventType::RateOfChange, "RATE OF CHANGE"},
    {EventType::BitPattern, "BIT PATTERN"},
};
constexpr CodeName kConditionTypeNames[] = {
    {ConditionType::Norm, "NORM"},      {ConditionType::HHH, "HHH"},
    {ConditionType::HH, "HH"},          {ConditionType::H, "H"},
    {ConditionType::NH, "NH"},          {ConditionType::LLL, "LLL"},
    {ConditionType::LL, "LL"},          {ConditionType::L, "L"},
    {ConditionType::NL, "NL"},          {ConditionType::RateOfChange, "ROC"},
    {ConditionType::GE, "GE"},          {ConditionType::LE, "LE"},
    {ConditionType::EQ, "EQ"},          {ConditionType::NE, "NE"},
    {ConditionType::BitSet, "BIT SET"}, {ConditionType::BitClear, "BIT CLR"},
};
// Events and conditions keep these flags in the same bits.
constexpr CodeName kEventFlagNames[] = {
    {0x0001, "ARCH"}, {0x0002, "ACK"}, {0x0010, "K1"}, {0x0020, "K2"}, {0x0200, "HISTORY"}, {0x0400, "OFF"},
};
constexpr CodeName kChangeNames[] = {
    {EventChangeMask::Enabled, "ENABLE"},
    {EventChangeMask::Active, "ACTIVE"},
    {EventChangeMask::Acknowledged, "ACK"},
    {EventChangeMask::Condition, "CONDITION"},
    {0x0010, "SEVERITY"},
    {EventChangeMask::Identity, "INITIAL"},
};
constexpr std::uint32_t kUnnamedChanges = 0xFEC8;
constexpr std::uint32_t kStateBits = 0x7;

bool IsBitCondition(ConditionType type) {
    return type == ConditionType::BitSet || type == ConditionType::BitClear;
}

std::string StateText(FlagSet<EventState> state, const Style& style) {
    const std::uint16_t word = static_cast<std::uint16_t>(state.Bits());
    if (style.raw) return HexText(word, HexWidth::Short) + ' ';
    std::string text = state.Has(EventState::Enabled) ? "ENABLED " : "DISABLED ";
    text += state.Has(EventState::Active) ? "ACTIVE " : "INACTIVE ";
    if (state.Has(EventState::Acknowledged)) text += "ACKED ";
    if ((word & ~kStateBits) != 0) text += HexText(word & ~kStateBits, HexWidth::Short);
    return text;
}

// What this node shows of another node's event while it cannot vouch that it is the present state.
std::string CutOffMark(const EventRuntime& event) {
    return event.pointStatus.Has(PointStatus::NetError) ? "NET " : "";
}

std::string ShortChangeText(const EventRuntime& event, const Style& style) {
    const std::uint16_t state = static_cast<std::uint16_t>(event.state.Bits());
    if (style.raw) return HexText(state, HexWidth::Short) + ' ' + CutOffMark(event);
    const FlagSet<EventChangeMask> change = event.changeMask;
    std::string text;
    if (change.Has(EventChangeMask::Enabled)) text += event.state.Has(EventState::Enabled) ? "ENA " : "DIS ";
    if (change.Has(EventChangeMask::Active)) text += event.state.Has(EventState::Active) ? "ACT " : "INA ";
    if (change.Has(EventChangeMask::Acknowledged) && event.state.Has(EventState::Acknowledged)) text += "ACK ";
    if (change.Has(EventChangeMask::Condition)) text += "CON ";
    if ((change.Bits() & 0x0010) != 0) text += "SEV ";
    if (change.Has(EventChangeMask::Identity)) text += "INI ";
    const std::uint32_t rest = change.Bits() & kUnnamedChanges;
    if (rest != 0) text += HexText(rest, HexWidth::Short);
    return text + CutOffMark(event);
}

// A time that no record has given: another node's event brings its activation and its change alone.
std::string KnownTimeText(double utc, const Style& style) {
    constexpr double kNoTime = 1.0;
    return utc > kNoTime ? TimeText(utc, style) : "(Unknown)";
}

}  // namespace

void PrintEvent(int number, const EventRecord& event, const Style& style) {
    Print("Event No:         %d %s\n", number, EmptyMark(event.eventNo != 0));
    Print("Event ID:         %d\n", event.eventId);
    Print("IDNO:             %d\n", event.idno);
    Print("Name:             %s\n", event.eventName);
    Print("Description:      %s\n", event.description);
    Print("Event Type:       %s\n", EnumText(event.eventType, kEventTypeNames, style));
    Print("Base Text:        %s\n", event.baseText);
    Print("Flags:            %s\n", FlagsText(event.flags, kEventFlagNames, style));
    Print("Node No:          %d\n", event.nodeNo);
    Print("Aggregate No:     %d\n", event.aggrNo);
    Print("Source Point No:  %d\n", event.sourcePointNo);
    Print("State Point No:   %d\n", event.statePointNo);
    Print("Deadband:         %g %s\n", double{event.deadband}, PercentUnit(event.deadband, style));
    Print("EU Deadband:      %g\n", double{event.euDeadband});
    Print("Sound No:         %d\n", event.soundNo);
    Print("Sound Repeat:     %d\n", event.soundRepeat);
    Print("Info Level:       %s\n", EnumText(event.infoLevel, kInfoLevelNames, style));
    Print("Access Level:     %d\n", event.grantLevel);
    Print("Custom Grants:    %s\n", GrantsText(event.grantMask, style));
}

void PrintEventState(const EventRuntime& state, const Style& style) {
    Print("Time Stamp:       %s\n", KnownTimeText(state.time, style));
    Print("Change Mask:      %s\n",
          FlagsText(static_cast<std::uint16_t>(state.changeMask.Bits()), kChangeNames, style, HexWidth::Short));
    Print("Current State:    %s\n", StateText(state.state, style));
    Print("Severity:         %d\n", state.severity);
    Print("Message:          %s\n", state.text);
    Print("Active Condition: %d\n", state.conditionNo);
    Print("Condition Type:   %s\n", EnumText(state.conditionType, kConditionTypeNames, style));
    const std::string limit = IsBitCondition(state.conditionType) ? HexText(WholeBits(state.limitValue))
                                                                  : ValueText(state.valueType, state.limitValue, style);
    Print("Limit Value:      %s\n", limit);
    Print("Point Value:      %s\n", ValueText(state.valueType, state.pointValue, style));
    Print("Point Status:     %s\n", StatusText(state.pointStatus, style));
    Print("Ack Cookie:       %d\n", state.ackCookie);
    Print("Ack User No:      %d\n", state.ackUserNo);
    Print("Last Active:      %s\n", KnownTimeText(state.activeTime, style));
    Print("Last Inactive:    %s\n", KnownTimeText(state.inactiveTime, style));
    Print("Last Cond. Time:  %s\n", KnownTimeText(state.conditionTime, style));
    Print("Last Ack Time:    %s\n", KnownTimeText(state.ackTime, style));
}

void PrintCondition(int number, const ConditionRecord& condition, const Style& style) {
    Print("Condition No:     %d %s\n", number, EmptyMark(condition.conditionNo != 0));
    Print("Condition ID:     %d\n", condition.conditionId);
    Print("IDNO:             %d\n", condition.idno);
    Print("Event No:         %d\n", condition.eventNo);
    Print("Condition Type:   %s\n", EnumText(condition.conditionType, kConditionTypeNames, style));
    Print("Condition Index:  %d\n", condition.conditionIndex);
    Print("Msg Text:         %s\n", condition.msgText);
    Print("Severity:         %d\n", condition.severity);
    Print("Flags:            %s\n", FlagsText(condition.flags, kEventFlagNames, style));
    Print("Source Point No:  %d\n", condition.sourcePointNo);
    Print("State Point No:   %d\n", condition.statePointNo);
    const std::string limit = IsBitCondition(condition.conditionType) ? HexText(WholeBits(condition.limitValue))
                                                                      : StrPrintf("%.15g", condition.limitValue);
    Print("Limit Value:      %s\n", limit);
    Print("Sound No:         %d\n", condition.soundNo);
    Print("Sound Repeat:     %d\n", condition.soundRepeat);
}

void PrintEventLine(int number, const EventRuntime& state, double time, const Style& style) {
    Print("\r%s  [%5d]  %-15s %s\n", TimeText(time, style), number, ShortChangeText(state, style), state.text);
}

}  // namespace velmora
