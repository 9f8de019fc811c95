// The connection of a client line to the host that the line is named after.
// It belongs to the line's thread, whose loop paces the attempts.
#pragma once

#include <optional>

#include "drivers/common/tcp_connection.h"

namespace velmora {

class TcpClient {
public:
    // Every wait, that for a name look-up too, ends when `stop` becomes readable.
    TcpClient(LineLog& log, int stop) : log_{log}, stop_{stop} {}

    bool IsConnected() const { return connection_.has_value(); }
    TcpConnection& Connection() { return connection_.value(); }

    // The time-out is in ms, and a negative one means no limit.
    bool Connect(int port, int timeout);
    void Close(CloseCause cause = CloseCause::Own);

private:
    LineLog& log_;
    const int stop_;
    std::optional<TcpConnection> connection_;
};

}  // namespace velmora
