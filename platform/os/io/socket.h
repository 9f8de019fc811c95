// TCP, UDP and Unix sockets. All are non-blocking and closed on exec; TCP sends without delay, and a listener can
// take its port again at once. A failure gives an empty object and leaves its reason in errno.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>

#include "platform/os/io/address.h"
#include "platform/os/io/stream.h"

namespace velmora {

class VELMORA_API StreamSocket : public Stream {
public:
    using Stream::Stream;

    // These replace the connection that the object had. `from` chooses the local address.
    IoStatus Connect(Endpoint peer, WaitLimit limit, IpAddress from = kAnyAddress);
    IoStatus Connect(std::string_view host, std::uint16_t port, WaitLimit limit);  // tries each address of the host
    IoStatus ConnectLocal(const std::filesystem::path& path, WaitLimit limit);

    // For a loop that does its own waiting: begin, wait until Fd is writable, then finish.
    bool BeginConnect(Endpoint peer, IpAddress from = kAnyAddress);
    bool FinishConnect();

    // All zero for a Unix socket.
    Endpoint LocalEndpoint() const;
    Endpoint PeerEndpoint() const;

    // Probes a silent peer after `idle`, and gives it up after about as long again.
    bool EnableKeepAlive(std::chrono::seconds idle) const;

    // Resends unacknowledged data at most a second apart, where TCP would wait twice as long each time, so that data
    // held up by a break comes within a second of its end. Data left unacknowledged is given up as late as before.
    // False where the kernel has no bound on the pause (before Linux 6.15): it keeps its usual resends.
    bool ResendPromptly() const;
    // The last bytes written that the peer's host has not yet acknowledged, sent or not; empty where the kernel
    // cannot tell.
    std::optional<std::size_t> Unacknowledged() const;

    void ShutdownWriting() const;
    // The close that follows resets the connection, and what is still unsent or unacknowledged is dropped.
    void DiscardUnsent() const;
    void Shutdown() const;  // unlike Close, safe while other threads read or write, and wakes them
};

class VELMORA_API ListeningSocket {
public:
    static ListeningSocket Listen(Endpoint local);  // port 0 picks a free one

    // Takes over the file of a dead listener, and fails with EADDRINUSE beside a live one. The path may be of any
    // length. The file stays behind when the listener closes.
    static ListeningSocket ListenLocal(const std::filesystem::path& path,
                                       std::filesystem::perms permissions = std::filesystem::perms{0660});

    explicit operator bool() const { return static_cast<bool>(descriptor_); }
    int Fd() const { return descriptor_.Fd(); }  // readable when a client waits
    void Close() { descriptor_.Close(); }
    Endpoint LocalEndpoint() const;

    IoStatus Accept(StreamSocket& client, WaitLimit limit) const;

private:
    Descriptor descriptor_;
};

struct DatagramOptions {
    bool broadcast = false;  // may send broadcasts
    bool sharePort = false;  // others may bind the port too: all get broadcasts, only one gets the rest
};

class VELMORA_API DatagramSocket {
public:
    static DatagramSocket Bind(Endpoint local = {}, DatagramOptions options = {});

    explicit operator bool() const { return static_cast<bool>(descriptor_); }
    int Fd() const { return descriptor_.Fd(); }
    void Close() { descriptor_.Close(); }
    Endpoint LocalEndpoint() const;

    bool SendTo(std::span<const std::byte> datagram, Endpoint peer) const;

    // A datagram longer than the buffer is cut to it.
    IoResult ReceiveFrom(std::span<std::byte> buffer, Endpoint& sender, WaitLimit limit) const;

private:
    Descriptor descriptor_;
};

}  // namespace velmora
