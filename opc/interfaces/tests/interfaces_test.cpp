#include <gmock/gmock.h>
#include <sys/socket.h>

#include <thread>

#include "opc/interfaces/callbacks.h"
#include "opc/interfaces/enumerators.h"
#include "opc/interfaces/group.h"
#include "opc/interfaces/server.h"
#include "platform/remote/connection.h"
#include "platform/remote/server.h"
#include "tests/support/wait_until.h"

namespace velmora {
namespace {

constexpr char kServerClass[] = "{00000000-0000-0000-0000-0000000000DA}";

// A server that has a status and a shutdown sink, and no locale.
class FakeServer final : public IOPCServer, public IConnectionPoint, public std::enable_shared_from_this<FakeServer> {
public:
    HRESULT QueryInterface(const std::string& riid, Out<UnknownPtr> object) override {
        return QueryOwnInterface(shared_from_this(), riid, *object);
    }
    HRESULT AddGroup(const std::u16string&, bool, std::uint32_t rate, std::uint32_t, const std::optional<std::int32_t>&,
                     const std::optional<float>& deadband, std::uint32_t, Out<std::uint32_t> handle,
                     Out<std::uint32_t> revised, const std::string& riid, Out<UnknownPtr> group) override {
        handle = deadband ? 2U : 1U;
        revised = std::max(rate, 100U);
        return QueryOwnInterface(shared_from_this(), riid, *group);
    }
    HRESULT GetErrorString(HRESULT, std::uint32_t, Out<std::u16string> text) override {
        text = u"\u043e\u0448\u0438\u0431\u043a\u0430";
        return S_OK;
    }
    HRESULT GetGroupByName(const std::u16string&, const std::string&, Out<UnknownPtr>) override { return E_INVALIDARG; }
    HRESULT GetStatus(Out<OPCSERVERSTATUS> status) override {
        status = OPCSERVERSTATUS{.ftStartTime = 7, .dwServerState = 1, .dwGroupCount = 3, .szVendorInfo = u"Vendor"};
        return S_OK;
    }
    HRESULT RemoveGroup(std::uint32_t, bool) override { return OPC_S_INUSE; }
    HRESULT CreateGroupEnumerator(std::int32_t, const std::string&, Out<UnknownPtr>) override { return E_NOTIMPL; }

    HRESULT GetConnectionInterface(Out<std::string> iid) override {
        iid = std::string{IOPCShutdown::kIid};
        return S_OK;
    }
    HRESULT GetConnectionPointContainer(Out<std::shared_ptr<IConnectionPointContainer>>) override { return E_NOTIMPL; }
    HRESULT Advise(const UnknownPtr& sink, Out<std::uint32_t> cookie) override {
        const auto shutdown = sink.As<IOPCShutdown>();
        if (!shutdown) return CONNECT_E_CANNOTCONNECT;
        cookie = 5;
        shutdown->ShutdownRequest(u"bye");
        return S_OK;
    }
    HRESULT Unadvise(std::uint32_t) override { return S_OK; }
    HRESULT EnumConnections(Out<std::vector<CONNECTDATA>>) override { return E_NOTIMPL; }
};

class Sink final : public IOPCShutdown, public std::enable_shared_from_this<Sink> {
public:
    HRESULT QueryInterface(const std::string& riid, Out<UnknownPtr> object) override {
        return QueryOwnInterface(shared_from_this(), riid, *object);
    }
    HRESULT ShutdownRequest(const std::u16string& reason) override {
        reasons.push_back(reason);
        return S_OK;
    }
    std::vector<std::u16string> reasons;
};

class Interfaces : public testing::Test {
protected:
    Interfaces() {
        server.RegisterClass<IOPCServer>(kServerClass, [] { return std::make_shared<FakeServer>(); });
        int ends[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends), 0);
        serving = std::jthread{&RemoteServer::Serve, &server, StreamSocket{Descriptor{ends[0]}}, stop.Fd()};
        connection = {StreamSocket{Descriptor{ends[1]}}, {.callbacks = callbacks}};
        opc = connection.Create<IOPCServer>(kServerClass);
    }
    ~Interfaces() override { stop.Set(); }

    LocalEvent stop;
    RemoteServer server;
    std::jthread serving;
    std::shared_ptr<CallbackQueue> callbacks = std::make_shared<CallbackQueue>();
    RemoteConnection connection;
    std::shared_ptr<IOPCServer> opc;
};

TEST_F(Interfaces, RecordsAndOptionalsTravelWhole) {
    OPCSERVERSTATUS status;
    EXPECT_EQ(opc->GetStatus(status), S_OK);
    EXPECT_EQ(status.ftStartTime, 7U);
    EXPECT_EQ(status.dwGroupCount, 3U);
    EXPECT_EQ(status.szVendorInfo, u"Vendor");

    std::u16string text;
    EXPECT_EQ(opc->GetErrorString(E_FAIL, 0x419, text), S_OK);
    EXPECT_EQ(text, u"\u043e\u0448\u0438\u0431\u043a\u0430");
    EXPECT_EQ(opc->RemoveGroup(1, false), OPC_S_INUSE);

    std::uint32_t handle = 0;
    std::uint32_t revised = 0;
    UnknownPtr group;
    EXPECT_EQ(
        opc->AddGroup(u"", true, 50, 0, std::nullopt, 1.5F, 0, handle, revised, std::string{IOPCServer::kIid}, group),
        S_OK);
    EXPECT_EQ(handle, 2U);
    EXPECT_EQ(revised, 100U);
    EXPECT_NE(group.As<IOPCServer>(), nullptr);
}

TEST_F(Interfaces, QueryInterfaceAnswersOnlyWhatTheObjectHas) {
    HRESULT result = S_OK;
    EXPECT_EQ(QueryAs<IOPCCommon>(*opc, &result), nullptr);
    EXPECT_EQ(result, E_NOINTERFACE);
    EXPECT_EQ(QueryAs<IOPCItemMgt>(*opc), nullptr);

    const auto point = QueryAs<IConnectionPoint>(*opc, &result);
    ASSERT_NE(point, nullptr);
    std::string iid;
    EXPECT_EQ(point->GetConnectionInterface(iid), S_OK);
    EXPECT_EQ(iid, IOPCShutdown::kIid);
    // The same object under another interface.
    EXPECT_NE(QueryAs<IOPCServer>(*point), nullptr);
}

TEST_F(Interfaces, SinkTravelsWithItsInterfaceAndHearsNotices) {
    const auto point = QueryAs<IConnectionPoint>(*opc);
    ASSERT_NE(point, nullptr);
    const auto sink = std::make_shared<Sink>();
    std::uint32_t cookie = 0;
    // Lent as IUnknown only, the sink does not count as a shutdown sink.
    EXPECT_EQ(point->Advise(Reference<IUnknown>(sink), cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(point->Advise(Reference<IOPCShutdown>(sink), cookie), S_OK);
    EXPECT_EQ(cookie, 5U);
    EXPECT_TRUE(sink->reasons.empty());  // a notice runs on the client's loop, never inside the call
    EXPECT_TRUE(WaitUntil([&] {
        callbacks->RunPending();
        return !sink->reasons.empty();
    }));
    EXPECT_EQ(sink->reasons.front(), u"bye");
}

}  // namespace
}  // namespace velmora
