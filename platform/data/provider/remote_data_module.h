// The IAppServer half of a server object: a list of named providers, with every call made under one lock.
// `class TAppServer : public IVelAppServer, public TRemoteDataModule` needs no AS_ methods of its own.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/provider/provider.h"

namespace velmora {

class TRemoteDataModule : public virtual IAppServer {
public:
    // A provider that is not exported is neither listed nor reached through IAppServer.
    void RegisterProvider(std::string name, std::shared_ptr<IProvider> provider, bool exported = true);
    // Any provider, exported or not. Names are caseless; an unknown one throws EDataSetError.
    std::shared_ptr<IProvider> Provider(std::string_view name) const;
    // Keeps provider calls of other threads out; a thread may take it more than once.
    std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock{mutex_}; }

    ApplyResult AS_ApplyUpdates(const std::string& providerName, const ChangePacket& changes) override;
    DataPacket AS_GetRecords(const std::string& providerName, const RecordRequest& request) override;
    Variant AS_DataRequest(const std::string& providerName, const Variant& data) override;
    std::vector<std::string> AS_GetProviderNames() override;
    Params AS_GetParams(const std::string& providerName) override;
    DataPacket AS_RowRequest(const std::string& providerName, const DataPacket& row) override;
    Params AS_Execute(const std::string& providerName, const RecordRequest& request) override;

private:
    struct Entry {
        std::string name;
        std::shared_ptr<IProvider> provider;
        bool exported;
    };

    const Entry& Find(std::string_view name, bool exportedOnly) const;
    IProvider& Exported(std::string_view name) const { return *Find(name, true).provider; }

    mutable std::recursive_mutex mutex_;
    std::vector<Entry> providers_;
};

}  // namespace velmora
