// Clients of the sample server, through its local socket and through the real service.
#include <csignal>
#include <future>
#include <random>

#include "platform/data/client_data_set.h"
#include "platform/remote/wire/packet.h"
#include "server/projecthubsvc/tests/hub_fixture.h"
#include "tests/support/child_process.h"

namespace velmora {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

class CountingCallback final : public IVelServerCallback {
public:
    void OnMessage(std::int32_t, std::int32_t, std::int32_t, std::int32_t, const std::string&) override { ++count; }

    int count = 0;
};

bool TryLock(IVelAppServer& server) {
    std::string name;
    std::string guid;
    try {
        server.OpenDatabase(DB_TYPE_PROJECT, "", "", "", 0, name, guid);
        return true;
    } catch (const ERemoteError&) {
        return false;
    }
}

bool Lists(IVelAppServer& server, std::string_view name) {
    return server.GetClientList().find(name) != std::string::npos;
}

long PeakMemoryKiB(int pid) {
    constexpr std::string_view kLabel = "VmHWM:";
    const std::string status = ReadWholeFile("/proc/" + std::to_string(pid) + "/status").value();
    return std::stol(status.substr(status.find(kLabel) + kLabel.size()));
}

class Clients : public HubHome, public testing::WithParamInterface<Route> {
protected:
    void SetUp() override {
        ASSERT_TRUE(WaitUntil([] { return Listens(kServiceEndpoint); }));
    }
    void TearDown() override { EXPECT_EQ(service.Stop(), 0); }

    // A client in a process of its own, named "victim", that holds the lock and a callback. Fork before any thread.
    static ChildProcess StartVictim() {
        return ChildProcess::Fork([] {
            const HubClient client{GetParam(), {.callbacks = std::make_shared<CallbackQueue>()}};
            TryLock(*client.server);
            client.server->RegisterCallback(1, std::make_shared<CountingCallback>());
            client.server->SetClientName("victim");
            return static_cast<int>(Pause({}));
        });
    }

    static StreamSocket ConnectRaw() {
        StreamSocket socket;
        if (GetParam() == Route::Local) return Activate(kAppServerClassId, {kPatience});
        EXPECT_EQ(socket.Connect(kServiceEndpoint, {kPatience}), IoStatus::Ok);
        return socket;
    }

    static bool IsClosedByPeer(const StreamSocket& socket) {
        Bytes ignored(4096);
        IoResult read;
        while (read.Ok()) read = socket.ReadSome(ignored, {kPatience});
        return read.status != IoStatus::Timeout;
    }

