#include "runtime/admin/loader/project_session.h"

#include "core/log/log.h"

namespace velmora {
namespace {

constexpr std::size_t kBlobPieceSize = 8192;

// Where a field lies in a received record.
struct Place {
    std::size_t offset;
    std::size_t size;
};

bool IsUsable(const ConfField& wanted, const ConfFieldHead& received, std::string_view source) {
    if (received.type != wanted.type) {
        LogPrintf(kLogWarning,
                  "Database warning. Table %s field %s type mismatch (required %d, found %d), field ignored\n", source,
                  wanted.name, wanted.type, received.type);
        return false;
    }
    if (received.size == wanted.width || wanted.type == ConfFieldType::Blob) return true;
    if (wanted.type == ConfFieldType::Text) {
        LogPrintf(kLogDebug, "Table %s TEXT field %s size mismatch (required %d, found %d)\n", source, wanted.name,
                  wanted.width, received.size);
        return true;
    }
    LogPrintf(kLogWarning, "Database warning. Table %s field %s size mismatch (required %d, found %d), field ignored\n",
              source, wanted.name, wanted.width, received.size);
    return false;
}

std::optional<Place> Locate(const ConfField& wanted, const ConfReplyHead& head, std::string_view source) {
    std::size_t offset = 0;
    for (const ConfFieldHead& received : head.fields) {
        const auto size = static_cast<std::size_t>(received.size);
        if (received.name == wanted.name && IsUsable(wanted, received, source)) return Place{offset, size};
        offset += size;
    }
    if (wanted.required) ThrowConfError("Database error. Missing required field %s for table %s", wanted.name, source);
    LogPrintf(kLogWarning, "Database warning. Missing required field %s for table %s\n", wanted.name, source);
    return std::nullopt;
}

ConfRow BindColumns(ConfFieldMap fields, const ConfReplyHead& head, std::string_view source, ByteView record) {
    std::vector<ConfRow::Column> columns;
    for (const ConfField& field : fields) {
        ConfRow::Column& column = columns.emplace_back();
        if (const std::optional<Place> place = Locate(field, head, source)) {
            column = record.subspan(place->offset, std::min(place->size, static_cast<std::size_t>(field.width)));
        }
    }
    return ConfRow{std::move(columns)};
}

void LogRecordCount(const ConfReplyHead& head, std::string_view source) {
    LogPrintf(kLogDebug, "Received %d records for table %s\n", head.info.recordCount, source);
}

}  // namespace

void LoadErrors::Record(std::string_view text) {
    if (text.empty()) return;
    LogPrintf(kLogError, "%s\n", text);
    if (first_.empty()) first_ = text;
}

int ConfRow::Number(std::size_t field) const {
    ByteReader in{columns_[field].value_or(ByteView{})};
    return in.Remaining() == sizeof(std::int16_t) ? in.I16Le() : in.I32Le();
}

std::string_view ConfRow::Text(std::size_t field) const {
    std::string_view text = AsText(columns_[field].value_or(ByteView{}));
    if (!text.empty()) text.remove_suffix(1);  // the terminator's place, whatever was sent in it
    return text.substr(0, text.find('\0'));
}

void ProjectSession::Step(std::string_view state, int level, std::string_view text) {
    TraceConfStep("QUERY", "QUERY", state);
    LogPrint(level, text);
}

void ProjectSession::Open(std::string_view projectGuid) {
    Step("OPENPROJECT", kLogRuntime, "Opening project database\n");
    client_.OpenProject(projectGuid);
}

void ProjectSession::Close() {
    Step("CLOSEPROJECT", kLogRuntime, "Closing project database\n");
    client_.CloseProject();
    TraceConfStep("QUERY", "QUERY", "COMPLETE");
}

ConfReplyHead ProjectSession::Send(ConfCommand command, const Request& request) {
    ConfQueryValues values = request.values;
    values.nodeId = nodeId_;
    return client_.Query(command, request.table, texts_.Expand(request.query, values), request.query.source);
}

int ProjectSession::ReadRows(const Request& request, ConfFieldMap fields, const RowHandler& handle) {
    const ConfReplyHead head = Send(ConfCommand::Table, request);
    Bytes record(static_cast<std::size_t>(head.info.recordSize));
    const ConfRow row = BindColumns(fields, head, request.query.source, record);
    LogRecordCount(head, request.query.source);
    if (record.empty()) return 0;

    for (int left = head.info.recordCount; left > 0; --left) {
        client_.ReceiveRecord(record);
        if (handle) handle(row);
    }
    return head.info.recordCount;
}

void ProjectSession::ReadBlob(const Request& request, std::string_view column, const BlobAllocator& allocate,
                              const BlobProgress& progress) {
    const ConfReplyHead head = Send(ConfCommand::Record, request);
    const Place place = *Locate(ConfField{column, ConfFieldType::Blob, 0}.Required(), head, request.query.source);
    LogRecordCount(head, request.query.source);
    if (head.info.recordCount == 0) return;

    const std::span<std::byte> blob = place.size > 0 ? allocate(static_cast<int>(place.size)) : std::span<std::byte>{};
    SkipBlobBytes(place.offset);
    for (std::size_t stored = 0; stored < blob.size(); stored += kBlobPieceSize) {
        const std::span<std::byte> piece = blob.subspan(stored, std::min(blob.size() - stored, kBlobPieceSize));
        client_.ReceiveBlobPiece(piece);
        progress(stored, piece.size());
    }
    SkipBlobBytes(static_cast<std::size_t>(head.info.recordSize) - place.offset - place.size);
}

// A redefined query may bring other blob columns along.
void ProjectSession::SkipBlobBytes(std::size_t count) {
    std::array<std::byte, kBlobPieceSize> ignored;
    while (count > 0) {
        const std::span<std::byte> piece = std::span{ignored}.first(std::min(count, ignored.size()));
        client_.ReceiveBlobPiece(piece);
        count -= piece.size();
    }
}

}  // namespace velmora
