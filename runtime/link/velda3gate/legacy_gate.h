// The data server for clients of the previous generation: serves points under their old numbers and as raw values,
// and makes commands of what the clients send. Both happen on the drivers' threads, under the frame's two locks.
#pragma once

#include <map>
#include <vector>

#include "runtime/io/frame/server_frame.h"
#include "runtime/link/drivers/line_options.h"
#include "runtime/link/lines/line_pairs.h"
#include "runtime/link/protocol/legacy_packets.h"
#include "runtime/link/queues/queue_reader.h"
#include "runtime/link/queues/writer_watch.h"

namespace velmora {

struct LegacyLine;

struct LegacyAddress {
    LegacyLine* line = nullptr;
    int number = 0;  // by which clients know the point
    double lastValue = 0;
    PointStatusWord lastStatus = {};
};

using LegacyPointItem = AddressedLink<LegacyAddress>;

struct LegacyLine : LinePair<NodeServerLineOptions, NodeServerLineOptions> {
    LegacyLine();

    bool up = false;
    std::multimap<int, LegacyPointItem*> served;     // by point number
    std::multimap<int, LegacyPointItem*> commanded;  // by the clients' number
    std::vector<int> servedPoints;
};

class LegacyGate : public ServerFrame {
public:
    explicit LegacyGate(const TaskFrame& frame);
    ~LegacyGate() override;

    void Configure(const Reload& reload) override;
    void Work(int entry) override;
    void Woken() override;
    void Dump() override;

private:
    void Rebuild() override;
    void Reconcile() override;
    LegacyAddress Resolve(DeviceChain& chain);
    void IndexLinks();
    void JournalCounts() const;

    // In client_requests.cpp.
    static int OnFetch(int line, int client, double* packetNo, std::byte** packet, bool allData, void* gate);
    static double OnFind(int line, int client, double utc, void* gate);
    static int OnCommand(int line, int client, ByteView packet, void* gate);
    int Fetch(int lineHandle, std::string_view client, double& packetNo, bool allData, std::byte** packet);
    int Read(const LegacyLine& line, std::string_view client, double& packetNo, bool allData);
    double Find(std::string_view client, double utc);
    bool Execute(int lineHandle, std::string_view client, const LegacyControlPacket& command);
    // Each journals the command and makes it, to be sent once the lock is let go.
    static DirectCommand SetTime(std::string_view client, LegacyTime time);
    static DirectCommand SetStatus(LegacyPointItem& link, std::string_view client, const LegacyControlPacket& command);
    static DirectCommand SetValue(LegacyPointItem& link, std::string_view client, const LegacyControlPacket& command);

    const ChainMatcher chains_;
    QueueReader queue_;
    LinePairs<LegacyLine> lines_{"line", "is already opened"};
    LinkTable<LegacyAddress> links_;
    bool reconciled_ = false;  // in the current configuration pass
    RenewalWatch renewal_;
};

}  // namespace velmora
