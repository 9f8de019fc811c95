#include "runtime/io/upsio/runtime_filter.h"

namespace velmora::ups {

float RuntimeFilter::Feed(float x, std::int64_t second) {
    if (second == last_) return published_;
    const bool first = last_ == 0;
    held_ += second - last_;
    if (first) published_ = x;
    float& c = published_;
    float& p = pending_;
    if (x != p) {
        if (c == p) {
            p = x;
            held_ = 0;
        } else if ((x < p && p < c) || (c < p && p < x)) {  // it moves on, away from the published value
            c = p;
            p = x;
            held_ = 0;
        } else if ((p < c && c < x) || (x < c && c < p)) {  // it crosses the published value
            p = x;
            held_ = 0;
        } else {  // between the two, or back at the published value
            c = x;
            p = x;
        }
    }
    if (held_ >= kHoldSeconds) c = p;
    last_ = second;
    return c;
}

}  // namespace velmora::ups
