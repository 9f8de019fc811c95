#include "runtime/tasks/queuebroker/packet_buffer.h"

#include <sys/mman.h>

#include <new>

namespace velmora {
namespace {

constexpr std::size_t kStatusEventsPerPoint = 32;

}  // namespace

PacketBuffer::PacketBuffer(const TableCapacities& capacity) {
    const std::size_t items = kStatusEventsPerPoint * capacity.points + capacity.events;
    const std::size_t size = sizeof(LinkPacketHeader) + items * kLinkEventMaxSize;
    void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED) throw std::bad_alloc{};
    room_ = {static_cast<std::byte*>(memory), size};
}

PacketBuffer::~PacketBuffer() {
    ::munmap(room_.data(), room_.size());
}

void PacketBuffer::Begin(const LinkPacketHeader& header) {
    length_ = sizeof header;
    Header() = header;
    Header().length = sizeof header;
    Header().count = 0;
}

void PacketBuffer::Grow(int itemLength) {
    length_ += itemLength;
    Header().length = static_cast<std::int32_t>(length_);
    ++Header().count;
}

}  // namespace velmora
