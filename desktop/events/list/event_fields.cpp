#include "desktop/events/list/event_fields.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/format/formats.h"
#include "core/time/date_time.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::string_view kTimePicture = "ddddd tt.zzz";
constexpr double kNoTime = 1.0;  // a time at or below it is absent
constexpr int kUnlistedWidth = 64;

constexpr auto kChangeActive = static_cast<std::uint32_t>(EventChangeMask::Active);
constexpr auto kChangeAcknowledged = static_cast<std::uint32_t>(EventChangeMask::Acknowledged);
constexpr auto kChangeEnabled = static_cast<std::uint32_t>(EventChangeMask::Enabled);
constexpr auto kChangeCondition = static_cast<std::uint32_t>(EventChangeMask::Condition);
constexpr auto kStateEnabled = static_cast<std::uint32_t>(EventState::Enabled);
constexpr auto kStateActive = static_cast<std::uint32_t>(EventState::Active);
constexpr auto kStateAcknowledged = static_cast<std::uint32_t>(EventState::Acknowledged);
constexpr std::uint32_t kStatusMasked = 0x10000;

bool Has(std::uint32_t bits, std::uint32_t flag) {
    return (bits & flag) != 0;
}

struct FieldInfo {
    int fieldNo;
    std::string_view caption;
    int width;  // 0: not listed among the widths
};

const FieldInfo kFields[] = {
    {kFieldNone, "(Нет)"_cp, 0},
    {kFieldEventType, "Тип события"_cp, -170},
    {kFieldNode, "Узел события"_cp, -120},
    {kFieldName, "Имя"_cp, 0},
    {kFieldTime, "Время события"_cp, 170},
    {kFieldChange, "Состояние события"_cp, -130},
    {kFieldSeverity, "Уровень важности"_cp, -75},
    {kFieldMessage, "Сообщение"_cp, 500},
    {kFieldCondition, "Условие"_cp, -160},
    {kFieldPoint, "Точка"_cp, 120},
    {kFieldStatus, "Статус точки"_cp, 130},
    {kFieldValue, "Значение точки"_cp, 100},
    {kFieldLimit, "Значение условия"_cp, -150},
    {kFieldUnits, "Единицы измерения"_cp, -60},
    {kFieldAckCookie, "Код квитирования"_cp, 0},
    {kFieldAckUser, "Кем квитировано"_cp, 150},
    {kFieldActiveTime, "Время начала"_cp, -170},
    {kFieldDuration, "Длительность"_cp, -120},
    {kFieldAckTime, "Время квитирования"_cp, 0},
    {kFieldAlarm, "Тревога"_cp, 22},
    {kFieldSeverityName, "Важность"_cp, -150},
};

constexpr int kDefaultFields[] = {kFieldTime,     kFieldSeverityName, kFieldSeverity,  kFieldMessage,
                                  kFieldNode,     kFieldPoint,        kFieldValue,     kFieldUnits,
                                  kFieldStatus,   kFieldChange,       kFieldAckUser,   kFieldActiveTime,
                                  kFieldDuration, kFieldEventType,    kFieldCondition, kFieldLimit};

const std::string_view kEventTypeNames[] = {
    "Системное событие"_cp,  "Действие оператора"_cp,       "Изменение статуса"_cp,     "Дискретное значение"_cp,
    "Аналоговые пределы"_cp, "Пользовательские пределы"_cp, "Отклонение от уставки"_cp, "Скорость изменения"_cp,
};

const std::string_view kConditionNames[] = {
    "Возврат к норме"_cp, "Предел HHH"_cp,      "Предел HH"_cp,      "Предел H"_cp,          "Предел NH"_cp,
    "Предел LLL"_cp,      "Предел LL"_cp,       "Предел L"_cp,       "Предел NL"_cp,         "Скорость изменения"_cp,
    "Значение больше"_cp, "Значение меньше"_cp, "Значение равно"_cp, "Значение не равно"_cp, "Бит установлен"_cp,
};

const FieldInfo* FindField(int fieldNo) {
    const auto* const found = std::ranges::find(kFields, fieldNo, &FieldInfo::fieldNo);
    return found == std::end(kFields) ? nullptr : found;
}

std::string TimeText(const TEventServer& server, double utc) {
    return FmtDateTimeToStr(kTimePicture, DtUtcTimeToTzTime(utc, server.TimeZone()));
}

std::string ChangeText(const TEventRecord& record) {
    const std::uint32_t change = record.changeMask.Bits();
    const std::uint32_t state = record.state.Bits();
    if (Has(change, kChangeEnabled)) return Has(state, kStateEnabled) ? "Включение"_cp : "Отключение"_cp;
    if (Has(change, kChangeActive)) return Has(state, kStateActive) ? "Начало"_cp : "Окончание"_cp;
    if (Has(change, kChangeCondition)) return "Смена условия"_cp;
    if (Has(change, kChangeAcknowledged) && Has(state, kStateAcknowledged)) return "Квитирование"_cp;
    return {};
}

