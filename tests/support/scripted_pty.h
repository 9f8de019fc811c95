// Serial lines for tests. The code under test opens Path() as its port, and at the other end is the test itself
// (Pty), a scripted device (ScriptedPty) or another program's port (PtyCable).
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/os/io/stream.h"
#include "tests/support/wait_until.h"

namespace velmora {

// The port may be opened and closed any number of times. Destroying the object unplugs it.
class Pty {
public:
    Pty();

    const std::string& Path() const { return path_; }
    const Stream& FarEnd() const { return farEnd_; }

    void Write(std::span<const std::byte> data) const;
    void Write(std::string_view text) const;

    // What the port holds of what was written and has not been read from it. Bytes just written may take a moment to
    // show: only a count that the code under test cannot change meanwhile is a fact.
    std::size_t Unread() const;

    // Fewer than `count` when the deadline passes.
    std::vector<std::byte> Read(std::size_t count, Deadline deadline = kPatience) const;
    std::string ReadText(std::size_t count, Deadline deadline = kPatience) const;

private:
    Stream farEnd_;
    std::string path_;
    Descriptor keptOpen_;
};

// A device that answers on a thread of its own. Its script may be changed at any time.
class ScriptedPty {
public:
    using Frame = std::vector<std::byte>;

    // Sees all input that is not yet consumed, erases what it has understood and returns the reply, if any. It is
    // called again while it consumes something, and must not call the device.
    using Responder = std::function<Frame(Frame& input)>;

    explicit ScriptedPty(Responder responder = {});
    ~ScriptedPty();

    const std::string& Path() const { return pty_.Path(); }

    // Answers this request whenever it comes, in place of an earlier reply to it. An empty reply is silence.
    void On(Frame request, Frame reply);
    void On(std::string_view request, std::string_view reply);

    // Takes over from the replies given by On.
    void SetResponder(Responder responder);

    void Send(std::span<const std::byte> data) const { pty_.Write(data); }
    void Send(std::string_view text) const { pty_.Write(text); }

    // Everything that has reached the device.
    Frame Received() const;
    std::size_t TimesReceived(std::span<const std::byte> request) const;

private:
    struct Rule {
        Frame request;
        Frame reply;
    };

    void Serve();
    Frame Answer(std::span<const std::byte> arrived);
    Frame AnswerByRule();

    Pty pty_;
    mutable std::mutex mutex_;
    std::vector<Rule> rules_;
    Responder responder_;
    Frame received_;
    Frame pending_;
    LocalEvent stop_;
    std::thread thread_;
};

// Two ports joined by a null-modem cable.
class PtyCable {
public:
    PtyCable();
    ~PtyCable();

    const std::string& PathA() const { return a_.Path(); }
    const std::string& PathB() const { return b_.Path(); }

private:
    void Carry(const Pty& from, const Pty& to) const;

    Pty a_;
    Pty b_;
    LocalEvent stop_;
    std::thread forward_;
    std::thread backward_;
};

}  // namespace velmora
