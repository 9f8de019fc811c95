// What a project database would hold after applying a test's rows: every row with its change number, the deletions
// and the applies so far. It keeps them as a conf segment in private memory, and answers the loader's queries.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/records/conf_frame.h"
#include "runtime/admin/dbsave/format.h"
#include "tests/support/node/node_config.h"

namespace velmora {

// An empty conf segment that no other process sees.
class PrivateConfSegment {
public:
    explicit PrivateConfSegment(const ConfLimits& limits);
    PrivateConfSegment(const PrivateConfSegment&) = delete;
    PrivateConfSegment& operator=(const PrivateConfSegment&) = delete;

    const TablePointers& Tables() const { return tables_; }

private:
    Bytes memory_;
    TablePointers tables_;
};

class AppliedProject {
public:
    static constexpr int kSpareRows = 32;
    static constexpr int kSpareBlobBytes = 256 * 1024;

    // The limits are those of these rows, with some to spare.
    explicit AppliedProject(const NodeConfig& config);

    // Throws when the rows exceed the limits.
    void Apply(const NodeConfig& config);

    // As after restoring an older backup: no earlier apply is known any more.
    void ForgetHistory();

    const std::string& Guid() const { return guid_; }
    int NodeId() const { return nodeId_; }
    const TablePointers& Tables() const { return segment_.Tables(); }

    // Throws when it cannot be written.
    void WriteCopy(const std::filesystem::path& folder) const;

    // The whole reply to a request; `sql` is empty unless it is a query. From any thread.
    Bytes Answer(ConfCommand command, std::string_view sql) const;

private:
    void ApplyTable(const NodeConfig& config, const ConfTableView& table);
    Bytes AnswerQuery(std::string_view sql) const;

    std::string guid_;
    int nodeId_;
    PrivateConfSegment segment_;
    std::vector<std::string> applyGuids_;
    int lastIdno_ = 0;
    mutable std::mutex mutex_;
};

}  // namespace velmora
