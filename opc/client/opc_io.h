// The work of opcdaio: the point link table made from the node's devices, the input and output turns over it, and
// the upkeep of the servers. The turns run on the task's thread and only copy under the locks; loading, sending,
// cancelling, checking and reconnecting run on the OPC thread, so that a server that hangs never holds up the cycle.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/points/point_io.h"
#include "core/shm/segment.h"
#include "opc/client/opc_client.h"

namespace velmora {

// Hardware types of the devices that the task serves.
constexpr int kHwOpcServer = 47;
constexpr int kHwOpcGroup = 121;
constexpr int kHwOpcTag = 120;

// Status checks of a server, and attempts to reconnect one that is down.
inline constexpr std::uint32_t kCheckIntervalMs = 5000;
inline constexpr std::uint32_t kReconnectIntervalMs = 10000;

struct OpcPointLink {
    int pointNo = 0;
    IoType kind = IoType::None;  // Input, Output or Diagnostic
    OpcServer* server = nullptr;
    OpcGroup* group = nullptr;  // none for a diagnostic point
    OpcItem* item = nullptr;
    PointStatusWord status;  // ConfigError and IoDisabled, for the whole configuration
    PointIOData io;
    // A point that several links serve (write tags, and a read tag that reads an output back) is served by the first
    // of them in the input turn, which lists the others; they are its followers.
    std::vector<std::size_t> partners;
    bool follower = false;
    std::uint32_t seenSerial = 0;  // of a read tag among them: the value of its item last taken
    std::ptrdiff_t reader = -1;    // of a write tag: the read tag of its point, if it has one
    // Of a read tag: the turn of the writes of its point that have not yet been sent. What the server sends while a
    // write of the point is on its way, or before it has answered one, tells of the time before it and is not taken.
    std::uint32_t fenceTurn = 0;
    bool heldBack = false;
};

struct OpcLinkCounts {
    int inputs = 0;
    int outputs = 0;
    int diagnostics = 0;
};

class OpcIo {
public:
    OpcIo(const TablePointers& tables, ServerConnector connect);
    ~OpcIo();  // releases every server; call it on the OPC thread or after it has ended
    OpcIo(const OpcIo&) = delete;
    OpcIo& operator=(const OpcIo&) = delete;

    // On the OPC thread. Rebuild() makes the links; Connect() then reaches the servers.
    void Rebuild();
    void Connect();
    // Returns the milliseconds until it is due again, for the watch of idle servers.
    std::uint32_t ServiceServers();
    // Disconnects and deletes every server; the links then name none.
    void ReleaseServers();

    // On the task's thread.
    void InputTurn();
    // True when it queued writes or cancels, which SendWrites() then sends on the OPC thread.
    bool OutputTurn();
    void Dump();
    // At the stop, once the OPC thread has ended.
    void MarkStopped();

    // On the OPC thread. Returns the output turn that it sent; FenceReadBacks() with it, once the callbacks that came
    // while the writes were sent have run, lets the outputs that read back take what the server sends since.
    std::uint32_t SendWrites();
    void FenceReadBacks(std::uint32_t turn);

    const std::vector<OpcPointLink>& Links() const { return links_; }
    const OpcLinkCounts& Counts() const { return counts_; }
    OpcClient& Client() { return client_; }
    OpcLocks& Locks() { return locks_; }

private:
    struct Chain;

    std::optional<Chain> CheckDeviceChain(int deviceIndex, int level) const;
    void RegisterTagDevice(const Chain& chain);
    bool SelectLinkedPoint(int pointIndex, int deviceIndex, IoType kind, OpcPointLink& link, Chain& chain) const;
    bool SelectDiagnosticPoint(int pointIndex, int deviceIndex, OpcPointLink& link, Chain& chain) const;
    void LinkPoint(int pointIndex, const Chain& chain, OpcPointLink& link);
    void Prune();
    int HalfCycle() const;

    PointRuntime& Runtime(const OpcPointLink& link) const { return tables_.pointRuntime[link.pointNo]; }
    bool CallbacksFlow(std::uint32_t now) const;
    PointStatusWord LinkStatus(const OpcPointLink& link, bool flowing) const;
    void PairLinks();
    void ServeSharedPoint(OpcPointLink& first, bool flowing);

    const TablePointers& tables_;
    OpcLocks locks_;
    OpcClient client_;
    std::vector<OpcPointLink> links_;
    OpcLinkCounts counts_;
    std::int32_t transactionCounter_ = 0;
    std::uint32_t outputTurns_ = 0;  // of those that queued writes
};

}  // namespace velmora
