// An FT3 master at the far end of a pty, which talks to slave 1.
// Replies are shown as their control octet followed by their data.
#pragma once

#include "drivers/field/frameslave/framing.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/scripted_pty.h"
#include "tests/support/wait_until.h"

namespace velmora::ft3 {

struct TestMaster {
    void Send(int control, std::string_view data = {}, int address = 1) const {
        pty.Write(EncodeFrame(kFromMaster | control, address, Hex(data)));
    }

    // Empty when no reply begins by the deadline.
    std::string Reply(Deadline deadline = kPatience) const {
        Bytes frame = pty.Read(5, deadline);
        if (frame.empty()) return {};
        const Head head = PeekHead(frame).value();
        ByteWriter{frame}.Append(pty.Read(head.length - 2 + 2 * (head.length / 16 + 1)));
        const auto [data, fault] = DecodeFrame(frame);
        return fault.empty() ? StrPrintf("%02X%s%s", head.control, data.empty() ? "" : " ", HexText(data)) : fault;
    }

    std::string Ask(int control, std::string_view data = {}) const {
        Send(control, data);
        return Reply();
    }

    // With the next frame count bit, or with the last one again.
    std::string Next(int command, std::string_view data = {}) {
        fcb ^= kFcbOrMore;
        return Repeat(command, data);
    }
    std::string Repeat(int command, std::string_view data = {}) const { return Ask(command | fcb, data); }

    // The slave's port tells nothing when it opens, and drops what came before. A byte that begins no frame is told
    // (`Told` finds "FT3 Marker not found") once the line has read it, so it is written until that is seen. The bytes
    // are further apart than the silence that ends a frame (100 ms at 1200 baud), or they would run into one frame
    // that only a full buffer ends.
    template <typename Told>
    [[nodiscard]] bool WaitUntilTheLineReads(Told&& told) const {
        constexpr std::chrono::milliseconds kProbePeriod{250};
        return WaitUntil([&] {
            pty.Write(Hex("FF"));
            return WaitUntil(told, kProbePeriod);
        });
    }

    Pty pty;
    int fcb = 0;
};

}  // namespace velmora::ft3
