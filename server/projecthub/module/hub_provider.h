// A provider of the project server: the standard one with the server's traces and error log, the right that a change
// demands, and the update rule of its table.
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

    // A packet for a project is refused when that is read-only, or when the user lacks the right.
    void Guard(std::int32_t right, UpdateRule rule = nullptr);
    // The same for reading and executing, where that changes the project: a procedure that hands out numbers.
    void GuardUse(const std::function<void()>& check);

    ApplyResult ApplyUpdates(const ChangePacket& changes) override;

private:
    void TraceRecord(const DeltaRow& row) const;
    UpdateErrorResponse UpdateFailed(const DeltaRow& row, const std::exception& error) const;

    TVelConnectionIB& connection_;
    std::string name_;
    UpdateRule rule_ = nullptr;
};

}  // namespace velmora
