#include "platform/data/provider/data_set_provider.h"

#include "platform/base/scope_exit.h"
#include "platform/data/errors.h"

namespace velmora {
namespace {

constexpr std::int32_t kUpdateFailedCode = 1;

// Starts a transaction unless one is open, and rolls its own back unless told to commit.
class TransactionScope {
public:
    explicit TransactionScope(IRowSource& source) : source_(source), owned_(!source.InTransaction()) {
        if (owned_) source_.StartTransaction();
    }
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;

    ~TransactionScope() {
        try {
            if (owned_) source_.Rollback();
        } catch (const std::exception&) {
            // The failure that brought us here is the one to report.
        }
    }

    void Commit() {
        if (owned_) source_.Commit();
        owned_ = false;
    }

private:
    IRowSource& source_;
    bool owned_;
};

// Carries records between the client's columns and the source's, matched by name. Nothing else that the client says
// about a column (its type, whether it is a key) is believed.
class ColumnMap {
public:
    ColumnMap(const std::vector<FieldDef>& client, const std::vector<FieldDef>& source) : source_(source) {
        if (client.size() > source.size()) throw EDataSetError("The packet has more fields than its provider");
        for (const FieldDef& field : source) toClient_.push_back(FindFieldDef(client, field.name));
        for (const FieldDef& field : client) toSource_.push_back(FieldDefIndex(source, field.name));
    }

    Record ToSource(const Record& record) const {
        Record result;
        for (std::size_t i = 0; i < source_.size(); ++i) {
            const Cell cell = toClient_[i] ? record[*toClient_[i]] : Cell{};
            if (cell.HasValue() && cell.kind != CellKindOf(source_[i].type)) {
                AppendValue(result, source_[i], cell.ToVariant());
            } else {
                result.Append(cell);
            }
        }
        return result;
    }

    Record ToClient(const Record& record) const {
        Record result;
        for (const std::size_t column : toSource_) result.Append(record[column]);
        return result;
    }

    // Values that the kind of change does not carry are dropped, so that rules and writer see the same row.
    RowChange ToSource(const RowChange& change) const {
        return {.kind = change.kind,
                .oldValues = change.kind == UpdateKind::Insert ? Record{} : ToSource(change.oldValues),
                .newValues = change.kind == UpdateKind::Delete ? Record{} : ToSource(change.newValues)};
    }

private:
    const std::vector<FieldDef>& source_;
    std::vector<std::optional<std::size_t>> toClient_;
    std::vector<std::size_t> toSource_;
};

}  // namespace

DataPacket TDataSetProvider::GetRecords(const RecordRequest& request) {
    CheckCommandText(request);
    TransactionScope transaction{*source_};
    RecordRequest effective = request;
    if (BeforeGetRecords) BeforeGetRecords(effective);
    DataPacket packet = source_->Read(effective);
    packet.permissions = Allowed();
    for (FieldDef& field : packet.fields) field.readOnly = field.readOnly && options_.incFieldProps;
    if (OnGetData) OnGetData(packet);
    transaction.Commit();
    return packet;
}

ApplyResult TDataSetProvider::ApplyUpdates(const ChangePacket& changes) {
    if (BeforeApplyUpdates) BeforeApplyUpdates();
    TransactionScope transaction{*source_};
    const std::vector<FieldDef> fields = source_->Fields();
    const ColumnMap columns{changes.fields, fields};
    const ScopeExit endWriting{[this] { source_->EndWriting(); }};
    ApplyResult result;
    for (std::size_t row = 0; row < changes.rows.size(); ++row) {
        RowChange change = columns.ToSource(changes.rows[row]);
        const Record sent = change.newValues;
        if (auto error = ApplyRow(fields, change)) {
            error->row = static_cast<std::int32_t>(row);
            return {.error = std::move(error), .serverChanges = {}};
        }
        if (!options_.propagateChanges) continue;
        const bool changed = change.newValues != sent;
        result.serverChanges.push_back(changed ? columns.ToClient(ChangedCells(sent, change.newValues)) : Record{});
    }
    transaction.Commit();
    return result;
}

std::optional<UpdateError> TDataSetProvider::ApplyRow(const std::vector<FieldDef>& fields, RowChange& change) {
    DeltaRow row{fields, change};
    try {
        CheckAllowed(change.kind);
        bool applied = false;
        if (BeforeUpdateRecord) BeforeUpdateRecord(row, applied);
        if (!applied && !source_->WriteRow(change)) throw EDataSetError(kRecordNotFoundText);
        if (AfterUpdateRecord) AfterUpdateRecord(row);
    } catch (const std::exception& error) {
        if (OnUpdateError && OnUpdateError(row, error) == UpdateErrorResponse::Ignore) return std::nullopt;
        return UpdateError{.code = kUpdateFailedCode, .message = error.what()};
    }
    return std::nullopt;
}

DataPacket TDataSetProvider::RowRequest(const DataPacket& row) {
    if (row.rows.size() != 1) throw EDataSetError("A row request must name exactly one row");
    if (BeforeRowRequest) BeforeRowRequest();
    TransactionScope transaction{*source_};
    const std::vector<FieldDef> fields = source_->Fields();
    const ColumnMap columns{row.fields, fields};
    DataPacket answer{.fields = row.fields, .rows = {}, .permissions = Allowed()};
    if (const auto found = source_->ReadRow(columns.ToSource(row.rows.front()))) {
        answer.rows.push_back(columns.ToClient(*found));
    }
    transaction.Commit();
    return answer;
}

Params TDataSetProvider::Execute(const RecordRequest& request) {
    CheckCommandText(request);
    TransactionScope transaction{*source_};
    RecordRequest effective = request;
    if (BeforeExecute) BeforeExecute(effective);
    Params outputs = source_->Execute(effective);
    transaction.Commit();
    return outputs;
}

Params TDataSetProvider::GetParams() {
    const TransactionScope transaction{*source_};
    return source_->Parameters();
}

Variant TDataSetProvider::DataRequest(const Variant& data) {
    return OnDataRequest ? OnDataRequest(data) : Variant{};
}

Permissions TDataSetProvider::Allowed() const {
    return {.edit = !options_.readOnly,
            .insert = !options_.readOnly && !options_.disableInserts,
            .remove = !options_.readOnly && !options_.disableDeletes};
}

void TDataSetProvider::CheckCommandText(const RecordRequest& request) const {
    if (!request.commandText.empty() && !options_.allowCommandText) {
        throw EDataSetError("CommandText changes are not allowed");
    }
}

void TDataSetProvider::CheckAllowed(UpdateKind kind) const {
    const Permissions allowed = Allowed();
    if (!allowed.edit) throw EDataSetError("Cannot apply updates to a read-only provider");
    if (kind == UpdateKind::Insert && !allowed.insert) throw EDataSetError("Inserts are not allowed");
    if (kind == UpdateKind::Delete && !allowed.remove) throw EDataSetError("Deletes are not allowed");
}

}  // namespace velmora
