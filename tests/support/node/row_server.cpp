#include "tests/support/node/row_server.h"

#include <vector>

#include "tests/support/must.h"

namespace velmora {

RowServer::RowServer(std::string_view address, Answer answer)
    : answer_{std::move(answer)},
      listener_{Must(ListeningSocket::Listen({IpAddress::Parse(address).value(), kConfServerPort}), "listen")},
      acceptor_{[this] { AcceptClients(); }} {}

RowServer::~RowServer() {
    stop_.Set();
}

void RowServer::AcceptClients() const {
    std::vector<std::jthread> clients;
    StreamSocket client;
    while (listener_.Accept(client, {.stop = stop_.Fd()}) == IoStatus::Ok) {
        clients.emplace_back([this, socket = std::move(client)] {
            while (ServeRequest(socket)) continue;
        });
    }
}

bool RowServer::ServeRequest(const StreamSocket& client) const {
    const WaitLimit untilStop{.stop = stop_.Fd()};
    ConfFrame frame;
    if (!client.ReadExactly(WritableBytesOf(frame), untilStop).Ok()) return false;

    const bool isQuery = frame.command == ConfCommand::Table || frame.command == ConfCommand::Record;
    const std::size_t tableNumberSize = isQuery ? sizeof(std::int32_t) : 0;
    Bytes body(tableNumberSize + static_cast<std::size_t>(frame.length));
    if (!body.empty() && !client.ReadExactly(body, untilStop).Ok()) return false;

    const std::string_view sql = isQuery ? AsText(body).substr(tableNumberSize) : "";
    return client.WriteAll(answer_(frame.command, sql), untilStop).Ok();
}

}  // namespace velmora
