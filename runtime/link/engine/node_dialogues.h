// What a node's three servers say. All answer INIT with STATE and keep the connection alive with TEST;
// the data and event servers then push packets, and the control server takes commands.
#pragma once

#include <map>
#include <mutex>

#include "runtime/link/engine/link_server.h"
#include "runtime/link/engine/outcome_book.h"
#include "runtime/link/protocol/streams.h"

namespace velmora {

// What a library's STATE tells about the runtime. Safe for any thread.
class NodeIdentity {
public:
    void SetProjectGuid(std::string_view guid);
    int SetStartTime(int startTime);
    NodeStatePacket State(int protocol) const;

private:
    mutable std::mutex mutex_;
    NodeStatePacket state_;
};

class NodeDialogue : public ServerDialogue {
public:
    void OnPacket(ByteView packet) final;
    void EndPass() final { connection_.channel.SendTestIfDue(VouchedAt()); }

protected:
    // `startWords` come before the start time in the log.
    NodeDialogue(const ServerConnection& connection, const NodeIdentity& identity, int protocol,
                 std::string_view startWords)
        : connection_{connection}, identity_{identity}, protocol_{protocol}, startWords_{startWords} {}

    const ServerConnection& Connection() const { return connection_; }

private:
    // The packets that a port accepts beside INIT and TEST.
    virtual void OnRequest(ByteView packet) = 0;
    // The protocol that STATE names, for a client that has named its own in INIT.
    virtual int ProtocolFor(int /*clientProtocol*/) { return protocol_; }
    // What the TEST vouches for, if anything.
    virtual std::optional<double> VouchedAt() const { return std::nullopt; }
    void Introduce(const NodeInitPacket& init);

    const ServerConnection connection_;
    const NodeIdentity& identity_;
    const int protocol_;
    const std::string_view startWords_;
};

class StreamDialogue : public NodeDialogue {
public:
    StreamDialogue(const ServerConnection& connection, const NodeIdentity& identity, const NodeStream& stream,
                   const PacketSource& source)
        : NodeDialogue{connection, identity, stream.protocol, "start time"}, stream_{stream}, source_{source} {}

    void OnNewData() override;

private:
    void OnRequest(ByteView packet) override;
    std::optional<double> VouchedAt() const override { return caughtUpAt_; }
    void Stamp(std::span<std::byte> packet) const;

    const NodeStream& stream_;
    const PacketSource& source_;
    std::optional<double> lastPacketNo_;  // none before the start packet
    // When the task last had nothing further for the client: all that its queue held then has been sent.
    std::optional<double> caughtUpAt_;
};

class ControlDialogue : public NodeDialogue {
public:
    ControlDialogue(const ServerConnection& connection, const NodeIdentity& identity,
                    const Callback<PacketProc>& receiver, OutcomeBook& book)
        : NodeDialogue{connection, identity, kControlProtocol, "start at"}, receiver_{receiver}, book_{book} {}

private:
    void OnRequest(ByteView packet) override;
    int ProtocolFor(int clientProtocol) override;
    void TakeOrder(const NodeOrderPacket& order);
    void TakeCommit(const NodeCommitPacket& commit);
    void TakeQuery(const NodeQueryPacket& query);
    void Answer(std::uint32_t ticket, NodeOrderResult result);

    const Callback<PacketProc>& receiver_;
    OutcomeBook& book_;                              // of every connection of the line's library
    std::map<std::uint32_t, NodeOrderPacket> held_;  // READY, awaiting the COMMIT
};

}  // namespace velmora
