#include "platform/data/client_data_set.h"

namespace velmora {
namespace {

class NamedProvider final : public IProvider {
public:
    NamedProvider(std::shared_ptr<IAppServer> server, std::string name)
        : server_(std::move(server)), name_(std::move(name)) {}

    DataPacket GetRecords(const RecordRequest& request) override { return server_->AS_GetRecords(name_, request); }
    ApplyResult ApplyUpdates(const ChangePacket& changes) override { return server_->AS_ApplyUpdates(name_, changes); }
    DataPacket RowRequest(const DataPacket& row) override { return server_->AS_RowRequest(name_, row); }
    Params Execute(const RecordRequest& request) override { return server_->AS_Execute(name_, request); }
    Params GetParams() override { return server_->AS_GetParams(name_); }
    Variant DataRequest(const Variant& data) override { return server_->AS_DataRequest(name_, data); }

private:
    std::shared_ptr<IAppServer> server_;
    std::string name_;
};

}  // namespace

void TClientDataSet::CloneCursor(TClientDataSet& source, bool reset) {
    RemoteServer = source.RemoteServer;
    ProviderName = source.ProviderName;
    Request = source.Request;
    provider_ = source.provider_;
    OpenAsClone(source, reset);
    isClone_ = Active();
}

void TClientDataSet::Execute() {
    const Params outputs = Provider()->Execute(Request);
    for (const Param& output : outputs.Items()) Request.params.Set(output.name, output.value);
}

void TClientDataSet::RefreshRecord() {
    CheckBrowseMode();
    const std::shared_ptr<IProvider> provider = Provider();
    const RowId row = CurrentRow();
    if (Store().PendingChange(row) == UpdateKind::Insert) throw EDataSetError(kRecordNotFoundText);
    DataPacket request{.fields = Store().StoredFields(), .rows = {Record{}}};
    for (Column column = 0; column < request.fields.size(); ++column) {
        const bool needed = request.fields[column].key;
        request.rows.front().Append(needed ? Store().OriginalCell(row, column) : Cell{});
    }
    const DataPacket answer = provider->RowRequest(request);
    if (answer.rows.empty() || !Store().Contains(row)) throw EDataSetError(kRecordNotFoundText);

    Row values{.stored = Overlay(Store().At(row).stored, answer.rows.front()),
               .calculated = Store().At(row).calculated};
    if (HasCalcHandler()) values.calculated = Calculate(row, values);
    Store().Reload(row, std::move(values));
    Settle();
}

void TClientDataSet::ApplyUpdates() {
    CheckBrowseMode();
    Fire(BeforeApplyUpdates);
    // A data set that the handler has closed, by reconnecting, has lost its changes: that must not pass as success.
    if (Store().ChangeCount() > 0) {
        const std::shared_ptr<IProvider> provider = Provider();
        const ApplyResult result = provider->ApplyUpdates(Store().Changes());
        if (result.error) throw EDBClient(result.error->message, result.error->code);
        Store().AcceptChanges(result.serverChanges);
        Settle();
    }
    Fire(AfterApplyUpdates);
}

void TClientDataSet::CancelUpdates() {
    if (!Active()) return;
    Cancel();
    Store().CancelChanges();
    Settle();
}

DataPacket TClientDataSet::FetchData() {
    return Provider()->GetRecords(Request);
}

void TClientDataSet::CloseCursor() {
    isClone_ = false;
    TDataSet::CloseCursor();
}

std::shared_ptr<IProvider> TClientDataSet::Provider() const {
    if (provider_) return provider_;
    std::shared_ptr<IAppServer> server = RemoteServer ? RemoteServer() : nullptr;
    if (!server) throw EDataSetError("Missing data provider or data packet");
    return std::make_shared<NamedProvider>(std::move(server), ProviderName);
}

}  // namespace velmora
