// The bookkeeping of an object that reports its own modifications: a changed flag, a count of changes and the depth
// of its update bracket. The methods that return a bool tell whether the object must now fire its change event.
#pragma once

#include <cstdint>
#include <limits>

namespace velmora {

struct ChangeState {
    bool changed = false;
    std::int32_t updateCount = 0;
    std::int32_t changeCount = 0;

    // A nested bracket, too, forgets the changes counted so far.
    void BeginUpdate() {
        ++updateCount;
        changeCount = 0;
    }

    [[nodiscard]] bool EndUpdate() { return updateCount > 0 && --updateCount == 0 && changeCount > 0; }

    [[nodiscard]] bool SetChanged(bool value) {
        changed = value;
        changeCount = value ? changeCount % std::numeric_limits<std::int32_t>::max() + 1 : 0;
        return value && updateCount == 0;
    }
};

}  // namespace velmora
