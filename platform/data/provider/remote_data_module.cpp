#include "platform/data/provider/remote_data_module.h"

#include "platform/data/errors.h"
#include "platform/os/cp1251.h"

namespace velmora {

void TRemoteDataModule::RegisterProvider(std::string name, std::shared_ptr<IProvider> provider, bool exported) {
    const auto lock = Lock();
    providers_.push_back({.name = std::move(name), .provider = std::move(provider), .exported = exported});
}

std::shared_ptr<IProvider> TRemoteDataModule::Provider(std::string_view name) const {
    const auto lock = Lock();
    return Find(name, false).provider;
}

const TRemoteDataModule::Entry& TRemoteDataModule::Find(std::string_view name, bool exportedOnly) const {
    for (const Entry& entry : providers_) {
        if (EqualsNoCase(entry.name, name) && (entry.exported || !exportedOnly)) return entry;
    }
    throw EDataSetError("Provider not exported: " + std::string{name});
}

std::vector<std::string> TRemoteDataModule::AS_GetProviderNames() {
    const auto lock = Lock();
    std::vector<std::string> names;
    for (const Entry& entry : providers_) {
        if (entry.exported) names.push_back(entry.name);
    }
    return names;
}

ApplyResult TRemoteDataModule::AS_ApplyUpdates(const std::string& providerName, const ChangePacket& changes) {
    const auto lock = Lock();
    return Exported(providerName).ApplyUpdates(changes);
}

DataPacket TRemoteDataModule::AS_GetRecords(const std::string& providerName, const RecordRequest& request) {
    const auto lock = Lock();
    return Exported(providerName).GetRecords(request);
}

Variant TRemoteDataModule::AS_DataRequest(const std::string& providerName, const Variant& data) {
    const auto lock = Lock();
    return Exported(providerName).DataRequest(data);
}

Params TRemoteDataModule::AS_GetParams(const std::string& providerName) {
    const auto lock = Lock();
    return Exported(providerName).GetParams();
}

DataPacket TRemoteDataModule::AS_RowRequest(const std::string& providerName, const DataPacket& row) {
    const auto lock = Lock();
    return Exported(providerName).RowRequest(row);
}

Params TRemoteDataModule::AS_Execute(const std::string& providerName, const RecordRequest& request) {
    const auto lock = Lock();
    return Exported(providerName).Execute(request);
}

}  // namespace velmora
