// A provider hands out the rows of one query and takes changes back. IAppServer offers several of them by name,
// in this process or as a remote object.
#pragma once

#include <string>
#include <vector>

#include "platform/data/packets.h"
#include "platform/remote/remote_object.h"

namespace velmora {

class IProvider {
public:
    virtual ~IProvider() = default;

    virtual DataPacket GetRecords(const RecordRequest& request) = 0;
    virtual ApplyResult ApplyUpdates(const ChangePacket& changes) = 0;
    // The present values of the row that has the key of the packet's only row; no rows when it is gone.
    virtual DataPacket RowRequest(const DataPacket& row) = 0;
    // Runs the statement without fetching rows and returns its output values.
    virtual Params Execute(const RecordRequest& request) = 0;
    virtual Params GetParams() = 0;
    virtual Variant DataRequest(const Variant& data) = 0;
};

class IAppServer : public virtual RemoteObject {
public:
    virtual ApplyResult AS_ApplyUpdates(const std::string& providerName, const ChangePacket& changes) = 0;
    virtual DataPacket AS_GetRecords(const std::string& providerName, const RecordRequest& request) = 0;
    virtual Variant AS_DataRequest(const std::string& providerName, const Variant& data) = 0;
    virtual std::vector<std::string> AS_GetProviderNames() = 0;
    virtual Params AS_GetParams(const std::string& providerName) = 0;
    virtual DataPacket AS_RowRequest(const std::string& providerName, const DataPacket& row) = 0;
    virtual Params AS_Execute(const std::string& providerName, const RecordRequest& request) = 0;
};

}  // namespace velmora
