// A server line: a thread that listens on a local address (every one by default), and one more for each of up to 64
// clients. The driver gives only the conversation with one client. Any thread may call the public functions.
// A newcomer is refused for want of a place only while every client is being answered: otherwise a client that has
// sent nothing for a while, or else the quietest, makes room, from the address that holds most, so that clients which
// send nothing cannot keep a working master out.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "drivers/common/slot_table.h"
#include "drivers/common/tcp_connection.h"
#include "drivers/common/worker.h"

namespace velmora {

struct ServedClient;

// Held while the conversation answers a request, and set by one that decides a request elsewhere: such a client never
// makes room for a newcomer. Its answer, for a command perhaps carried out, would be lost, and the listening thread
// would wait for the answer before it could take the newcomer.
class Answering {
public:
    explicit Answering(std::atomic<bool>& busy) : busy_{busy} { busy_ = true; }
    ~Answering() { busy_ = false; }
    Answering(const Answering&) = delete;
    Answering& operator=(const Answering&) = delete;

private:
    std::atomic<bool>& busy_;
};

struct ServedClient {
    using Clock = std::chrono::steady_clock;

    ServedClient(int index, std::string_view name, IpAddress from, StreamSocket socket)
        : slot{index}, peer{from}, log{name}, connection{std::move(socket), log, worker.StopFd()} {}
    ~ServedClient() { worker.Stop(); }

    // The conversation tells each complete request that it takes, and holds what this returns while it answers: of
    // the clients that must make room for a newcomer, one that has sent none for a while goes first, and then the one
    // that has been quiet longest.
    [[nodiscard]] Answering HeardRequest() {
        lastRequest = Clock::now().time_since_epoch().count();
        return Answering{busy};
    }

    const int slot;
    const IpAddress peer;
    const Clock::time_point accepted = Clock::now();
    std::atomic<Clock::rep> lastRequest = 0;  // the clock's count at the last complete request; 0 before the first
    std::atomic<bool> busy = false;           // a request is being answered
    LineLog log;                              // named "<address>/<client ID>"
    Worker worker;
    TcpConnection connection;
    CloseCause cause = CloseCause::Own;
    // Set once we have ended the connection and wait for the client to close too, from a count of the server's such
    // waits: the smallest has waited longest. 0 while the conversation goes on.
    std::atomic<std::uint64_t> lingeringSince = 0;
};

class TcpServer {
public:
    static constexpr int kMaxClients = 64;
    // The places that the clients of one address may hold once all are taken: a newcomer from an address that holds
    // as many takes the place of one of its own, so the rest stay with the others.
    static constexpr int kAddressShare = kMaxClients - 16;
    // How long a connection that we end waits for its client to close too: time for the client to read our last answer
    // across a slow link, and short enough that one that never closes keeps its slot only briefly.
    static constexpr std::chrono::milliseconds kLinger{2000};
    // How long a newcomer may wait before its first request, as some masters do, and still count as quiet since it
    // came rather than as one that sends nothing.
    static constexpr std::chrono::milliseconds kFirstRequestGrace{5000};

    // Runs on the client's thread for as long as the connection is to last.
    using Conversation = std::function<CloseCause(ServedClient&)>;

    // Starts the listening thread, so make it the last member of its line.
    TcpServer(std::string_view name, ThreadLabel label, int port, Conversation conversation,
              IpAddress local = kAnyAddress, std::chrono::milliseconds linger = kLinger,
              std::chrono::milliseconds firstRequestGrace = kFirstRequestGrace);
    ~TcpServer() { Stop(); }

    // Returns when every thread has ended.
    void Stop() { worker_.Stop(); }
    // Another port drops every client.
    void SetPort(int port);
    // Wakes the worker of every client.
    void WakeClients() const;
    int LineState() const { return worker_.LineState(listening_); }
    // The line's own name for a slot without a client.
    std::string ClientName(int slot) const;

private:
    void Run();
    void ReportFailedWait(int error);
    bool Listen();
    void StopListening();
    void Accept();
    bool AddClient(std::string_view name, IpAddress peer, StreamSocket socket);
    void RemoveEndedClients();
    int PlaceToFree(IpAddress peer) const;
    void RemoveClient(int slot);

    LineLog log_;
    const ThreadLabel label_;
    const IpAddress local_;
    const Conversation conversation_;
    const std::chrono::milliseconds linger_;
    const std::chrono::milliseconds firstRequestGrace_;
    const std::chrono::milliseconds retryPeriod_ = RetryPeriod();
    std::atomic<std::uint64_t> lingerings_ = 0;
    std::atomic<int> wantedPort_;
    std::atomic<bool> listening_ = false;
    bool waitFailing_ = false;
    int port_ = 0;
    ListeningSocket listener_;
    mutable std::mutex mutex_;  // for changing `clients_`, and for reading it outside the listening thread
    SlotTable<ServedClient> clients_{kMaxClients};
    Worker worker_;
};

}  // namespace velmora
