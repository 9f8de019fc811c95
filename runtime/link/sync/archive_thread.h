// The thread that takes the node's own packets from their queue to the archive, so that no disk delays the cycle.
// It reads through a queue handle of its own, and begins with all that the queue still holds, or, started again in
// the same run of the node, after the last packet that it archived.
#pragma once

#include <thread>

#include "platform/os/wait.h"
#include "runtime/link/archive/archive_writer.h"
#include "runtime/link/drivers/line_options.h"
#include "runtime/link/queues/queue_reader.h"

namespace velmora {

class ArchiveThread {
public:
    // Throws std::system_error when there is no descriptor or thread to be had.
    ArchiveThread(std::string_view taskName, const TablePointers& tables, const RecordKind& kind,
                  ArchiveWriter& archive, ResumeMarks& marks);
    ~ArchiveThread();

    void Wake() const { wake_.Set(); }

private:
    void Run();
    void Drain();

    const std::string name_;
    const int runStart_;
    ArchiveWriter& archive_;
    ResumeMarks& marks_;
    QueueReader queue_;
    double lastPacketNo_ = kNoPacket;
    LocalEvent stop_;
    LocalEvent wake_;
    std::thread thread_;
};

}  // namespace velmora
