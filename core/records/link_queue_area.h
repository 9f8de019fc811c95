// The section of a link queue: a head, for POINTS and EVENTS an image of the current state, then an index ring, a
// contiguous packet buffer (CPB) and the slots of packets that have a section of their own (SPB).
#pragma once

#include <cstdint>

#include "core/records/flag_set.h"

namespace velmora {

enum class LinkQueueKind : std::int32_t {
    None = 0,
    Points = 1,
    History = 2,
    Events = 3,
};

struct [[gnu::packed]] LinkSectionHead {
    std::int32_t version = 0;
    LinkQueueKind kind = {};
    std::int32_t admId = 0;
    std::int32_t capacity = 0;  // records of the image, 0 for HISTORY
    std::int32_t reserved = 0;
};
static_assert(sizeof(LinkSectionHead) == 20);

// The used part of a ring runs from the tail to the head, both included.
struct [[gnu::packed]] LinkRing {
    std::int32_t head = 0;  // -1 when the ring is empty
    std::int32_t tail = 0;
};
static_assert(sizeof(LinkRing) == 8);

struct [[gnu::packed]] LinkQueueHeader {
    std::int32_t admId = 0;
    LinkQueueKind kind = {};
    std::int32_t cpbAreaSize = 0;
    std::int32_t spbAreaSize = 0;
    std::int32_t reserved = 0;
    std::int32_t capacity = 0;  // index entries
    double lastPacketNo = 0;    // the last one issued, stored or not
    LinkRing ring;
};
static_assert(sizeof(LinkQueueHeader) == 40);

struct [[gnu::packed]] LinkIndexEntry {
    double packetNo = 0;  // 0 in a free entry
    double time = 0;
    std::int32_t location = 0;  // CPB offset + 1, or -(SPB slot + 1), or 0 without data
    std::int32_t size = 0;
};
static_assert(sizeof(LinkIndexEntry) == 24);

struct [[gnu::packed]] LinkCpbHeader {
    std::int32_t reserved = 0;
    LinkQueueKind kind = {};
    std::int32_t capacity = 0;  // bytes
    LinkRing ring;
};
static_assert(sizeof(LinkCpbHeader) == 20);

struct [[gnu::packed]] LinkSpbHeader {
    std::int32_t admId = 0;
    LinkQueueKind kind = {};
    std::int32_t bytesHeld = 0;
    std::int32_t capacity = 0;  // slots
    LinkRing ring;
};
static_assert(sizeof(LinkSpbHeader) == 24);

// An element of the arrays of packet numbers, which are not aligned.
struct [[gnu::packed]] LinkPacketNo {
    double value = 0;  // -1 for none
};
static_assert(sizeof(LinkPacketNo) == 8);

}  // namespace velmora
