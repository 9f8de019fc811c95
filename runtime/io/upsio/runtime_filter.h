// Smooths a UPS's remaining run time: a new reading is published at once when it carries on the way the value was
// going, and only after it has held for the hold time when it turns back. At most one sample a second counts.
#pragma once

#include <cstdint>

namespace velmora::ups {

class RuntimeFilter {
public:
    static constexpr std::int64_t kHoldSeconds = 15;

    // `minutes` at `second`, a time in whole seconds; gives the published value.
    float Feed(float minutes, std::int64_t second);
    float Published() const { return published_; }

private:
    float published_ = 0;
    float pending_ = 0;
    std::int64_t held_ = 0;  // seconds since the pending value was set
    std::int64_t last_ = 0;
};

}  // namespace velmora::ups
