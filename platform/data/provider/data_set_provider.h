// The standard provider: it reads through a row source, checks a change packet against the source's own columns and
// writes it row by row in one transaction, with events in which the server's rules can change or refuse each row.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "platform/data/provider/provider.h"

namespace velmora {

// The query and table behind a provider. Records have one cell for each of Fields(), in that order.
class IRowSource {
public:
    virtual ~IRowSource() = default;

    virtual std::vector<FieldDef> Fields() = 0;
    virtual Params Parameters() = 0;
    virtual DataPacket Read(const RecordRequest& request) = 0;
    virtual Params Execute(const RecordRequest& request) = 0;
    // The row that has the key values of `row`; a column that cannot be read by itself is unassigned.
    virtual std::optional<Record> ReadRow(const Record& row) = 0;
    // Writes the assigned new values; false when no row has the key of the old values.
    virtual bool WriteRow(const RowChange& change) = 0;
    // An apply is over: drop what was prepared for it.
    virtual void EndWriting() noexcept {}

    virtual bool InTransaction() = 0;
    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
};

struct ProviderOptions {
    bool incFieldProps = false;     // send the read-only marks of the fields
    bool propagateChanges = false;  // send back what the events changed in a row
    bool readOnly = false;
    bool disableInserts = false;
    bool disableDeletes = false;
    bool allowCommandText = false;
};

enum class UpdateErrorResponse { Abort, Ignore };

// Each call runs in the source's open transaction, whose holder must roll it back after a failed apply,
// or else in a transaction of its own.
class TDataSetProvider : public IProvider {
public:
    explicit TDataSetProvider(std::shared_ptr<IRowSource> source, ProviderOptions options = {})
        : source_(std::move(source)), options_(options) {}

    // An exception of BeforeApplyUpdates reaches the caller; one of a row's events is that row's update error.
    std::function<void()> BeforeApplyUpdates;
    // The row has the source's columns, whatever the client sent. Setting `applied` keeps it from being written.
    std::function<void(DeltaRow& row, bool& applied)> BeforeUpdateRecord;
    std::function<void(DeltaRow& row)> AfterUpdateRecord;
    std::function<UpdateErrorResponse(const DeltaRow& row, const std::exception& error)> OnUpdateError;
    std::function<void(RecordRequest& request)> BeforeGetRecords;
    std::function<void(DataPacket& packet)> OnGetData;
    std::function<void()> BeforeRowRequest;
    std::function<void(RecordRequest& request)> BeforeExecute;
    std::function<Variant(const Variant& data)> OnDataRequest;

    DataPacket GetRecords(const RecordRequest& request) override;
    ApplyResult ApplyUpdates(const ChangePacket& changes) override;
    DataPacket RowRequest(const DataPacket& row) override;
    Params Execute(const RecordRequest& request) override;
    Params GetParams() override;
    Variant DataRequest(const Variant& data) override;

private:
    Permissions Allowed() const;
    void CheckCommandText(const RecordRequest& request) const;
    void CheckAllowed(UpdateKind kind) const;
    // The error that ends the apply, if any.
    std::optional<UpdateError> ApplyRow(const std::vector<FieldDef>& fields, RowChange& change);

    std::shared_ptr<IRowSource> source_;
    ProviderOptions options_;
};

}  // namespace velmora
