#include "server/projecthubsvc/tests/programs/sample_hub.h"

#include "platform/data/provider/remote_data_module.h"
#include "platform/data/testing/memory_table.h"
#include "platform/os/process.h"

namespace velmora {
namespace {

using Int = std::int32_t;
using Text = const std::string&;

[[noreturn]] void Refuse() {
    throw ERemoteError("The sample server does not do this");
}

class RefusingAppServer : public IVelAppServer {
    std::string ClientName() override { Refuse(); }
    std::shared_ptr<IVelProjectList> ProjectList() override { Refuse(); }
    std::string GetLogFileName() override { Refuse(); }
    std::string GetVersionStr(Text) override { Refuse(); }
    void UnregisterCallback(Int) override { Refuse(); }
    std::shared_ptr<IVelDatabase> ActiveDatabase() override { Refuse(); }
    void CloseDatabase() override { Refuse(); }
    std::string GetProjectsDir() override { Refuse(); }
    std::string GetDriverList() override { Refuse(); }
    std::string GetDriverFilter(Text) override { Refuse(); }
    std::string GetClientInfo(Int) override { Refuse(); }
    Int GetClientCount(bool) override { Refuse(); }
    std::string GetClientsInfo() override { Refuse(); }
    Int FileCreate(Text) override { Refuse(); }
    Int FileCreateTmp(Text, Out<std::string>) override { Refuse(); }
    Int FileOpen(Text) override { Refuse(); }
    Int FileRead(Int, Out<Bytes>, Int) override { Refuse(); }
    Int FileWrite(Int, const Bytes&, Int) override { Refuse(); }
    void FileClose(Int) override { Refuse(); }
    Int FileSeek(Int, Int, Int) override { Refuse(); }
    bool FileDelete(Text) override { Refuse(); }
    Int FileSize(Int, Out<Int>) override { Refuse(); }
    bool FileExists(Text, Out<Int>, Out<Int>) override { Refuse(); }
    std::string GetCompatibleDriver(Text) override { Refuse(); }
    bool GetCompatibilityTest(Text, Text) override { Refuse(); }
    void TestDatabase(Text, Out<std::string>, Out<std::string>, Out<Int>, Out<std::string>) override { Refuse(); }
};

std::shared_ptr<IProvider> MakePoints() {
    const std::vector<FieldDef> fields{{.name = "ID"}, {.name = "DATA", .type = FieldType::Blob}};
    return std::make_shared<TDataSetProvider>(std::make_shared<MemoryTable>(fields, std::vector{Record::Of({1, "a"})}));
}

}  // namespace

class SampleAppServer final : public RefusingAppServer, public TRemoteDataModule {
public:
    explicit SampleAppServer(SampleHub& hub) : hub_(hub) {
        RegisterProvider("POINTS", hub.points_);
        const std::lock_guard lock{hub_.mutex_};
        id_ = ++hub_.lastClient_;
        hub_.clients_[id_];
    }

    ~SampleAppServer() override {
        const std::lock_guard lock{hub_.mutex_};
        hub_.clients_.erase(id_);
        if (hub_.locker_ == id_) hub_.locker_ = 0;
    }

    Int ClientID() override { return id_; }
    VELSERVERSTATE GetState() override { return VEL_SERVER_RUNNING; }
    // The process ID, by which tests end the server.
    std::string GetLocation() override { return std::to_string(CurrentProcessId()); }
    void Broadcast(Int, Int msg, Int, Int, Text sParam) override { hub_.Notify(id_, msg, sParam); }

    void SetClientName(Text value) override {
        const std::lock_guard lock{hub_.mutex_};
        hub_.clients_[id_].name = value;
    }

    void RegisterCallback(Int, const std::shared_ptr<IVelServerCallback>& callback) override {
        const std::lock_guard lock{hub_.mutex_};
        hub_.clients_[id_].callback = callback;
    }

    void OpenDatabase(Int, Text, Text, Text, Int, std::string&, std::string&) override {
        const std::lock_guard lock{hub_.mutex_};
        if (hub_.locker_ != 0) throw ERemoteError("Locked");
        hub_.locker_ = id_;
    }

    // The names, run together.
    std::string GetClientList() override {
        const std::lock_guard lock{hub_.mutex_};
        std::string names;
        for (const auto& [id, client] : hub_.clients_) names += client.name;
        return names;
    }

private:
    SampleHub& hub_;
    Int id_;
};

SampleHub::SampleHub(std::shared_ptr<IProvider> points) : points_(points ? std::move(points) : MakePoints()) {
    server_.RegisterClass<IVelAppServer>(kAppServerClassId,
                                         [this] { return std::make_shared<SampleAppServer>(*this); });
}

void SampleHub::Notify(std::int32_t sender, std::int32_t msg, const std::string& text) {
    const std::lock_guard lock{mutex_};
    for (const auto& [id, client] : clients_) {
        if (client.callback) client.callback->OnMessage(sender, msg, 0, 0, text);
    }
}

}  // namespace velmora
