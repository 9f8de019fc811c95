// What a server can answer to a request for rows, and what a data set then does with the rows it was given.
#include "platform/data/client_data_set.h"
#include "platform/data/provider/app_server_proxy.h"
#include "server/interfaces/database.h"

namespace velmora {
namespace {

// Answers every call with the same bytes.
class CannedPeer final : public Peer {
public:
    explicit CannedPeer(ByteView answer) : answer_(answer) {}

    void Invoke(Bytes, CallStyle, const std::function<void(WireReader&)>& readResult) override {
        WireReader in{answer_, *this};
        readResult(in);
        in.Finish();
    }
    void Release(ObjectId) override {}
    void WriteReference(WireWriter&, const std::shared_ptr<RemoteObject>&, const InterfaceInfo&) override {}
    std::shared_ptr<RemoteObject> ReadReference(WireReader&, const InterfaceInfo&) override { return nullptr; }

private:
    ByteView answer_;
};

void Exercise(TClientDataSet& rows) {
    rows.Open();
    for (TField* field : rows.Fields()) {
        rows.SetIndexFieldNames(field->FieldName());
        rows.Last();
        const Variant value = field->Value();
        rows.Locate(field->FieldName(), value);
        rows.First();
        rows.Edit();
        field->SetValue(value);
        rows.Post();
        rows.Delete();
    }
    rows.CancelUpdates();
}

}  // namespace
}  // namespace velmora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    const std::shared_ptr<ProxyBase> proxy = IVelDatabase::Interface().makeProxy();
    proxy->Bind(std::make_shared<CannedPeer>(std::as_bytes(std::span{data, size})), 1);
    TClientDataSet rows;
    rows.RemoteServer = [&] { return std::dynamic_pointer_cast<IAppServer>(proxy); };
    try {
        Exercise(rows);
    } catch (const Exception&) {
        // A refusal is a sound outcome.
    }
    return 0;
}
