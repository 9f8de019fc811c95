#include "server/projecthub/conf/conf_link.h"

#include <utility>

#include "platform/os/last_error.h"
#include "platform/remote/net/socket_errors.h"
#include "runtime/admin/protocol/frames.h"

namespace velmora {
namespace {

constexpr std::chrono::seconds kPatience{60};
constexpr std::size_t kLargestWrite = 256 << 10;  // a node must take this much within our patience

void Check(IoStatus status) {
    switch (status) {
        case IoStatus::Ok: return;
        case IoStatus::Closed: throw EConfLinkClosed{"Отсоединение"_cp, EConfLinkClosed::By::Peer};
        case IoStatus::Stopped: throw EConfLinkClosed{std::string{kConfLinkClosedHere}, EConfLinkClosed::By::Us};
        case IoStatus::Timeout:
            throw EConfLinkClosed{Format("Бездействие %d сек."_cp, kPatience.count()), EConfLinkClosed::By::Failure};
        case IoStatus::Error: break;
    }
    const int code = SocketErrorFromErrno(errno);
    throw EConfLinkClosed{Format("Ошибка WinSock %d. %s."_cp, code, WinSockErrorText(code)),
                          EConfLinkClosed::By::Failure};
}

}  // namespace

ConfLink::ConfLink(StreamSocket socket, int number, int stop)
    : socket_{std::move(socket)}, address_{socket_.PeerEndpoint().address.Text()}, number_{number}, stop_{stop} {
    socket_.EnableKeepAlive(kPatience);  // a node that has lost power would keep its database connection for ever
}

void ConfLink::Receive(std::span<std::byte> buffer) const {
    if (buffer.empty()) return;
    Check(socket_.ReadExactly(buffer, {expectsTraffic_ ? Deadline{kPatience} : kForever, stop_}).status);
}

void ConfLink::BeginReply() {
    const std::lock_guard lock{mutex_};
    replying_ = true;
}

void ConfLink::Reply(ByteView head, ByteView body) {
    BeginReply();
    Send(head);
    Send(body);
    while (const std::optional<Bytes> notice = TakeNoticeOrEndReply()) {
        Send(*notice);
        LogNotice(*notice);
    }
}

std::string ConfLink::TellChanged(std::string_view notice) {
    const Bytes frame = ConfTextReply(ConfCommand::Changed, notice.substr(0, kConfMaxTextSize - 1));
    const std::lock_guard lock{mutex_};
    if (replying_) {
        heldNotice_ = frame;
    } else if (socket_.WriteAll(frame, {.deadline = kNoWait}).Ok()) {
        LogNotice(frame);
    } else {
        // Half a frame may have gone out. The node checks its configuration anyway when it connects again.
        const std::string reason = WinSockErrorText(SocketErrorFromErrno(errno));
        socket_.Shutdown();
        return address_ + '=' + reason;
    }
    return address_ + '=';
}

void ConfLink::Send(ByteView bytes) const {
    while (!bytes.empty()) {
        const ByteView piece = bytes.first(std::min(bytes.size(), kLargestWrite));
        Check(socket_.WriteAll(piece, {kPatience, stop_}).status);
        bytes = bytes.subspan(piece.size());
    }
}

void ConfLink::LogNotice(ByteView frame) const {
    Log("Отправлено уведомление об изменении конфигурации проекта (%0.0n байт)"_cp, static_cast<double>(frame.size()));
}

std::optional<Bytes> ConfLink::TakeNoticeOrEndReply() {
    const std::lock_guard lock{mutex_};
    replying_ = heldNotice_.has_value();
    return std::exchange(heldNotice_, std::nullopt);
}

}  // namespace velmora
