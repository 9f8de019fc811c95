// A stand-in for the project server's configuration service, on the standard port of one address.
// It reads whole requests and sends what `answer` gives, on a thread for each client; an empty answer is silence.
#pragma once

#include <functional>
#include <string_view>
#include <thread>

#include "core/records/conf_frame.h"
#include "platform/os/bytes.h"
#include "platform/os/io/socket.h"

namespace velmora {

class RowServer {
public:
    // `sql` is empty unless the request is a query.
    using Answer = std::function<Bytes(ConfCommand command, std::string_view sql)>;

    RowServer(std::string_view address, Answer answer);
    ~RowServer();

private:
    void AcceptClients() const;
    bool ServeRequest(const StreamSocket& client) const;

    Answer answer_;
    ListeningSocket listener_;
    LocalEvent stop_;
    std::jthread acceptor_;
};

}  // namespace velmora
