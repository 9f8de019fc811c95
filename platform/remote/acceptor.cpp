#include "platform/remote/acceptor.h"

#include <system_error>

namespace velmora {
namespace {

constexpr std::chrono::milliseconds kPauseWhenOutOfResources{100};

}  // namespace

Acceptor::Acceptor(ListeningSocket listener, Handler handler)
    : handler_(std::move(handler)), thread_(&Acceptor::AcceptClients, this, std::move(listener)) {}

Acceptor::~Acceptor() {
    StopListening();
    stop_.Set();
}

void Acceptor::StopListening() {
    stopListening_.Set();
    listenerClosed_.wait();
}

void Acceptor::AcceptClients(ListeningSocket listener) {
    std::list<Client> clients;
    while (!stopListening_.IsSet()) {
        StreamSocket socket;
        const IoStatus status = listener.Accept(socket, {.stop = stopListening_.Fd()});
        clients.remove_if([](const Client& client) { return client.finished.load(); });
        if (status == IoStatus::Ok) {
            Start(clients.emplace_back(), std::move(socket));
        } else {
            Pause({.deadline = kPauseWhenOutOfResources, .stop = stopListening_.Fd()});
        }
    }
    listener.Close();  // before the wait for the clients, so that newcomers are refused and not left waiting
    listenerClosed_.count_down();
}

void Acceptor::Start(Client& client, StreamSocket socket) {
    const auto serve = [this, &client](StreamSocket connected) {
        try {
            handler_(std::move(connected), stop_.Fd());
        } catch (const std::exception&) {
            // The client learns of it by the closed socket.
        }
        client.finished = true;
    };
    try {
        client.thread = std::jthread{serve, std::move(socket)};
    } catch (const std::system_error&) {
        client.finished = true;
    }
}

}  // namespace velmora
