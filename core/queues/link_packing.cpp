#include "core/queues/link_packing.h"

#include <cstring>

namespace velmora {
namespace {

using namespace link_detail;

constexpr std::size_t kMaxTextLength = decltype(EventRuntime::text)::kMaxLength;

LinkEventItem MakeEventItem(int eventNo, const EventRuntime& event, std::size_t textLength) {
    return {
        .eventNo = eventNo,
        .conditionNo = event.conditionNo,
        .time = event.time,
        .activeTime = event.activeTime,
        .changeMask = static_cast<std::int16_t>(event.changeMask.Bits()),
        .state = static_cast<std::int16_t>(event.state.Bits()),
        .severity = static_cast<std::int16_t>(event.severity),
        .eventType = static_cast<std::int8_t>(event.eventType),
        .conditionType = static_cast<std::int8_t>(event.conditionType),
        .limitValue = event.limitValue,
        .pointNo = event.pointNo,
        .pointStatus = WithBoolValue(event.pointStatus, event.valueType, event.pointValue),
        .valueType = static_cast<std::int8_t>(event.valueType),
        .valueLength = ValueLength(event.valueType),
        .textLength = static_cast<std::uint8_t>(textLength),
        .ackCookie = event.ackCookie,
        .ackUserNo = event.ackUserNo,
    };
}

EventRuntime MakeEvent(const LinkEventItem& item, const std::byte* value) {
    const auto type = static_cast<TBasicType>(item.valueType);
    return {
        .time = item.time,
        .changeMask = FlagSet<EventChangeMask>{static_cast<std::uint32_t>(item.changeMask)},
        .state = FlagSet<EventState>{static_cast<std::uint32_t>(item.state)},
        .severity = item.severity,
        .text = std::string_view{reinterpret_cast<const char*>(value + item.valueLength), item.textLength},
        .eventType = static_cast<EventType>(item.eventType),
        .conditionType = static_cast<ConditionType>(item.conditionType),
        .conditionNo = item.conditionNo,
        .limitValue = item.limitValue,
        .valueType = type,
        .pointNo = item.pointNo,
        .pointStatus = item.pointStatus,
        .pointValue = UnpackValue(value, type, item.valueLength, item.pointStatus),
        .ackCookie = item.ackCookie,
        .ackUserNo = item.ackUserNo,
        .activeTime = item.activeTime,
    };
}

}  // namespace

int LinkPackEvent(int eventNo, const EventRuntime& event, std::span<std::byte> item) {
    const std::string_view text = event.text.View().substr(0, kMaxTextLength);
    const LinkEventItem head = MakeEventItem(eventNo, event, text.size());
    const std::size_t length = sizeof head + head.valueLength + text.size();
    if (item.size() < length) return 0;

    std::memset(item.data(), 0, std::min<std::size_t>(item.size(), kLinkEventMaxSize));
    Store(item.data(), head);
    PackValue(item.data() + sizeof head, event.valueType, event.pointValue);
    std::memcpy(item.data() + sizeof head + head.valueLength, text.data(), text.size());
    return static_cast<int>(length);
}

int LinkUnpackEvent(std::span<const std::byte> items, EventRuntime* event, int* eventNo) {
    if (event) *event = {};
    if (items.size() < sizeof(LinkEventItem)) return 0;
    const auto item = Load<LinkEventItem>(items.data());
    const std::size_t length = sizeof item + item.valueLength + item.textLength;
    if (!IsValidLength(static_cast<TBasicType>(item.valueType), item.valueLength) || items.size() < length) return 0;

    if (eventNo) *eventNo = item.eventNo;
    if (event) *event = MakeEvent(item, items.data() + sizeof item);
    return static_cast<int>(length);
}

LinkPacketBuilder::LinkPacketBuilder(LinkPacketType type) : type_{type} {
    Clear();
}

void LinkPacketBuilder::Clear() {
    bytes_.resize(sizeof(LinkPacketHeader));
    Header() = {.type = type_, .length = sizeof(LinkPacketHeader)};
}

void LinkPacketBuilder::Add(int pointNo, const PointRuntime& point) {
    std::byte item[kLinkPointMaxSize];
    Append({item, static_cast<std::size_t>(LinkPackPoint(pointNo, point, item))});
}

void LinkPacketBuilder::Add(int eventNo, const EventRuntime& event) {
    std::byte item[kLinkEventMaxSize];
    Append({item, static_cast<std::size_t>(LinkPackEvent(eventNo, event, item))});
}

void LinkPacketBuilder::Append(std::span<const std::byte> item) {
    bytes_.insert(bytes_.end(), item.begin(), item.end());
    Header().length = static_cast<std::int32_t>(bytes_.size());
    ++Header().count;
}

}  // namespace velmora
