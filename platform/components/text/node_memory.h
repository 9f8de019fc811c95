// Room for the lists of a stored-text tree. While a text is parsed on a thread, the lists it makes are cut one after
// another from large blocks, and a block is given back when the last list cut from it is; elsewhere each list has room
// of its own. Every list's room carries its block in front of it, so a node moved out of its tree keeps the block
// alive, and any list may be freed anywhere, on any thread.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace velmora {

namespace node_memory {

void* Allocate(std::size_t bytes);
void Release(void* room) noexcept;

// While one is open on this thread, lists are cut from blocks. They nest.
class BlockScope {
public:
    BlockScope() noexcept;
    BlockScope(const BlockScope&) = delete;
    BlockScope& operator=(const BlockScope&) = delete;
    ~BlockScope();
};

}  // namespace node_memory

template <class T>
class TNodeAllocator {
public:
    using value_type = T;

    TNodeAllocator() noexcept = default;
    template <class U>
    TNodeAllocator(const TNodeAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        static_assert(alignof(T) <= alignof(std::max_align_t));
        if (count > (std::size_t{1} << 40) / sizeof(T)) throw std::bad_array_new_length{};
        return static_cast<T*>(node_memory::Allocate(count * sizeof(T)));
    }
    void deallocate(T* room, std::size_t) noexcept { node_memory::Release(room); }

    friend bool operator==(const TNodeAllocator&, const TNodeAllocator&) noexcept { return true; }
};

template <class Node>
using TTreeList = std::vector<Node, TNodeAllocator<Node>>;

}  // namespace velmora
