// The providers of one connection, through which a client reads and changes its database.
// Every call comes from the client's thread, with the database open and the connection's transaction running.
#pragma once

#include <map>
#include "platform/data/provider/remote_data_module.h"
#include "platform/firebird/connection.h"

#include "server/projecthub/module/hub_provider.h"
#include "server/projecthub/module/rules/device_families.h"
#include "server/projecthub/module/rules/number_register.h"

namespace velmora {

struct HistoryKind;

class TVelConnection : public TRemoteDataModule {
public:
    // Must not touch the database: a module is also made only to list the names of its providers.
    explicit TVelConnection(TVelConnectionIB& connection);

    // Kept for as long as the database stays open; a PacketRules brings it up to date.
    NumberRegister& Numbers(const ObjectTable& table);
    DeviceFamilies& Devices() { return devices_; }

private:
    HubProvider& Add(std::string_view name, std::string sql, ProviderOptions options, bool exported = true);
    HubProvider& Add(std::string_view name, std::shared_ptr<QuerySource> source, ProviderOptions options,
                     bool exported = true);

    void AddConfiguration();
    void AddCatalogue();
    void AddSystemTables();
    void AddSqlCommand();
    void AddApplying();
    void AddNewIdentifiers();
    void AddArchive();
    void AddHistory(std::string_view name, const HistoryKind& kind);
    bool MaySeeSecrets() const;
    void RefuseClientsSql(std::string_view sql) const;

    TVelConnectionIB& connection_;
    SqlTransaction readOnly_;  // of SQL_COMMAND, whose text comes from anybody
    std::map<std::string_view, NumberRegister> numbers_;
    DeviceFamilies devices_;
};

}  // namespace velmora
