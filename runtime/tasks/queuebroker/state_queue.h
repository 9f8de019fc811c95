// The writing end of the POINTS or the EVENTS queue. It keeps the queue's image, the state that readers were last
// sent, in step with the packets: both change under one lock, and from the same copy of each record.
#pragma once

#include <cstdint>
#include <vector>

#include "core/queues/link_queues.h"
#include "runtime/tasks/queuebroker/packet_buffer.h"

namespace velmora {

// `Record` is PointRuntime or EventRuntime.
template <class Record>
class StateQueue {
public:
    // The queue must be open. Allocates all that a cycle needs.
    StateQueue(const TablePointers& tables, LinkQueue& queue, PacketBuffer& buffer);

    const Record& Queued(int number) const { return image_[number]; }

    // Takes in what a new configuration changed in the tables.
    void ReadTables();

    // The packet of a cycle: Begin, any number of Add, Publish.
    void Begin(double cycleTime);
    void Add(int number, const Record& record);
    void Publish();

    // Adds a record that only the packet carries, under the number 0.
    void AddTransient(const Record& record) { buffer_.Add(0, record); }

    // Writes the records of a HISTORY packet into the run-time table, and passes the packet on.
    void Relay(std::span<std::byte> packet, double cycleTime);

private:
    struct Change {
        int number;
        Record record;
    };

    template <class ImageUpdate>
    bool Put(std::span<std::byte> packet, ImageUpdate updateImage);

    const TablePointers& tables_;
    LinkQueue& queue_;
    PacketBuffer& buffer_;
    std::span<Record> live_;
    std::span<const Record> image_;
    std::vector<Change> changes_;
    std::vector<std::int32_t> owners_;  // NODE_NO of every point, as the last configuration gave it
};

using PointsQueue = StateQueue<PointRuntime>;
using EventsQueue = StateQueue<EventRuntime>;

}  // namespace velmora
