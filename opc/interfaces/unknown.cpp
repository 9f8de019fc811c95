#include <algorithm>
#include <array>

#include "opc/interfaces/callbacks.h"
#include "opc/interfaces/enumerators.h"
#include "opc/interfaces/group.h"
#include "opc/interfaces/server.h"
#include "opc/interfaces/unknown_proxy.h"
#include "platform/base/strings.h"

namespace velmora {
namespace {

struct KnownInterface {
    std::string_view iid;
    const InterfaceInfo& (*describe)();
    bool (*isOf)(const RemoteObject& object);
};

template <class I>
constexpr KnownInterface Entry() {
    return {I::kIid, &I::Interface,
            [](const RemoteObject& object) { return dynamic_cast<const I*>(&object) != nullptr; }};
}

// Every interface that a reference may travel as.
const auto kKnownInterfaces = std::to_array<KnownInterface>({
    Entry<IUnknown>(),
    Entry<IOPCServer>(),
    Entry<IOPCCommon>(),
    Entry<IOPCBrowseServerAddressSpace>(),
    Entry<IOPCItemProperties>(),
    Entry<IOPCBrowse>(),
    Entry<IOPCItemIO>(),
    Entry<IOPCGroupStateMgt>(),
    Entry<IOPCGroupStateMgt2>(),
    Entry<IOPCItemMgt>(),
    Entry<IOPCItemDeadbandMgt>(),
    Entry<IOPCSyncIO>(),
    Entry<IOPCSyncIO2>(),
    Entry<IOPCAsyncIO>(),
    Entry<IOPCAsyncIO2>(),
    Entry<IOPCAsyncIO3>(),
    Entry<IOPCDataCallback>(),
    Entry<IOPCShutdown>(),
    Entry<IAdviseSink>(),
    Entry<IEnumString>(),
    Entry<IEnumUnknown>(),
    Entry<IEnumOPCItemAttributes>(),
    Entry<IConnectionPoint>(),
    Entry<IEnumConnectionPoints>(),
    Entry<IConnectionPointContainer>(),
    Entry<IDataObject>(),
});

const KnownInterface* FindInterface(std::string_view iid) {
    const auto found = std::ranges::find_if(kKnownInterfaces,
                                            [&](const KnownInterface& known) { return EqualsNoCase(known.iid, iid); });
    return found == kKnownInterfaces.end() ? nullptr : &*found;
}

class UnknownProxyOnly final : public UnknownProxy<IUnknown, UnknownMethods> {};

}  // namespace

const InterfaceInfo& IUnknown::Interface() {
    return UnknownProxyOnly::Describe<UnknownProxyOnly>(kIid);
}

HRESULT QueryOwnInterface(const std::shared_ptr<RemoteObject>& self, std::string_view riid, UnknownPtr& result) {
    result = {};
    const KnownInterface* known = FindInterface(riid);
    if (known == nullptr || !self || !known->isOf(*self)) return E_NOINTERFACE;
    result = {.iid = std::string{known->iid}, .object = self};
    return S_OK;
}

void Codec<UnknownPtr>::Write(WireWriter& out, const UnknownPtr& reference) {
    const KnownInterface* known = reference.object ? FindInterface(reference.iid) : nullptr;
    if (reference.object && (known == nullptr || !known->isOf(*reference.object))) {
        throw ERemoteError("The object has no interface " + reference.iid, E_NOINTERFACE);
    }
    out.Put(known ? std::string{known->iid} : std::string{});
    if (known) out.References().WriteReference(out, reference.object, known->describe());
}

UnknownPtr Codec<UnknownPtr>::Read(WireReader& in) {
    const auto iid = in.Get<std::string>();
    if (iid.empty() || !in.Ok()) return {};
    const KnownInterface* known = FindInterface(iid);
    if (known == nullptr) {
        in.Fail();
        return {};
    }
    std::shared_ptr<RemoteObject> object = in.References().ReadReference(in, known->describe());
    if (!object) return {};
    return {.iid = std::string{known->iid}, .object = std::move(object)};
}

}  // namespace velmora
