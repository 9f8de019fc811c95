// A task's hold on one line of a node-link driver. The line closes with the object.
// Callbacks may ask for the handle from the driver's threads; all else is for the task's.
#pragma once

#include <atomic>
#include <string_view>

namespace velmora {

// The exports that every node-link driver has.
template <class LineOptions>
struct LineFunctions {
    int (*create)(int owner, std::string_view name, const LineOptions& options);
    int (*setOptions)(int line, const LineOptions& options);
    int (*getState)(int line);
    int (*remove)(int line);
};

template <class LineOptions>
class DriverLine {
public:
    using Options = LineOptions;

    explicit DriverLine(const LineFunctions<Options>& driver) : driver_{driver} {}
    ~DriverLine() { Close(); }

    // Both fail with the driver's error code.
    bool Open(int owner, std::string_view name, const Options& options) {
        handle_ = driver_.create(owner, name, options);
        return IsOpen();
    }
    int SetOptions(const Options& options) { return driver_.setOptions(handle_, options); }

    // Returns when the line's threads have ended.
    void Close() {
        if (IsOpen()) driver_.remove(handle_);
        handle_ = kClosed;
    }

    int Handle() const { return handle_; }
    bool IsOpen() const { return handle_ >= 0; }
    bool IsUp() const { return IsOpen() && driver_.getState(handle_) == 1; }

private:
    static constexpr int kClosed = -1;

    const LineFunctions<Options> driver_;
    std::atomic<int> handle_ = kClosed;
};

}  // namespace velmora
