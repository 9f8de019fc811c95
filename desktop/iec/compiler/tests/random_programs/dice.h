// Random choices that depend on the seed alone, whatever the standard library.
// Never roll twice among the arguments of one call: their order is the compiler's to choose.
#pragma once

#include <initializer_list>
#include <random>

namespace velmora::test::random_programs {

class Dice {
public:
    explicit Dice(unsigned seed) : engine_{seed} {}

    int Between(int low, int high) { return low + static_cast<int>(engine_() % (high - low + 1)); }
    bool OneIn(int cases) { return Between(1, cases) == 1; }

    template <class Range>
    auto Pick(const Range& choices) {
        return *std::next(std::begin(choices), Between(0, static_cast<int>(std::size(choices)) - 1));
    }
    template <class T>
    T Pick(std::initializer_list<T> choices) {
        return Pick<std::initializer_list<T>>(choices);
    }

private:
    std::mt19937 engine_;
};

}  // namespace velmora::test::random_programs
