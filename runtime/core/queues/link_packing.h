// Points and events in the packed form in which they travel in link packets. No I/O and no clock; the input may
// come from a peer, so nothing here reads past it.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "platform/os/export.h"
#include "runtime/core/records/event.h"
#include "runtime/core/records/link_packet.h"
#include "runtime/core/records/point.h"

namespace velmora {

// Return the length of the item, or 0 when it does not fit.
VELMORA_API int LinkPackPoint(int pointNo, const PointRuntime& point, std::span<std::byte> item);
VELMORA_API int LinkPackEvent(int eventNo, const EventRuntime& event, std::span<std::byte> item);

// Return the length of the first item, or 0 when it is cut short or malformed. Either output may be null.
VELMORA_API int LinkUnpackPoint(std::span<const std::byte> items, PointRuntime* point, int* pointNo);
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
