#include "server/projecthub/module/hub_provider.h"

#include "platform/base/scope_exit.h"
#include "platform/base/system_info.h"
#include "platform/data/errors.h"
#include "server/projecthub/connection/connection.h"
#include "server/projecthub/module/record_description.h"
#include "server/projecthub/module/rules/packet_rules.h"

namespace velmora {
namespace {

std::string_view OperationName(UpdateKind kind) {
    if (kind == UpdateKind::Modify) return "UpdateRecord";
    return kind == UpdateKind::Insert ? "InsertRecord" : "DeleteRecord";
}

}  // namespace

HubProvider::HubProvider(TVelConnectionIB& connection, std::string name, std::shared_ptr<QuerySource> source,
                         ProviderOptions options)
    : TDataSetProvider(std::move(source), options), connection_(connection), name_(std::move(name)) {
    OnGetData = [this](const DataPacket& packet) {
        connection_.Trace("%s.GetData( [out]RecordCount=%d )", name_, packet.rows.size());
    };
    BeforeRowRequest = [this] { connection_.Trace("%s.RowRequest()", name_); };
    OnUpdateError = [this](const DeltaRow& row, const std::exception& error) { return UpdateFailed(row, error); };
}

ApplyResult HubProvider::ApplyUpdates(const ChangePacket& changes) {
    PacketRules packet{connection_};
    BeforeUpdateRecord = [&](DeltaRow& row, bool& applied) {
        TraceRecord(row);
        if (!rule_) return;
        ChangedRecord record{row};
        if (!record.IsInsert()) packet.RestartSearches();
        rule_(packet, record);
        applied = record.applied;
    };
    const ScopeExit unhook{[this] { BeforeUpdateRecord = nullptr; }};
    return TDataSetProvider::ApplyUpdates(changes);
}

void HubProvider::TraceRecord(const DeltaRow& row) const {
    if (!DebugMode()) return;
    connection_.Trace("%s.%s( %s )", name_, OperationName(row.Kind()), DescribeDelta(row, /*prefixed=*/true));
}

UpdateErrorResponse HubProvider::UpdateFailed(const DeltaRow& row, const std::exception& error) const {
    const std::string_view message = error.what();
    if (row.Kind() == UpdateKind::Delete && message == kRecordNotFoundText) return UpdateErrorResponse::Ignore;
    const auto* databaseError = dynamic_cast<const EIBError*>(&error);
    if (DebugMode()) {
        connection_.Trace("Exception %s on update %s. Error code %d. %s", ExceptionClassName(error), name_,
                          databaseError ? databaseError->SqlCode() : 0, message);
    } else if (!dynamic_cast<const ENoLogException*>(&error)) {
        ServerLogFmt("<%d> %s", connection_.Session().clientId, message);
    }
    return UpdateErrorResponse::Abort;
}

}  // namespace velmora
