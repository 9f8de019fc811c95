// A set of the numbers below a count that is fixed when it is made, for the data-flow analyses.
// The two sets of an operation have the same count.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <numeric>
#include <vector>

namespace velmora {

class TBitSet {
public:
    explicit TBitSet(std::size_t count = 0) : words_((count + kWordBits - 1) / kWordBits) {}

    bool Has(std::size_t bit) const { return (words_[bit / kWordBits] & Mask(bit)) != 0; }
    void Include(std::size_t bit) { words_[bit / kWordBits] |= Mask(bit); }
    void Exclude(std::size_t bit) { words_[bit / kWordBits] &= ~Mask(bit); }
    int Count() const {
        return std::accumulate(words_.begin(), words_.end(), 0,
                               [](int sum, Word word) { return sum + std::popcount(word); });
    }

    void Intersect(const TBitSet& other) { Combine(other, std::bit_and{}); }
    void Unite(const TBitSet& other) { Combine(other, std::bit_or{}); }
    void Subtract(const TBitSet& other) {
        Combine(other, [](Word own, Word theirs) { return own & ~theirs; });
    }

    bool operator==(const TBitSet&) const = default;

private:
    using Word = std::uint64_t;
    static constexpr std::size_t kWordBits = 64;

    static Word Mask(std::size_t bit) { return Word{1} << bit % kWordBits; }

    template <class Operation>
    void Combine(const TBitSet& other, Operation operation) {
        std::ranges::transform(words_, other.words_, words_.begin(), operation);
    }

    std::vector<Word> words_;
};

}  // namespace velmora
