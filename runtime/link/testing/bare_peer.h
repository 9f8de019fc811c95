// The other end of a node-link connection as a bare socket, which knows nothing of the drivers.
// Bytes go in and out as hexadecimal text. What cannot be done throws.
#pragma once

#include <stdexcept>

#include "platform/os/io/socket.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/wait_until.h"

namespace velmora {

class BarePeer {
public:
    // Waits until somebody listens there.
    static BarePeer Calling(std::uint16_t port) {
        BarePeer peer;
        Require(WaitUntil([&] { return peer.socket_.Connect({kLoopbackAddress, port}, {kPatience}) == IoStatus::Ok; }));
        return peer;
    }

    static BarePeer CalledAt(const ListeningSocket& listener) {
        BarePeer peer;
        Require(listener.Accept(peer.socket_, {kPatience}) == IoStatus::Ok);
        return peer;
    }

    void Send(ByteView bytes) const { Require(socket_.WriteAll(bytes, {kPatience}).Ok()); }
    void Send(std::string_view hex) const { Send(Hex(hex)); }

    // Fewer when the connection ends first.
    Bytes ReceiveBytes(std::size_t count) const {
        Bytes bytes(count);
        bytes.resize(socket_.ReadExactly(bytes, {kPatience}).count);
        return bytes;
    }
    std::string Receive(std::size_t count) const { return HexText(ReceiveBytes(count)); }

    template <PlainRecord Record>
    Record Receive() const {
        return ByteReader{ReceiveBytes(sizeof(Record))}.Read<Record>();
    }

    bool HasInput() const { return WaitAny({socket_.Fd()}, kNoWait) == 0; }

    // Drops whatever arrives before that.
    [[nodiscard]] bool WaitUntilClosed(std::chrono::milliseconds patience = kPatience) const {
        std::array<std::byte, 256> ignored;
        const Deadline limit{patience};
        IoResult read;
        while (read.Ok()) read = socket_.ReadSome(ignored, {limit});
        return read.status == IoStatus::Closed;
    }

private:
    static void Require(bool done) {
        if (!done) throw std::runtime_error{"the bare socket has failed"};
    }

    StreamSocket socket_;
};

}  // namespace velmora
