#include "platform/components/text/node_memory.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <utility>

namespace velmora::node_memory {
namespace {

struct Block;

// The block that a list's room was cut from, or null for room of its own, in front of the room; it keeps the room
// aligned as the allocator aligns.
struct alignas(std::max_align_t) Header {
    Block* block;
};

// A block's lists and, while it is the one that lists are cut from, one more.
struct Block {
    std::atomic<std::size_t> users{1};
    std::size_t size;
    char* next;
    char* end;
};

// A parse's first block is small, as most texts are, and each next one twice the last up to the largest: a tree that
// is kept costs little more than its lists.
constexpr std::size_t kFirstBlock = 4 * 1024;
constexpr std::size_t kLargestBlock = 64 * 1024;
// A list of more than this takes room of its own, so that no block is left mostly empty.
constexpr std::size_t kLargestCut = kLargestBlock / 8;
constexpr std::size_t kAlign = alignof(std::max_align_t);
constexpr std::size_t kBlockHead = (sizeof(Block) + kAlign - 1) / kAlign * kAlign;

thread_local int openScopes = 0;
thread_local Block* current = nullptr;
thread_local std::size_t nextBlockSize = kFirstBlock;

void Drop(Block* block) noexcept {
    if (block->users.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        const std::size_t size = block->size;
        block->~Block();
        ::operator delete(block, size);
    }
}

Block* NewBlock(std::size_t need) {
    const std::size_t size = std::max(nextBlockSize, kBlockHead + need);
    char* const room = static_cast<char*>(::operator new(size));
    Block* const block = new (room) Block{};
    block->size = size;
    block->next = room + kBlockHead;
    block->end = room + size;
    nextBlockSize = std::min(2 * nextBlockSize, kLargestBlock);
    return block;
}

void* OwnRoom(std::size_t bytes) {
    Header* const header = static_cast<Header*>(::operator new(sizeof(Header) + bytes));
    header->block = nullptr;
    return header + 1;
}

}  // namespace

void* Allocate(std::size_t bytes) {
    const std::size_t need = sizeof(Header) + (bytes + kAlign - 1) / kAlign * kAlign;
    if (openScopes == 0 || need > kLargestCut) return OwnRoom(bytes);
    if (current == nullptr || static_cast<std::size_t>(current->end - current->next) < need) {
        Block* const fresh = NewBlock(need);
        if (current != nullptr) Drop(current);
        current = fresh;
    }
    Header* const header = reinterpret_cast<Header*>(current->next);
    current->next += need;
    current->users.fetch_add(1, std::memory_order_relaxed);
    header->block = current;
    return header + 1;
}

void Release(void* room) noexcept {
    if (room == nullptr) return;
    Header* const header = static_cast<Header*>(room) - 1;
    if (header->block == nullptr) {
        ::operator delete(header);
    } else {
        Drop(header->block);
    }
}

BlockScope::BlockScope() noexcept {
    ++openScopes;
}

BlockScope::~BlockScope() {
    if (--openScopes != 0) return;
    nextBlockSize = kFirstBlock;
    if (current != nullptr) Drop(std::exchange(current, nullptr));
}

}  // namespace velmora::node_memory
