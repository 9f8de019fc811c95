// What the control manager needs of the node-to-node control protocol: a line on which peers' commands arrive, and a
// line to each peer. A line closes with its object. A failure gives -1 or null and sets the error code.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "core/records/direct_command.h"
#include "core/records/fixed_text.h"

namespace velmora {

// Time-outs are milliseconds.
struct ControlLineOptions {
    int port = 0;
    int connectTimeout = 0;  // of a line to a peer
    int writeTimeout = 0;
    int keepAliveTimeout = 0;
    FixedText<40> projectGuid = {};  // of a line to a peer
};

class ControlLine {
public:
    virtual ~ControlLine() = default;
    virtual int SetOptions(const ControlLineOptions& options) = 0;
    virtual bool IsUp() const = 0;
};

class PeerLine : public ControlLine {
public:
    enum class SendResult { Taken, Handed, NotConnected, NotConfirmed, Unanswered, Ignored, TooLate, Failed };

    // Waits for the peer's outcome, or until a second after the deadline (UTC); with an older peer until the line has
    // sent the command, which is then Handed. Several threads may call it at once.
    virtual SendResult Send(const DirectCommand& command, double deadline) = 0;
};

// What the task tells a peer of its command. Unknown is only for one that it has passed on to a third node, when the
// owner's end of it did not come back: the peer is left without an answer, and tells its user that the end is not
// known.
enum class PeerIntake { Refused, Taken, Unknown };

// What became of a command whose peer had not answered once it was told to carry it out, when the peer is asked later.
enum class LateEnd { CarriedOut, NotCarriedOut, Unknown };

class ControlLink {
public:
    // Runs on the threads of the listening line.
    using PacketHandler = std::function<PeerIntake(std::string_view peerName, std::span<const std::byte> packet)>;
    // Runs on the thread of the line to the peer at that address.
    using LateHandler = std::function<void(std::string_view address, const DirectCommand& command, LateEnd end)>;

    virtual ~ControlLink() = default;

    // What the listening line tells a peer that connects; the start time in seconds since 1970.
    virtual void SetIdentity(std::string_view projectGuid, std::int64_t startTime) = 0;

    // Put the protocol's defaults in place of what is not set.
    virtual void CompleteServerOptions(ControlLineOptions& options) const = 0;
    virtual void CompletePeerOptions(ControlLineOptions& options) const = 0;

    virtual std::unique_ptr<ControlLine> Listen(std::string_view address, const ControlLineOptions& options,
                                                PacketHandler handler) = 0;
    virtual std::unique_ptr<PeerLine> Connect(std::string_view address, const ControlLineOptions& options) = 0;

    // Told of the late outcomes of every line's commands; an empty handler stops that.
    virtual void OnLateOutcomes(LateHandler /*handler*/) {}
};

// The link that the program uses.
std::unique_ptr<ControlLink> MakeControlLink();

}  // namespace velmora
