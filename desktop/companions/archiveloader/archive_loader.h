// The task that loads a node's archive data files into its current archive, through the project server of the same
// computer. It loads a kind of file when a writer says that one is complete, and every kind once it has an archive
// after its start; it has no work in the cycle.
#pragma once

#include <optional>

#include "desktop/companions/archiveloader/loading/data_file_loader.h"
#include "runtime/tasks/frame/task_frame.h"

namespace velmora {

class ArchiveLoader : public Task {
public:
    explicit ArchiveLoader(const TaskFrame& frame);

    void Configure(const Reload& reload) override;
    void OnUserEvent(TaskEvt event) override;
    void Woken() override;
    void Dump() override;

private:
    void Load(const ArchiveRecord& archive, const DataFileKind& kind);

    const TablePointers& tables_;
    TVelArchiveDataModule server_;
    DataFileLoader files_;
    std::optional<ArchiveRecord> current_;
    double lastLoadTime_ = 0;     // UTC
    bool leftFromBefore_ = true;  // files may wait that no writer of this run will announce
};

}  // namespace velmora
