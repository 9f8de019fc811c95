// Walks over the parts of a section in their order, so that one routine both sizes a section and finds its parts.
// Without a base address it only counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

namespace velmora {

class LayoutCursor {
public:
    explicit LayoutCursor(void* base = nullptr) : base_{static_cast<std::byte*>(base)} {}

    // Empty for a count below 1, and when only counting.
    template <class Record>
    std::span<Record> TakeArray(std::int64_t count) {
        if (count <= 0) return {};
        const std::int64_t start = size_;
        size_ += count * std::int64_t{sizeof(Record)};
        if (!base_) return {};
        return {reinterpret_cast<Record*>(base_ + start), static_cast<std::size_t>(count)};
    }

    template <class Record>
    Record* Take() {
        return TakeArray<Record>(1).data();
    }

    std::int64_t Size() const { return size_; }

    // A section's size word is a signed 32-bit number.
    bool FitsSection() const { return size_ <= std::numeric_limits<std::int32_t>::max(); }

private:
    std::byte* base_;
    std::int64_t size_ = 0;
};

}  // namespace velmora
