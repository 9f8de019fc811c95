// A bare IEC 60870-5-104 peer for either role. It knows nothing of the drivers: frames go and come as hexadecimal
// text, and all that it does by itself is to number the frames that carry an ASDU.
#pragma once

#include <stdexcept>

#include "platform/os/io/socket.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/wait_until.h"

namespace velmora::iec60870 {

inline constexpr std::uint16_t kStandardPort = 2404;
inline constexpr std::string_view kStartActFrame = "68 04 07 00 00 00";
inline constexpr std::string_view kStartConFrame = "68 04 0B 00 00 00";
inline constexpr std::string_view kStopActFrame = "68 04 13 00 00 00";
inline constexpr std::string_view kStopConFrame = "68 04 23 00 00 00";
inline constexpr std::string_view kTestActFrame = "68 04 43 00 00 00";
inline constexpr std::string_view kTestConFrame = "68 04 83 00 00 00";

class Wire {
public:
    static constexpr std::string_view kClosed = "closed";

    // As a master.
    Wire() {
        const auto connects = [&] { return socket_.Connect("127.0.0.1", kStandardPort, {kPatience}) == IoStatus::Ok; };
        if (!WaitUntil(connects)) throw std::runtime_error{"no station listens"};
    }

    // As a station.
    explicit Wire(const ListeningSocket& listener) {
        if (listener.Accept(socket_, {kPatience}) != IoStatus::Ok) throw std::runtime_error{"no master connects"};
    }

    void Send(std::string_view frame) { socket_.WriteAll(Hex(frame), {kPatience}); }
    void SendAsdu(std::string_view asdu) {
        SendNumbered(sent_, Hex(asdu));
        sent_ += 2;
    }
    void Confirm() { SendNumbered(1, {}); }

    // Empty once the connection is closed.
    Bytes NextFrame() {
        Bytes frame(2);
        if (!Fill(frame)) return {};
        frame.resize(2 + std::to_integer<std::size_t>(frame[1]));
        if (!Fill(std::span{frame}.subspan(2))) return {};
        if (frame.size() > kApciSize) received_ += 2;
        return frame;
    }

    // The ASDU of a frame that has one, the whole of any other, or kClosed.
    std::string Next() {
        const Bytes frame = NextFrame();
        if (frame.empty()) return std::string{kClosed};
        return HexText(ByteView{frame}.subspan(frame.size() > kApciSize ? kApciSize : 0));
    }

    std::string Ask(std::string_view asdu) {
        SendAsdu(asdu);
        return Next();
    }

    bool Start() {
        Send(kStartActFrame);
        return Next() == kStartConFrame;
    }

    // The other end has taken all that was sent so far, and has sent nothing more.
    bool IsQuiet() {
        Send(kTestActFrame);
        return Next() == kTestConFrame;
    }

private:
    static constexpr std::size_t kApciSize = 6;

    void SendNumbered(std::uint16_t control, ByteView asdu) {
        Bytes frame = Hex("68");
        ByteWriter{frame}.U8(static_cast<std::uint8_t>(4 + asdu.size())).U16Le(control).U16Le(received_).Append(asdu);
        socket_.WriteAll(frame, {kPatience});
    }

    bool Fill(std::span<std::byte> room) {
        while (!room.empty()) {
            const IoResult part = socket_.ReadSome(room, {kPatience});
            if (part.status == IoStatus::Timeout) throw std::runtime_error{"the other end is silent"};
            if (!part.Ok()) return false;
            room = room.subspan(part.count);
        }
        return true;
    }

    StreamSocket socket_;
    std::uint16_t sent_ = 0;
    std::uint16_t received_ = 0;
};

}  // namespace velmora::iec60870
