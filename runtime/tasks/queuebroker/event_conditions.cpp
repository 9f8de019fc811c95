#include "runtime/tasks/queuebroker/event_conditions.h"

#include <algorithm>

#include "core/numbers/floats.h"
#include "platform/os/numbers.h"

namespace velmora {
namespace {

enum class Side { Above, Below };

// One of the eight limits of a point.
struct Limit {
    ConditionType type;
    PointStatus statusBit;
    Side side;
    double (*of)(const PointRecord&);
};

constexpr Limit kLimits[] = {
    {ConditionType::HHH, PointStatus::HHH, Side::Above, [](const PointRecord& p) { return p.hhhLimit; }},
    {ConditionType::HH, PointStatus::HH, Side::Above, [](const PointRecord& p) { return p.hhLimit; }},
    {ConditionType::H, PointStatus::H, Side::Above, [](const PointRecord& p) { return p.hLimit; }},
    {ConditionType::NH, PointStatus::NH, Side::Above, [](const PointRecord& p) { return p.nhLimit; }},
    {ConditionType::LLL, PointStatus::LLL, Side::Below, [](const PointRecord& p) { return p.lllLimit; }},
    {ConditionType::LL, PointStatus::LL, Side::Below, [](const PointRecord& p) { return p.llLimit; }},
    {ConditionType::L, PointStatus::L, Side::Below, [](const PointRecord& p) { return p.lLimit; }},
    {ConditionType::NL, PointStatus::NL, Side::Below, [](const PointRecord& p) { return p.nlLimit; }},
};

const Limit* FindLimit(ConditionType type) {
    const Limit* limit = std::ranges::find(kLimits, type, &Limit::type);
    return limit == std::end(kLimits) ? nullptr : limit;
}

bool Reaches(double value, Side side, double limit, double tolerance) {
    const int order = fcompare(value, limit, tolerance);
    return side == Side::Above ? order >= 0 : order <= 0;
}

bool DigitalHolds(const ConditionRecord& condition, double value, double deadband) {
    const bool equal = fisequal(value, condition.limitValue, deadband);
    return condition.conditionType == (equal ? ConditionType::EQ : ConditionType::NE);
}

bool AnalogHolds(const ConditionRecord& condition, double value, double tolerance) {
    switch (condition.conditionType) {
        case ConditionType::GE: return Reaches(value, Side::Above, condition.limitValue, tolerance);
        case ConditionType::LE: return Reaches(value, Side::Below, condition.limitValue, tolerance);
        default: return false;
    }
}

bool ShareABit(double a, double b) {
    return (TruncateTo<std::int64_t>(a).value_or(0) & TruncateTo<std::int64_t>(b).value_or(0)) != 0;
}

}  // namespace

bool ConditionHolds(const EventRecord& event, const ConditionRecord& condition, const PointRecord& source,
                    const PointRuntime& state, bool isCurrent) {
    const ConditionType type = condition.conditionType;
    if (type == ConditionType::Norm) return true;

    const Limit* limit = FindLimit(type);
    switch (event.eventType) {
        case EventType::Status: return limit && state.status.Has(limit->statusBit);
        case EventType::Digital: return DigitalHolds(condition, state.value, event.euDeadband);
        case EventType::Limit:
            return limit && Reaches(state.value, limit->side, limit->of(source), isCurrent ? source.euZoneAl : 0);
        case EventType::Analog: return AnalogHolds(condition, state.value, isCurrent ? event.euDeadband : 0);
        case EventType::BitPattern:
            return type == ConditionType::BitSet && ShareABit(state.value, condition.limitValue);
        default: return false;
    }
}

double ConditionLimit(const EventRecord& event, const ConditionRecord& condition, const PointRecord* source) {
    const Limit* limit = FindLimit(condition.conditionType);
    switch (event.eventType) {
        case EventType::Status: return limit ? Underlying(limit->statusBit) : 0;
        case EventType::Limit: return limit && source ? limit->of(*source) : 0;
        default: return condition.limitValue;
    }
}

}  // namespace velmora
