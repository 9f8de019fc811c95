// The socket of one node, and its lines in the log. The node's own thread receives and replies; any other may slip a
// change notice in between two replies, without ever waiting for the node.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>

#include "platform/os/bytes.h"
#include "platform/os/io/socket.h"
#include "server/projecthub/conf/watchers.h"
#include "server/projecthub/setup/server_log.h"

namespace velmora {

// What the log says of a connection that this side has closed.
inline constexpr std::string_view kConfLinkClosedHere = "Соединение закрыто"_cp;

// The connection cannot go on. The text is for the log.
class EConfLinkClosed : public Exception {
public:
    enum class By { Peer, Us, Failure };  // a failure closes it here after its reason
    EConfLinkClosed(std::string text, By by) : Exception{std::move(text)}, by_{by} {}
    By ClosedBy() const { return by_; }

private:
    By by_;
};

class ConfLink final : public ConfWatcher {
public:
    ConfLink(StreamSocket socket, int number, int stop);

    int Number() const { return number_; }
    const std::string& Address() const { return address_; }
    int StopDescriptor() const { return stop_; }

    // From now on a node that sends nothing for a minute is given up.
    void ExpectTraffic() { expectsTraffic_ = true; }

    // Holds notices back until the next reply has gone out.
    void BeginReply();

    // Both throw EConfLinkClosed.
    void Receive(std::span<std::byte> buffer) const;
    void Reply(ByteView head, ByteView body = {});

    std::string TellChanged(std::string_view notice) override;

    template <class... Args>
    void Log(std::string_view pattern, const Args&... args) const {
        ServerLogFmt("Клиент %s/%d: %s"_cp, address_, number_, Format(pattern, args...));
    }

private:
    void Send(ByteView bytes) const;
    void LogNotice(ByteView frame) const;
    std::optional<Bytes> TakeNoticeOrEndReply();

    const StreamSocket socket_;
    const std::string address_;
    const int number_;
    const int stop_;
    bool expectsTraffic_ = false;

    std::mutex mutex_;
    bool replying_ = false;
    std::optional<Bytes> heldNotice_;  // the latest that came during the reply
};

}  // namespace velmora
