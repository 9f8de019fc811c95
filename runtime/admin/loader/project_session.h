// One load's conversation with a project database: runs a query and hands its rows over by the loader's own columns,
// whatever order and widths the server has. Whatever ends the load on this server throws ConfError.
#pragma once

#include <functional>
#include <optional>

#include "runtime/admin/loader/queries.h"
#include "runtime/admin/protocol/client.h"

namespace velmora {

// All errors of a load go to the journal, and the first also into its reply.
class LoadErrors {
public:
    void Record(std::string_view text);
    const std::string& First() const { return first_; }

private:
    std::string first_;
};

// The columns of a received row in the order of the field map. It is good until the next row arrives.
class ConfRow {
public:
    using Column = std::optional<ByteView>;  // nothing when the server did not deliver it

    explicit ConfRow(std::vector<Column> columns) : columns_{std::move(columns)} {}

    const Column& operator[](std::size_t field) const { return columns_[field]; }
    int Number(std::size_t field) const;  // of 16 or 32 bits; 0 when absent
    std::string_view Text(std::size_t field) const;

private:
    std::vector<Column> columns_;
};

class ProjectSession {
public:
    static constexpr int kNoTable = -1;
    using RowHandler = std::function<void(const ConfRow&)>;
    using BlobAllocator = std::function<std::span<std::byte>(int size)>;
    using BlobProgress = std::function<void(std::size_t offset, std::size_t size)>;

    struct Request {
        const ConfQuery& query;
        int table = kNoTable;
        ConfQueryValues values{};  // the session adds the node's ID
    };

    ProjectSession(ConfChannel& channel, const ConfQueryTexts& texts, int nodeId)
        : client_{channel}, texts_{texts}, nodeId_{nodeId} {}

    // Begins a step of the load, in the trace and in the journal.
    static void Step(std::string_view state, int level, std::string_view text);

    void Open(std::string_view projectGuid);
    void Close();

    // Returns the number of rows.
    int ReadRows(const Request& request, ConfFieldMap fields, const RowHandler& handle = {});

    // Streams the blob of one column into what `allocate` gives, which is not asked for an empty blob.
    void ReadBlob(const Request& request, std::string_view column, const BlobAllocator& allocate,
                  const BlobProgress& progress);

private:
    ConfReplyHead Send(ConfCommand command, const Request& request);
    void SkipBlobBytes(std::size_t count);

    ConfClient client_;
    const ConfQueryTexts& texts_;
    int nodeId_;
};

}  // namespace velmora
