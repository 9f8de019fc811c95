// The server side of a synchronisation task: gives each peer's connection the next packet of this node's records.
// What other nodes have sent is never passed on. Safe for any thread.
#pragma once

#include <mutex>
#include <vector>

#include "runtime/link/queues/queue_reader.h"

namespace velmora {

class OwnRecords {
public:
    OwnRecords(const TablePointers& tables, const RecordKind& kind);

    void OpenQueue();
    void Configure();

    // For the task's thread, which alone changes them.
    std::span<const int> Numbers() const { return numbers_; }

    // The work of a GetPacketProc.
    int Fetch(std::string_view client, double& packetNo, bool allData, std::byte** packet);

private:
    int ReadPresentState(std::string_view client, double& packetNo);
    int ReadNext(std::string_view client, double& packetNo);
    bool KeepOwn(std::string_view client, double packetNo);

    const TablePointers& tables_;
    const RecordKind& kind_;
    std::mutex mutex_;
    QueueReader queue_;
    std::vector<int> numbers_;
    std::vector<bool> served_;  // by number
    Bytes outgoing_;
};

}  // namespace velmora
