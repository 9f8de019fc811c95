// The memory in which the queue manager builds each packet. It is reserved for the worst case, thousands of bytes a
// point, but only the pages that a packet has reached are ever paid for. Throws std::bad_alloc.
#pragma once

#include <cstddef>
#include <span>

#include "core/queues/link_packing.h"
#include "core/records/segment_header.h"

namespace velmora {

class PacketBuffer {
public:
    explicit PacketBuffer(const TableCapacities& capacity);
    PacketBuffer(const PacketBuffer&) = delete;
    PacketBuffer& operator=(const PacketBuffer&) = delete;
    ~PacketBuffer();

    // The length and the count of the header are kept by the buffer.
    void Begin(const LinkPacketHeader& header);
    void Add(int pointNo, const PointRuntime& point) { Grow(LinkPackPoint(pointNo, point, room_.subspan(length_))); }
    void Add(int eventNo, const EventRuntime& event) { Grow(LinkPackEvent(eventNo, event, room_.subspan(length_))); }

    LinkPacketHeader& Header() { return *reinterpret_cast<LinkPacketHeader*>(room_.data()); }
    std::span<std::byte> Bytes() { return room_.first(length_); }

private:
    void Grow(int itemLength);

    std::span<std::byte> room_;
    std::size_t length_ = 0;
};

}  // namespace velmora