std::string MessageText(const TEventRecord& record) {
    std::string text{record.text.View()};
    const std::uint32_t change = record.changeMask.Bits();
    const std::uint32_t state = record.state.Bits();
    if (Has(change, kChangeEnabled) && !Has(state, kStateEnabled)) {
        text += Has(record.pointStatus.Bits(), kStatusMasked) ? " МАСКИРОВАНО"_cp : " ОТКЛЮЧЕНО"_cp;
    } else if (Has(change, kChangeAcknowledged) && Has(state, kStateAcknowledged)) {
        text += " КВИТИРОВАНО"_cp;
    }
    return text;
}

std::string ValueText(const TEventServer& server, const TEventRecord& record, double value) {
    const std::string format = server.GetPointFormat(record.pointNo);
    switch (record.valueType) {
        case TBasicType::Bool: return value != 0 ? "TRUE" : "FALSE";
        case TBasicType::Time: return FmtTimeToStr(format, value);
        case TBasicType::DateAndTime: return FmtDateTimeToStr(format, DtUtcTimeToTzTime(value, server.TimeZone()));
        default: return FmtFloatToStr(format, value);
    }
}

std::string MaskText(double limit) {
    const double whole = std::trunc(limit);
    const bool fits = std::isfinite(whole) && std::abs(whole) < 0x1p63;
    const auto bits = fits ? static_cast<std::int64_t>(whole) : 0;
    char text[24] = {};
    std::snprintf(text, sizeof text, "0x%.8llX", static_cast<unsigned long long>(bits < 0 ? bits & 0xFFFFFFFF : bits));
    return text;
}

std::string LimitText(const TEventServer& server, const TEventRecord& record) {
    switch (record.conditionType) {
        case ConditionType::Norm: return {};
        case ConditionType::BitSet:
        case ConditionType::BitClear: return MaskText(record.limitValue);
        default: return ValueText(server, record, record.limitValue);
    }
}

}  // namespace

std::string EventFieldCaption(int fieldNo) {
    const FieldInfo* const field = FindField(fieldNo);
    return field ? std::string{field->caption} : std::string{};
}

int EventFieldDefaultWidth(int fieldNo) {
    const FieldInfo* const field = FindField(fieldNo);
    return field && field->width != 0 ? field->width : kUnlistedWidth;
}

std::span<const int> DefaultEventFields() {
    return kDefaultFields;
}

std::string EventTypeName(std::int32_t type) {
    if (type >= 1 && type <= static_cast<std::int32_t>(std::size(kEventTypeNames))) {
        return std::string{kEventTypeNames[type - 1]};
    }
    return std::to_string(type);
}

std::string ConditionName(std::int32_t type) {
    if (type >= 1 && type <= static_cast<std::int32_t>(std::size(kConditionNames))) {
        return std::string{kConditionNames[type - 1]};
    }
    return {};
}

std::string EventFieldText(const TEventServer& server, const EventListEntry& entry, int fieldNo) {
    const TEventRecord& record = entry.Record;
    switch (fieldNo) {
        case kFieldEventType: return EventTypeName(static_cast<std::int32_t>(record.eventType));
        case kFieldNode: return server.GetNodeName(entry.NodeIndex);
        case kFieldTime: return TimeText(server, record.time);
        case kFieldChange: return ChangeText(record);
        case kFieldSeverity: return std::to_string(record.severity);
        case kFieldMessage: return MessageText(record);
        case kFieldCondition: return ConditionName(static_cast<std::int32_t>(record.conditionType));
        case kFieldPoint: return server.GetPointName(record.pointNo);
        case kFieldStatus: return server.GetStatusText(record.pointStatus.Bits());
        case kFieldValue: return ValueText(server, record, record.pointValue);
        case kFieldLimit: return LimitText(server, record);
        case kFieldUnits: return server.GetPointUnits(record.pointNo);
        case kFieldAckCookie: return record.ackCookie == 0 ? std::string{} : std::to_string(record.ackCookie);
        case kFieldAckUser: return server.GetUserName(record.ackUserNo);
        case kFieldActiveTime: return record.activeTime > kNoTime ? TimeText(server, record.activeTime) : "";
        case kFieldDuration:
            return record.activeTime > kNoTime ? FmtTimeToStr({}, DtDiffDateTime(record.time, record.activeTime))
                                               : std::string{};
        case kFieldAckTime: return record.ackTime > kNoTime ? TimeText(server, record.ackTime) : "";
        case kFieldSeverityName: return server.GetSeverityName(record.severity);
        default: return {};
    }
}

bool MatchEventFields(const TEventFilter& filter, const TEventServer* server, const EventListEntry& entry) {
    if (!filter.Enabled()) return true;
    if (!filter.MatchSeverity(entry.Record.severity)) return false;
    if (server == nullptr) return filter.MatchNodes({}) && filter.MatchPoints({}) && filter.MatchKeyWords({});
    return filter.MatchNodes(server->GetNodeName(entry.NodeIndex)) &&
           filter.MatchPoints(server->GetPointName(entry.Record.pointNo)) &&
           filter.MatchKeyWords(MessageText(entry.Record));
}

}  // namespace velmora
