// The TCP connection to a project server's configuration service, open for as long as the object lives.
// It reads ahead through a buffer, so that a row costs no system call of its own. For one thread.
#pragma once

#include <chrono>

#include "platform/os/io/socket.h"
#include "runtime/admin/protocol/channel.h"

namespace velmora {

// Each bounds one wait, not the whole exchange.
struct ConfTimeouts {
    std::chrono::milliseconds connect{4500};
    std::chrono::milliseconds send{300'000};
    std::chrono::milliseconds receive{300'000};
};

class ConfConnection final : public ConfChannel {
public:
    // Throws ConfError. Every wait ends with ConfStopped once `stop` is readable.
    ConfConnection(std::string_view host, const ConfTimeouts& timeouts, int stop = kNoDescriptor);
    ~ConfConnection() override;

    void Send(ByteView request) override;
    void Receive(std::span<std::byte> piece) override;

private:
    void ReadAhead();

    ConfTimeouts timeouts_;
    int stop_;
    StreamSocket socket_;
    Bytes buffer_;
    ByteView unread_;  // in the buffer
};

}  // namespace velmora
