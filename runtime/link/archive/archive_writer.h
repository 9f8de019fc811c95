// Turns link packets into archive data files: chooses and checks the records, and ends each file in its time.
// Safe for any thread. Files that are open at the end are closed, and wait for the loader's next batch.
#pragma once

#include <memory>

#include "core/records/link_packet.h"
#include "platform/os/bytes.h"
#include "runtime/link/archive/archive_file.h"

namespace velmora {

class ArchiveWriter {
public:
    virtual ~ArchiveWriter() = default;

    virtual void SetLimits(const ArchiveLimits& limits) = 0;

    // A packet of this node's, which has node 0 in its header. The last one of a file gives its closing record.
    virtual void WriteOwn(ByteView packet) = 0;
    virtual void WritePeers(ByteView packet) = 0;

    virtual void Close(CloseReason reason) = 0;
    virtual void Dump() const = 0;
};

// The first writes POINT and CURRENT files, the second EVENT files.
std::unique_ptr<ArchiveWriter> MakePointArchive(const TablePointers& tables);
std::unique_ptr<ArchiveWriter> MakeEventArchive(const TablePointers& tables);

}  // namespace velmora