    ChildProcess service{{"projecthubsvc"}};
};

TEST_P(Clients, TableLargerThanAPacketIsEditedAppliedAndSeenByAnother) {
    const HubClient writer{GetParam()};
    const HubClient reader{GetParam()};
    std::string blob(3 * kMaxPacketSize, '\0');
    std::ranges::generate(blob, std::minstd_rand{});
    TClientDataSet points;
    points.ProviderName = "POINTS";
    points.RemoteServer = [&] { return writer.server; };
    points.Open();
    points.Append();
    points.FieldByName("ID").SetValue(1);
    points.FieldByName("DATA").SetValue(blob);
    EXPECT_THAT([&] { points.ApplyUpdates(); }, ThrowsMessage<EDBClient>("Duplicate key"));
    points.Edit();
    points.FieldByName("ID").SetValue(2);
    points.ApplyUpdates();

    const DataPacket seen = reader.server->AS_GetRecords("points", {});
    ASSERT_EQ(seen.rows.size(), 2U);
    EXPECT_TRUE(seen.Value(1, "DATA") == Variant{blob});
}

TEST_P(Clients, ThoseThatComeTogetherShareOneServer) {
    const auto serverId = [] { return HubClient{GetParam()}.server->GetLocation(); };
    auto first = std::async(std::launch::async, serverId);
    auto second = std::async(std::launch::async, serverId);
    EXPECT_EQ(first.get(), second.get());
}

TEST_P(Clients, KilledClientLosesItsObjectsAndLocks) {
    const ChildProcess victim = StartVictim();
    const HubClient other{GetParam()};
    ASSERT_TRUE(WaitUntil([&] { return Lists(*other.server, "victim"); }));
    EXPECT_FALSE(TryLock(*other.server));
    victim.Kill();
    EXPECT_TRUE(WaitUntil([&] { return TryLock(*other.server); }));
    EXPECT_FALSE(Lists(*other.server, "victim"));
}

TEST_P(Clients, KilledServerEndsAWaitingCallAndIsStartedAgain) {
    const HubClient client{GetParam()};
    const Process server = client.ServerProcess();
    server.Signal(SIGSTOP);
    auto call = std::async(std::launch::async, [&] {
        for (;;) client.server->GetState();
    });
    server.Kill();
    EXPECT_THROW(call.get(), ESocketConnectionError);
    ASSERT_TRUE(server.WaitForEnd(kPatience));
    EXPECT_NE(HubClient{GetParam()}.ServerProcess().Id(), server.Id());
}

TEST_P(Clients, ClientThatStopsReadingStallsNobodyAndIsDropped) {
    const ChildProcess victim = StartVictim();
    const auto callbacks = std::make_shared<CallbackQueue>();
    const HubClient other{GetParam(), {.callbacks = callbacks}};
    const auto heard = std::make_shared<CountingCallback>();
    other.server->RegisterCallback(1, heard);
    ASSERT_TRUE(WaitUntil([&] { return Lists(*other.server, "victim"); }));
    victim.Signal(SIGSTOP);

    int sent = 0;
    EXPECT_TRUE(WaitUntil([&] {
        other.server->Broadcast(0, CM_TABLE_CHANGE, 0, 0, std::string(kMaxPacketSize / 2, 'x'));
        ++sent;
        callbacks->RunPending();
        return TryLock(*other.server);
    }));
    EXPECT_EQ(heard->count, sent);
}

TEST_P(Clients, BadPacketsCloseOnlyTheirConnectionAndCostNoMemory) {
    const HubClient bystander{GetParam()};
    const auto packet = [](std::uint32_t signature, std::int32_t size, std::size_t present) {
        Bytes bytes;
        ByteWriter{bytes}.U32Le(signature).I32Le(size).Zeros(present);
        return bytes;
    };
    Bytes noise(100000);
    std::ranges::generate(noise, [random = std::minstd_rand{}]() mutable { return static_cast<std::byte>(random()); });
    const Bytes refused[] = {packet(0xDC00, 0, 0), packet(0xDA02, -1, 0), packet(0xDA02, 0x7FFFFFFF, 64),
                             packet(0xDA02, 3, 3), packet(0xDB00, 0, 0),  noise};
    const long serverMemory = PeakMemoryKiB(bystander.ServerProcess().Id());
    for (const Bytes& bytes : refused) {
        const StreamSocket socket = ConnectRaw();
        socket.WriteAll(bytes, {kPatience});
        EXPECT_TRUE(IsClosedByPeer(socket)) << &bytes - refused;
    }
    const StreamSocket truncated = ConnectRaw();
    truncated.WriteAll(packet(0xDA02, kMaxPacketSize, 10), {kPatience});
    truncated.ShutdownWriting();
    EXPECT_TRUE(IsClosedByPeer(truncated));

    constexpr long kAllowedGrowthKiB = 64 << 10;
    EXPECT_LT(PeakMemoryKiB(bystander.ServerProcess().Id()), serverMemory + kAllowedGrowthKiB);
}

TEST_P(Clients, ClassWithoutLeaveForSocketsIsLocalOnly) {
    HubClient client{GetParam()};
    WriteClassFile(/*sockets=*/false);
    const auto create = [&] { client.connection.Create<IVelAppServer>(kAppServerProgId); };
    if (GetParam() == Route::Local) {
        EXPECT_NO_THROW(create());
    } else {
        EXPECT_THAT(create, ThrowsMessage<ERemoteError>(std::string{"Object not available: "} + kAppServerClassId));
    }
    EXPECT_EQ(client.server->GetState(), VEL_SERVER_RUNNING);
}

TEST_P(Clients, ServerThatCannotStartIsNamedInTheError) {
    WriteClassFile(/*sockets=*/true, "no_such_program");
    EXPECT_THAT([] { HubClient{GetParam()}; }, ThrowsMessage<ESocketConnectionError>(HasSubstr("no_such_program")));
}

INSTANTIATE_TEST_SUITE_P(Routes, Clients, testing::Values(Route::Local, Route::Tcp),
                         [](const auto& route) { return route.param == Route::Local ? "Local" : "Tcp"; });

}  // namespace
}  // namespace velmora
