// What both ends of an IEC 60870-5-104 connection do alike: framing, sequence numbers, and the test of a silent peer.
// It lives as long as the connection, on its thread. Frames to send are collected, and go out together with Flush.
#pragma once

#include <optional>

#include "drivers/common/tcp_connection.h"
#include "drivers/common/worker.h"
#include "drivers/field/iec60870/records.h"

namespace velmora::iec60870 {

inline constexpr std::size_t kLongestTcpAsdu = 249;

// The first two control octets of a frame without an ASDU.
enum Control : std::uint16_t {
    kSupervisory = 0x01,
    kStartAct = 0x07,
    kStartCon = 0x0B,
    kStopAct = 0x13,
    kStopCon = 0x23,
    kTestAct = 0x43,
    kTestCon = 0x83,
};

// As it stands in a frame: shifted left by one, so it steps by two.
using SequenceNumber = std::uint16_t;

constexpr int FramesBetween(SequenceNumber earlier, SequenceNumber later) {
    return static_cast<SequenceNumber>(later - earlier) / 2;
}

struct Apdu {
    std::uint16_t control = 0;  // N(S), when there is an ASDU
    SequenceNumber confirmed = 0;
    ByteView asdu{};  // valid until the next Receive
};

// Ends the conversation. The reason has been logged.
struct ConnectionEnded {
    CloseCause cause = CloseCause::Own;
};

// Where the log's texts differ between the roles.
struct ApciWording {
    std::string_view peer;
    std::string_view sendVerb;
    std::string_view badStart;
};

// A time-out whose length is looked up each time, so that new options take effect at once.
class ApciTimer {
public:
    explicit ApciTimer(const std::int32_t& lengthMs) : lengthMs_{lengthMs} {}

    void Restart() { start_ = Deadline::Clock::now(); }
    void Stop() { start_.reset(); }
    bool IsRunning() const { return start_.has_value(); }
    Deadline End() const { return start_ ? Deadline{*start_ + std::chrono::milliseconds{lengthMs_}} : kForever; }
    bool HasExpired() const { return start_ && End().Passed(); }

private:
    const std::int32_t& lengthMs_;
    std::optional<Deadline::Clock::time_point> start_;
};

// Any function may throw ConnectionEnded.
class ApciLink {
public:
    // The options belong to the caller, who may change them between two calls.
    ApciLink(TcpConnection& connection, const LineLog& log, const IecLineOptions& options, const ApciWording& wording);

    // Waits for a frame. Gives none at the deadline, when a timer of its own is due, and when the worker is woken.
    std::optional<Apdu> Receive(const Worker& worker, Deadline deadline);

    // Checks and counts a frame with an ASDU.
    void Accept(const Apdu& apdu);
    // Answers or takes a test frame. Any other frame that a role has not handled itself is an error.
    void TakeTestFrame(const Apdu& apdu);
    // Tests a peer that has been silent for t3, and gives it up after t1 more.
    void Supervise();

    void SendAsdu(ByteView asdu);
    void SendControl(Control control);
    void Flush();

    std::size_t Collected() const { return output_.size(); }
    SequenceNumber Sent() const { return sent_; }
    SequenceNumber Received() const { return received_; }
    // The N(R) of the last frame collected that carries one.
    SequenceNumber Acknowledged() const { return acknowledged_; }

private:
    Apdu ReadApdu();
    ByteView Read(std::size_t count);
    void Collect(std::uint16_t control, SequenceNumber confirmed, ByteView asdu);
    [[noreturn]] void RefuseUnknown(int control) const;

    TcpConnection& connection_;
    const LineLog& log_;
    const IecLineOptions& options_;
    const ApciWording& wording_;
    SequenceNumber sent_ = 0;      // V(S)
    SequenceNumber received_ = 0;  // V(R)
    SequenceNumber acknowledged_ = 0;
    ApciTimer silence_{options_.t3};
    ApciTimer test_{options_.t1};
    Bytes output_;
};

}  // namespace velmora::iec60870
