// The options of a line on their way from the caller's thread to the line's own.
// They cross as a whole under a lock, so the line never sees half of a change.
#pragma once

#include <mutex>
#include <optional>
#include <utility>

namespace velmora {

template <class Options>
class SharedOptions {
public:
    explicit SharedOptions(const Options& options) : options_{options} {}

    void Set(const Options& options) {
        const std::scoped_lock lock{mutex_};
        options_ = options;
        changed_ = true;
    }

    Options Get() const {
        const std::scoped_lock lock{mutex_};
        return options_;
    }

    // The options, if they have been set since the last call.
    std::optional<Options> TakeChange() {
        const std::scoped_lock lock{mutex_};
        return std::exchange(changed_, false) ? std::optional{options_} : std::nullopt;
    }

private:
    mutable std::mutex mutex_;
    Options options_;
    bool changed_ = false;
};

}  // namespace velmora
