// The I/O task whose devices are other nodes, of any project: it reads their points from the data port and writes them
// with commands. Packets arrive on the driver's threads; one lock guards nodes and links, and is never held for a send.
#pragma once

#include <functional>
#include <mutex>

#include "runtime/link/queues/history_writer.h"
#include "runtime/link/velda4io/peer_node_line.h"
#include "runtime/tasks/frame/task_frame.h"

namespace velmora {

class PeerIo : public Task {
public:
    explicit PeerIo(const TaskFrame& frame);
    ~PeerIo() override;

    bool Registered() override;
    void Configure(const Reload& reload) override;
    void Work(int entry) override;
    void Dump() override;

private:
    void Rebuild();
    PeerAddress Resolve(DeviceChain& chain);
    void BindInputs();

    static int OnPacket(int line, int client, ByteView packet, void* task);
    static void OnStarted(int line, bool sameRun, void* task);
    static void OnVouched(int line, double vouchedAt, void* task);
    bool Receive(std::string_view nodeName, ByteView packet);
    // Under the lock, with the node of the line, if it is known.
    void WithNodeOf(int line, const std::function<void(PeerNodeLine&)>& action);
    static void JudgeLag(PeerNodeLine& node);

    void ReadInputs();
    void WriteOutputs();
    std::vector<PeerPointItem*> TakeOutputsToSend();
    void DumpNode(const PeerNodeLine& node) const;

    const TaskFrame& frame_;
    const ChainMatcher chains_;
    HistoryWriter history_;
    std::mutex mutex_;
    LinePairs<PeerNodeLine> nodes_{"node", "already opened"};
    LinkTable<PeerAddress> links_;
};

}  // namespace velmora
