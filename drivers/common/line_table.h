// The lines of one driver library, and the door through which its exports reach them: checks the index, keeps the
// line alive during the call, and lets no exception out. Safe for any thread. A Line has a Stop() that ends its
// threads.
#pragma once

#include <mutex>
#include <string_view>

#include "drivers/common/exceptions.h"
#include "drivers/common/slot_table.h"

namespace velmora {

inline constexpr int kMaxLines = 256;

// Names count only this far, also when lines are told apart.
constexpr std::string_view CutLineName(std::string_view name) {
    constexpr std::size_t kMaxLength = 63;
    return name.substr(0, kMaxLength);
}

template <class Line>
class LineTable {
public:
    explicit LineTable(int capacity = kMaxLines) : slots_{capacity} {}

    // See SlotTable::AddUnique. `make` must not log: a log procedure may be waiting to call the driver.
    template <class IsSame, class Make>
    int Create(IsSame isSame, Make make) {
        return FailOnException([&] {
            const std::scoped_lock lock{mutex_};
            return slots_.AddUnique(isSame, make);
        });
    }

    // The line stays in the table until its threads have ended, for the callbacks that they are still running.
    int Delete(int index) {
        return With(index, [&](Line& line) {
            line.Stop();
            const std::scoped_lock lock{mutex_};
            if (slots_.At(index).get() == &line) slots_.Take(index);
        });
    }

    // Returns the result of `action(Line&)`, which runs without the table's lock; fails with EINVAL for a bad index.
    template <class Action>
    int With(int index, Action action) const {
        const std::shared_ptr<Line> line = Find(index);
        return line ? FailOnException([&] { return action(*line); }) : Fail(kEINVAL);
    }

private:
    std::shared_ptr<Line> Find(int index) const {
        const std::scoped_lock lock{mutex_};
        return slots_.At(index);
    }

    mutable std::mutex mutex_;
    SlotTable<Line> slots_;
};

}  // namespace velmora
