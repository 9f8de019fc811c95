// A provider of the project server: the standard one with the server's traces and error log, and the update rule of
// its table. Who may change or use it is the dispatch's to decide, before the call reaches the provider.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/data/sql/query_source.h"

namespace velmora {

class ChangedRecord;
class PacketRules;
class TVelConnectionIB;

// Runs before a record is written. It may change the record, and refuses it, and so the whole packet, by throwing.
using UpdateRule = void (*)(PacketRules& packet, ChangedRecord& record);

class HubProvider : public TDataSetProvider {
public:
    HubProvider(TVelConnectionIB& connection, std::string name, std::shared_ptr<QuerySource> source,
                ProviderOptions options);

    void SetRule(UpdateRule rule) { rule_ = rule; }

    ApplyResult ApplyUpdates(const ChangePacket& changes) override;

private:
    void TraceRecord(const DeltaRow& row) const;
    UpdateErrorResponse UpdateFailed(const DeltaRow& row, const std::exception& error) const;

    TVelConnectionIB& connection_;
    std::string name_;
    UpdateRule rule_ = nullptr;
};

}  // namespace velmora
