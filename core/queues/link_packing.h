// Points and events in the packed form in which they travel in link packets. No I/O and no clock; the input may
// come from a peer, so nothing here reads past it.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "core/queues/packed_value.h"
#include "core/records/event.h"
#include "core/records/link_packet.h"
#include "core/records/point.h"
#include "platform/os/export.h"

namespace velmora {

// Return the length of the item, or 0 when it does not fit.
inline int LinkPackPoint(int pointNo, const PointRuntime& point, std::span<std::byte> item);
VELMORA_API int LinkPackEvent(int eventNo, const EventRuntime& event, std::span<std::byte> item);

// Return the length of the first item, or 0 when it is cut short or malformed. Either output may be null.
inline int LinkUnpackPoint(std::span<const std::byte> items, PointRuntime* point, int* pointNo);
VELMORA_API int LinkUnpackEvent(std::span<const std::byte> items, EventRuntime* event, int* eventNo);

// Builds one packet after another in the same memory, and keeps the header's length and count.
class VELMORA_API LinkPacketBuilder {
public:
    explicit LinkPacketBuilder(LinkPacketType type);

    // Starts the next packet, with nothing but the type and the length in its header.
    void Clear();
    void Add(int pointNo, const PointRuntime& point);
    void Add(int eventNo, const EventRuntime& event);

    // Both are valid until the next Add.
    LinkPacketHeader& Header() { return *reinterpret_cast<LinkPacketHeader*>(bytes_.data()); }
    std::span<std::byte> Bytes() { return bytes_; }

    std::vector<std::byte> Release() && { return std::move(bytes_); }

private:
    void Append(std::span<const std::byte> item);

    LinkPacketType type_;
    std::vector<std::byte> bytes_;
};

// The point codec is inline: a packet carries thousands of points, and a call for each costs more than the work.
inline int LinkPackPoint(int pointNo, const PointRuntime& point, std::span<std::byte> item) {
    using namespace link_detail;
    const TBasicType type = point.valueType;
    const double value = point.value;
    const std::uint8_t valueLength = ValueLength(type);
    const std::size_t length = sizeof(LinkPointItem) + valueLength;
    if (item.size() < length) return 0;
    *reinterpret_cast<LinkPointItem*>(item.data()) = {
        .pointNo = pointNo,
        .time = point.time,
        .status = WithBoolValue(point.status, type, value),
        .valueType = static_cast<std::uint8_t>(type),
        .valueLength = valueLength,
    };
    PackValue(item.data() + sizeof(LinkPointItem), type, value);
    return static_cast<int>(length);
}

inline int LinkUnpackPoint(std::span<const std::byte> items, PointRuntime* point, int* pointNo) {
    using namespace link_detail;
    if (items.size() < sizeof(LinkPointItem)) return 0;
    const auto& item = *reinterpret_cast<const LinkPointItem*>(items.data());
    const auto type = static_cast<TBasicType>(item.valueType);
    const std::size_t length = sizeof item + item.valueLength;
    if (!IsValidLength(type, item.valueLength) || items.size() < length) return 0;

    if (pointNo) *pointNo = item.pointNo;
    if (point) {
        const double value = UnpackValue(items.data() + sizeof item, type, item.valueLength, item.status);
        *point = {.time = item.time, .value = value, .status = item.status, .valueType = type};
    }
    return static_cast<int>(length);
}

namespace link_detail {

template <class Record, class Unpack, class Visitor>
void ForEachItem(std::span<const std::byte> packet, Unpack unpack, Visitor& visit) {
    if (packet.size() < sizeof(LinkPacketHeader)) return;
    std::span<const std::byte> items = packet.subspan(sizeof(LinkPacketHeader));
    Record record;
    int number = 0;
    while (const int length = unpack(items, &record, &number)) {
        visit(number, record);
        items = items.subspan(static_cast<std::size_t>(length));
    }
}

}  // namespace link_detail

// Call visit(number, record) for the items of a whole packet, up to the first malformed one.
// The numbers are as they came: check them before indexing a table.
template <class Visitor>
void ForEachPackedPoint(std::span<const std::byte> packet, Visitor visit) {
    link_detail::ForEachItem<PointRuntime>(packet, LinkUnpackPoint, visit);
}

template <class Visitor>
void ForEachPackedEvent(std::span<const std::byte> packet, Visitor visit) {
    link_detail::ForEachItem<EventRuntime>(packet, LinkUnpackEvent, visit);
}

}  // namespace velmora
