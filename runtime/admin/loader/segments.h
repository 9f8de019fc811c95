// The conf and work segments and the shared retention image of a node, which the loader creates and keeps alive.
// Only the loader writes the conf segment, and the administrator reads it only after the reply to a LOAD.
#pragma once

#include "core/retention/dboper.h"
#include "runtime/admin/dbsave/conf_tables.h"

namespace velmora {

class LoaderSegments {
public:
    explicit LoaderSegments(RootEntry& root) : root_{root} {}

    bool IsAttached() const { return conf_.tables.header != nullptr; }
    const TablePointers& Conf() const { return conf_.tables; }
    const DboperHandle& RetentionImage() const { return retention_; }

    // Those of a loader that ran before this one. Like Create, it leaves nothing attached when it fails.
    bool Open();
    bool Create(const ConfLimits& limits);
    void Close();

    // Tells the administrator what to switch in: the records that differ from the work segment's, or every slot.
    void ListChanges(bool everySlot) const;

private:
    struct Segment {
        bool Bind();

        IpcShmRecord section;
        TablePointers tables;
    };

    bool OpenAll();
    bool CreateAll(const ConfLimits& limits);
    bool CreateSegment(std::string_view title, std::string_view object, const SegmentHeader& header, Segment& segment);
    bool InitBlobAreas(const ConfLimits& limits) const;
    std::string ObjectName(std::string_view object) const { return VelGetObjectName(root_.admId, object); }

    RootEntry& root_;
    Segment conf_;
    Segment work_;
    DboperHandle retention_;
};

}  // namespace velmora
