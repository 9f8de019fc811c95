#include "runtime/io/frame/validity_filter.h"

#include <utility>

#include "core/log/log.h"

namespace velmora {
namespace {

std::string Subject(const DeviceName& name) {
    return StrPrintf("%s: %s", name.line, StrPrintf(RuntimeFormat{name.format}, name.address));
}

}  // namespace

Validity ValidityFilter::Take(bool goodPoll, const DeviceName& name) {
    if (goodPoll) {
        countdown_ = tolerance_;
        if (std::exchange(valid_, true)) return Validity::Held;
        LogPrintf(kLogInfo, "%s data is valid\n", Subject(name));
        return Validity::Gained;
    }
    if (countdown_ < 1) {
        if (std::exchange(valid_, false)) LogPrintf(kLogInfo, "%s data is invalid\n", Subject(name));
        return Validity::Lost;
    }
    if (LogEnabled(kLogDebug))
        LogPrintf(kLogDebug, "%s data will be invalid at %d cycles\n", Subject(name), countdown_);
    --countdown_;
    return Validity::Tolerated;
}

void ValidityFilter::Continue(const ValidityFilter& old) {
    countdown_ = old.countdown_;
    valid_ = old.valid_;
}

}  // namespace velmora
