// Reads an archive and the project that describes it on a thread of its own, one queued request at a time.
// It is made, used and destroyed on the owner's thread, the one that runs the callback queue.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "desktop/common/client/archive/archive_receiver.h"
#include "platform/remote/callback_queue.h"

namespace velmora {

// Where to read. The owner gives the first four; the requests ProjectName and ArchiveLocation find the rest.
struct ArchiveSource {
    std::string serverName{};
    std::string projectGuid{};
    std::string archiveGuid{};
    std::int32_t nodeId = 0;

    std::string projectName{};
    std::string nodeName{};
    std::optional<std::string> archiveServerName{};  // the node's own server; until it is known, serverName
    std::string archiveName{};
    std::string driverName{};
    std::string databaseName{};
    std::string params{};
};

struct UpdateThreadOptions {
    std::shared_ptr<CallbackQueue> callbacks = CallbackQueue::Main();
    std::chrono::milliseconds idleTime = std::chrono::minutes{1};  // after which the connections are dropped
    std::chrono::milliseconds slicePause{100};                     // leaves the owner time to draw
};

struct ReaderChannel;

class TUpdateThread {
public:
    explicit TUpdateThread(ArchiveReceiver& receiver, UpdateThreadOptions options = {});
    TUpdateThread(const TUpdateThread&) = delete;
    TUpdateThread& operator=(const TUpdateThread&) = delete;
    // Ends whatever the reader waits for; the receiver hears nothing more. Not from inside a call of the receiver.
    ~TUpdateThread();

    TUpdateQueue& Queue();

    ArchiveSource Source() const;
    // It takes effect with the next request.
    void ChangeSource(const std::function<void(ArchiveSource&)>& change);

    // As last delivered; the zone is the system's at first.
    const TzRecord& TimeZone() const;
    std::span<const StatusBitRecord> StatusBits() const;
    std::span<const SeverityRecord> Severities() const;

private:
    std::shared_ptr<ReaderChannel> channel_;
    std::jthread thread_;
};

}  // namespace velmora
