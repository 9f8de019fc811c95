#include "platform/remote/wire/channel.h"

#include <algorithm>
#include <cerrno>

#include "platform/remote/errors.h"
#include "platform/remote/net/socket_errors.h"

namespace velmora {
namespace {

constexpr std::size_t kReadBufferSize = 128 << 10;

// Calls and answers take turns, so only the messages that nobody waits for can pile up.
std::size_t CostInOutbox(const Message& message) {
    return message.kind == MessageKind::Notice || message.kind == MessageKind::Release ? BacklogCost(message) : 0;
}

}  // namespace

Channel::Channel(StreamSocket socket, std::size_t maxMessageSize)
    : socket_(std::move(socket)), readBuffer_(kReadBufferSize), assembler_(maxMessageSize) {}

void Channel::Send(Message message) {
    const std::lock_guard lock{mutex_};
    if (!sending_) return;
    backlog_ += CostInOutbox(message);
    outbox_.push_back(std::move(message));
    if (Flush()) return;
    // Dropping single notices would leave the peer believing that it has seen everything.
    if (backlog_ > kMaxBacklog) ShutDown();
    backlogAppeared_.Set();
}

bool Channel::HasUnsentAnswer() const {
    const std::lock_guard lock{mutex_};
    return std::ranges::any_of(outbox_, &Message::IsAnswer);
}

std::optional<Message> Channel::Receive(WaitLimit limit) {
    enum { kStop, kWritable, kReadable, kBacklog };
    for (;;) {
        if (auto message = TakeBuffered()) return message;
        std::unique_lock lock{mutex_};
        const WaitItem writable{Flush() ? kNoDescriptor : Fd(), Readiness::Writable};
        lock.unlock();
        switch (WaitAny({limit.stop, writable, Fd(), backlogAppeared_.Fd()}, limit.deadline)) {
            case kStop: errno = ECANCELED; return std::nullopt;
            case kWaitTimedOut: errno = ETIMEDOUT; return std::nullopt;
            case kWritable: break;
            case kReadable: ReadAvailable(); break;
            case kBacklog: backlogAppeared_.Take(); break;
            default: ThrowSocketError();
        }
    }
}

void Channel::Close() {
    const std::lock_guard lock{mutex_};
    ShutDown();
}

void Channel::ReadAvailable() {
    const IoResult read = socket_.ReadSome(readBuffer_, {.deadline = kNoWait});
    if (read.status == IoStatus::Closed) throw ESocketConnectionError(kConnectionClosedText);
    if (read.status == IoStatus::Error) ThrowSocketError();
    unread_ = ByteView{readBuffer_}.first(read.count);
}

bool Channel::Flush() {
    while (!unsent_.empty() || !outbox_.empty()) {
        if (unsent_.empty()) StageNextPacket();
        const IoResult written = socket_.WriteAll(unsent_, {.deadline = kNoWait});
        unsent_ = unsent_.subspan(written.count);
        if (written.status == IoStatus::Timeout) return false;
        // Receive reports the loss, after whatever the peer said last.
        if (!written.Ok()) ShutDown();
    }
    return true;
}

void Channel::StageNextPacket() {
    const Message& message = outbox_.front();
    staged_.clear();
    frontOffset_ = AppendPacket(staged_, message, frontOffset_);
    unsent_ = staged_;
    if (frontOffset_ < message.body.size()) return;
    backlog_ -= CostInOutbox(message);
    outbox_.pop_front();
    frontOffset_ = 0;
}

void Channel::ShutDown() {
    sending_ = false;
    outbox_.clear();
    unsent_ = {};
    socket_.Shutdown();
}

}  // namespace velmora
