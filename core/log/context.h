// The state behind the log calls. A process has a default context, and LogSetContext installs another.
// `mutex` guards every field; the level alone is also read without it, so that a dropped message costs no lock.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "core/log/device.h"
#include "core/records/fixed_text.h"

namespace velmora {

inline constexpr std::string_view kLogDefaultTimePicture = "ddddd tt.zzz";

struct LogContext {
    std::atomic<int> level = 0;
    LogFormat format = LogFormat::TextOnly;
    FixedText<32> timePicture = kLogDefaultTimePicture;
    FixedText<16> task{};
    std::shared_ptr<LogDevice> primary = std::make_shared<LogDevice>();
    std::shared_ptr<LogDevice> secondary = std::make_shared<LogDevice>();
    std::recursive_timed_mutex mutex{};
};

}  // namespace velmora
