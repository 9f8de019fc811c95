// A thread that keeps a connection to the first project server of the list and hears when a configuration is
// applied. It only tells the main thread, which does the loading. A notice sent while it was not subscribed is lost, so
// each time it has subscribed, the first time too, it tells the main thread as if it had heard one.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "core/records/conf_frame.h"
#include "platform/os/io/socket.h"

namespace velmora {

class ChangeWatch {
public:
    struct Options {
        std::string projectServers;
        ConfProjectGuid projectGuid;
        std::function<bool()> notify;  // on the watch's thread; false, with the last error set, when it fails
        std::uint16_t port = kConfServerPort;
        // The limit of connecting and of a reply, the silence before a keep-alive, and the pause between attempts.
        std::chrono::milliseconds period = std::chrono::seconds{10};
    };

    explicit ChangeWatch(Options options) : options_{std::move(options)} {}
    ~ChangeWatch() { Stop(); }

    bool Start();
    void Stop();

    bool IsWatching() const { return connected_; }

private:
    enum class Outcome { Ok, Silence, Stopped, Broken, ClosedByServer };

    void Run();
    bool Connect();
    void Disconnect(Outcome outcome);
    Outcome Watch();
    Outcome Subscribe();
    Outcome ReceiveFrame();
    Outcome Receive(std::span<std::byte> buffer);
    Outcome HandleFrame(const ConfFrame& frame, std::string_view text) const;
    void Notify() const;
    void ReportFailure(std::string_view what, int code);
    WaitLimit Limit() const { return {.deadline = options_.period, .stop = stop_.Fd()}; }

    const Options options_;
    LocalEvent stop_;
    std::atomic<bool> connected_ = false;
    std::thread thread_;

    // The thread's own.
    StreamSocket socket_;
    std::string host_;
    int lastFailure_ = 0;
    int attempts_ = 0;
    bool subscribed_ = false;  // since the thread started
    bool behind_ = true;       // until it has subscribed and told the main thread
};

}  // namespace velmora
