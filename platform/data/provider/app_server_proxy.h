// IAppServer on the wire: the codecs of packets, and the method list and proxy that every interface derived from it
// starts with. Only the source files that describe such interfaces need this.
#pragma once

#include "platform/data/provider/provider.h"
#include "platform/remote/interface.h"

namespace velmora {

template <>
struct Codec<Record> {
    static void Write(WireWriter& out, const Record& record);
    static Record Read(WireReader& in);
};

template <>
struct Codec<FieldType> : EnumCodec<FieldType::Blob> {};

template <>
struct Codec<UpdateKind> : EnumCodec<UpdateKind::Delete> {};

template <>
struct Codec<FieldDef> : StructCodec<FieldDef, &FieldDef::name, &FieldDef::type, &FieldDef::size, &FieldDef::required,
                                     &FieldDef::readOnly, &FieldDef::key, &FieldDef::inUpdate> {};

template <>
struct Codec<Permissions> : StructCodec<Permissions, &Permissions::edit, &Permissions::insert, &Permissions::remove> {};

template <>
struct Codec<DataPacket> {
    static void Write(WireWriter& out, const DataPacket& packet);
    static DataPacket Read(WireReader& in);
};

template <>
struct Codec<RowChange> : StructCodec<RowChange, &RowChange::kind, &RowChange::oldValues, &RowChange::newValues> {};

template <>
struct Codec<ChangePacket> : StructCodec<ChangePacket, &ChangePacket::fields, &ChangePacket::rows> {};

template <>
struct Codec<UpdateError> : StructCodec<UpdateError, &UpdateError::row, &UpdateError::code, &UpdateError::message> {};

template <>
struct Codec<ApplyResult> : StructCodec<ApplyResult, &ApplyResult::error, &ApplyResult::serverChanges> {};

template <>
struct Codec<Param> : StructCodec<Param, &Param::name, &Param::value> {};

template <>
struct Codec<Params> {
    static void Write(WireWriter& out, const Params& params) { out.Put(params.Items()); }
    static Params Read(WireReader& in) { return Params{in.Get<std::vector<Param>>()}; }
};

template <>
struct Codec<RecordRequest>
    : StructCodec<RecordRequest, &RecordRequest::commandText, &RecordRequest::params, &RecordRequest::maxRows> {};

// clang-format off
using ProviderMethods = MethodList<
    Method<7, &IAppServer::AS_ApplyUpdates, CallStyle::Long>,
    Method<8, &IAppServer::AS_GetRecords, CallStyle::Long>,
    Method<9, &IAppServer::AS_DataRequest>,
    Method<10, &IAppServer::AS_GetProviderNames>,
    Method<11, &IAppServer::AS_GetParams>,
    Method<12, &IAppServer::AS_RowRequest>,
    Method<13, &IAppServer::AS_Execute, CallStyle::Long>>;
// clang-format on

template <class I, class OwnMethods>
class AppServerProxy : public Proxy<I, MethodList<ProviderMethods, OwnMethods>> {
public:
    ApplyResult AS_ApplyUpdates(const std::string& providerName, const ChangePacket& changes) override {
        return this->template Call<&IAppServer::AS_ApplyUpdates>(providerName, changes);
    }
    DataPacket AS_GetRecords(const std::string& providerName, const RecordRequest& request) override {
        return this->template Call<&IAppServer::AS_GetRecords>(providerName, request);
    }
    Variant AS_DataRequest(const std::string& providerName, const Variant& data) override {
        return this->template Call<&IAppServer::AS_DataRequest>(providerName, data);
    }
    std::vector<std::string> AS_GetProviderNames() override {
        return this->template Call<&IAppServer::AS_GetProviderNames>();
    }
    Params AS_GetParams(const std::string& providerName) override {
        return this->template Call<&IAppServer::AS_GetParams>(providerName);
    }
    DataPacket AS_RowRequest(const std::string& providerName, const DataPacket& row) override {
        return this->template Call<&IAppServer::AS_RowRequest>(providerName, row);
    }
    Params AS_Execute(const std::string& providerName, const RecordRequest& request) override {
        return this->template Call<&IAppServer::AS_Execute>(providerName, request);
    }
};

}  // namespace velmora
