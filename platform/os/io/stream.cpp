#include "platform/os/io/stream.h"

#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/os/system_call.h"

namespace velmora {
namespace {

bool IsTransient(int error) {
    return error == EAGAIN || error == EINTR;
}

IoStatus StatusOf(int error) {
    return error == EPIPE || error == ECONNRESET ? IoStatus::Closed : IoStatus::Error;
}

ssize_t WriteOnce(int fd, std::span<const std::byte> data) {
    const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    return sent < 0 && errno == ENOTSOCK ? ::write(fd, data.data(), data.size()) : sent;
}

}  // namespace

IoResult Stream::ReadSome(std::span<std::byte> buffer, WaitLimit limit) const {
    if (buffer.empty()) return {};
    while (true) {
        if (const IoStatus status = WaitFor(Fd(), limit); status != IoStatus::Ok) return {.status = status};
        const ssize_t count = ::read(Fd(), buffer.data(), buffer.size());
        if (count > 0) return {.count = static_cast<std::size_t>(count)};
        if (count == 0) return {.status = FailBecause(ECONNRESET, IoStatus::Closed)};
        if (!IsTransient(errno)) return {.status = StatusOf(errno)};
        if (limit.deadline.Passed()) return {.status = FailBecause(ETIMEDOUT, IoStatus::Timeout)};
    }
}

IoResult Stream::ReadExactly(std::span<std::byte> buffer, WaitLimit limit) const {
    IoResult total;
    while (total.Ok() && total.count < buffer.size()) {
        const IoResult part = ReadSome(buffer.subspan(total.count), limit);
        total = {.status = part.status, .count = total.count + part.count};
    }
    return total;
}

IoResult Stream::WriteAll(std::span<const std::byte> data, WaitLimit limit) const {
    IoResult total;
    while (total.Ok() && total.count < data.size()) {
        const ssize_t count = WriteOnce(Fd(), data.subspan(total.count));
        if (count > 0) {
            total.count += static_cast<std::size_t>(count);
        } else if (count == 0 || IsTransient(errno)) {
            total.status = WaitFor({Fd(), Readiness::Writable}, limit);
        } else {
            total.status = StatusOf(errno);
        }
    }
    return total;
}

std::size_t Stream::BytesWaiting() const {
    int count = 0;
    return ::ioctl(Fd(), FIONREAD, &count) == 0 ? static_cast<std::size_t>(count) : 0;
}

}  // namespace velmora
