#include <gmock/gmock.h>
#include <sys/socket.h>

#include <atomic>
#include <thread>

#include "platform/remote/connection.h"
#include "platform/remote/interface.h"
#include "platform/remote/server.h"
#include "tests/support/wait_until.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::ThrowsMessage;

constexpr char kProbeClass[] = "{00000000-0000-0000-0000-000000000001}";

class IProbe : public virtual RemoteObject {
public:
    static const InterfaceInfo& Interface();

    virtual Variant Echo(const Variant& value) = 0;
    virtual std::u16string EchoText(const std::u16string& text) = 0;
    virtual void Swap(std::string& text, Out<std::optional<std::vector<double>>> numbers) = 0;
    virtual void Fail(int how) = 0;
    virtual std::shared_ptr<IProbe> Child() = 0;
    virtual bool IsSelf(const std::shared_ptr<IProbe>& other) = 0;
    virtual void TellBack(const std::shared_ptr<IProbe>& listener, int count) = 0;
    virtual void Hear(int number) = 0;
    virtual void Hang() = 0;
    virtual void DisconnectSelf() = 0;
    virtual std::int64_t DeadlineLeft() = 0;  // ms; -1 for a call without one
};

using Methods =
    MethodList<Method<1, &IProbe::Echo>, Method<2, &IProbe::Swap>, Method<3, &IProbe::Fail>, Method<4, &IProbe::Child>,
               Method<5, &IProbe::IsSelf>, Method<6, &IProbe::TellBack>, Method<7, &IProbe::Hear, CallStyle::Notice>,
               Method<8, &IProbe::Hang, CallStyle::Long>, Method<9, &IProbe::EchoText>,
               Method<10, &IProbe::DisconnectSelf>, Method<11, &IProbe::DeadlineLeft>>;

class ProbeProxy final : public Proxy<IProbe, Methods> {
    Variant Echo(const Variant& value) override { return Call<&IProbe::Echo>(value); }
    std::u16string EchoText(const std::u16string& text) override { return Call<&IProbe::EchoText>(text); }
    void Swap(std::string& text, Out<std::optional<std::vector<double>>> numbers) override {
        Call<&IProbe::Swap>(text, numbers);
    }
    void Fail(int how) override { Call<&IProbe::Fail>(how); }
    std::shared_ptr<IProbe> Child() override { return Call<&IProbe::Child>(); }
    bool IsSelf(const std::shared_ptr<IProbe>& other) override { return Call<&IProbe::IsSelf>(other); }
    void TellBack(const std::shared_ptr<IProbe>& listener, int count) override {
        Call<&IProbe::TellBack>(listener, count);
    }
    void Hear(int number) override { Call<&IProbe::Hear>(number); }
    void Hang() override { Call<&IProbe::Hang>(); }
    void DisconnectSelf() override { Call<&IProbe::DisconnectSelf>(); }
    std::int64_t DeadlineLeft() override { return Call<&IProbe::DeadlineLeft>(); }
};

const InterfaceInfo& IProbe::Interface() {
    return ProbeProxy::Describe<ProbeProxy>("{probe}");
}

struct World {
    std::atomic<int> probes = 0;
    LocalEvent hanging;
    LocalEvent released;
};

class Probe final : public IProbe {
public:
    explicit Probe(World& world) : world_(world) { ++world_.probes; }
    ~Probe() override { --world_.probes; }

    Variant Echo(const Variant& value) override { return value; }
    std::u16string EchoText(const std::u16string& text) override { return text + u"\u0436"; }
    void Swap(std::string& text, Out<std::optional<std::vector<double>>> numbers) override {
        text += numbers->has_value() ? " leaked" : " back";
        numbers = std::vector{0.5, -2.0};
    }
    void Fail(int how) override {
        if (how == 0) throw std::runtime_error("plain");
        if (how == 1) throw EDatabaseNotFound("no file", 42);
        throw ESocketConnectionError("the server's own link");
    }
    std::shared_ptr<IProbe> Child() override { return std::make_shared<Probe>(world_); }
    bool IsSelf(const std::shared_ptr<IProbe>& other) override { return other.get() == this; }
    void TellBack(const std::shared_ptr<IProbe>& listener, int count) override {
        for (int number = 0; number < count; ++number) listener->Hear(number);
    }
    void Hear(int number) override { heard.push_back(number); }
    void Hang() override {
        world_.hanging.Set();
        WaitAny({world_.released.Fd()}, kPatience);
    }

    void DisconnectSelf() override { Disconnect(*this); }
    std::int64_t DeadlineLeft() override {
        const auto deadline = ServedCallDeadline();
        if (!deadline) return -1;
        return std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now())
            .count();
    }

    std::vector<int> heard;

private:
    World& world_;
};

class Calls : public testing::Test {
protected:
    ~Calls() override {
        world.released.Set();
        stopServer.Set();
    }

    void Connect(RemoteOptions options = {}) {
        server.RegisterClass<IProbe>(kProbeClass, [this] { return std::make_shared<Probe>(world); });
        int ends[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends), 0);
        serving = std::jthread{&RemoteServer::Serve, &server, StreamSocket{Descriptor{ends[0]}}, stopServer.Fd()};
        options.callbacks = callbacks;
        connection = {StreamSocket{Descriptor{ends[1]}}, std::move(options)};
        probe = connection.Create<IProbe>(kProbeClass);
    }

    [[nodiscard]] bool RunCallbacksUntil(const std::function<bool()>& done) {
        return WaitUntil([&] {
            callbacks->RunPending();
            return done();
        });
    }

    World world;
    LocalEvent stopServer;
    RemoteServer server;
    std::jthread serving;
    std::shared_ptr<CallbackQueue> callbacks = std::make_shared<CallbackQueue>();
    RemoteConnection connection;
    std::shared_ptr<IProbe> probe;
};

TEST_F(Calls, ValuesTravelInTheirDirections) {
    Connect();
    const Variant everything = VarArray{{},
                                        Variant::Null(),
                                        std::int16_t{-2},
                                        3,
                                        4.5F,
                                        5.25,
                                        VarCurrency{6},
                                        VarDate{7.5},
                                        std::string("a\0b", 3),
                                        VarError{-10},
                                        true,
                                        std::int8_t{-16},
                                        std::uint8_t{17},
                                        std::uint16_t{18},
                                        19U,
                                        std::int64_t{-20},
                                        std::uint64_t{21},
                                        VarInt{-22},
                                        VarUInt{23},
                                        VarBytes(3 << 20, std::byte{0xFF}),
                                        VarArray{1, "nested"}};
    EXPECT_TRUE(probe->Echo(everything) == everything);
    EXPECT_EQ(probe->EchoText(std::u16string(u"\0\u0416", 2)), std::u16string(u"\0\u0416\u0436", 3));

    std::string text = "there and";
    std::optional<std::vector<double>> numbers = std::vector{9.0};
    probe->Swap(text, numbers);
    EXPECT_EQ(text, "there and back");
    EXPECT_EQ(numbers, (std::vector{0.5, -2.0}));
}

TEST_F(Calls, ErrorsKeepTheirKindAndTheConnection) {
    Connect();
    EXPECT_THAT([&] { probe->Fail(0); }, ThrowsMessage<ERemoteError>("plain"));
    EXPECT_THAT([&] { probe->Fail(1); },
                testing::Throws<EDatabaseNotFound>(testing::Property(&ERemoteError::Code, 42)));
    EXPECT_THROW(probe->Fail(2), ERemoteError);
    EXPECT_THAT([&] { connection.Create<IProbe>("{X}"); }, ThrowsMessage<ERemoteError>("Object not available: {X}"));
    EXPECT_TRUE(connection.IsConnected());
}

// The gate sees the member and its arguments before the member runs; what it refuses never runs, and the connection
// goes on.
TEST_F(Calls, TheGateDecidesBeforeTheMemberRuns) {
    std::atomic<int> asked = 0;
    server.SetCallGate([&](RemoteObject&, const InterfaceInfo& interface, MemberId member, WireReader arguments) {
        if (&interface == &IProbe::Interface() && member == 2) ++asked;
        if (member == 2 && arguments.Get<std::string>() == "refused") throw ERemoteError("not for you");
    });
    Connect();
    std::string text = "refused";
    std::optional<std::vector<double>> numbers;
    EXPECT_THAT([&] { probe->Swap(text, numbers); }, ThrowsMessage<ERemoteError>("not for you"));
    EXPECT_EQ(text, "refused");
    text = "there and";
    probe->Swap(text, numbers);
    EXPECT_EQ(text, "there and back");
    EXPECT_EQ(asked, 2);
    EXPECT_THAT(IProbe::Interface().members(), testing::ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11));
}

TEST_F(Calls, ObjectsLiveAsLongAsTheirProxiesOrTheirConnection) {
    Connect();
    auto child = probe->Child();
    EXPECT_TRUE(probe->IsSelf(probe));
    EXPECT_FALSE(probe->IsSelf(child));
    EXPECT_EQ(world.probes, 2);
    child.reset();
    EXPECT_FALSE(probe->IsSelf(nullptr));
    EXPECT_EQ(world.probes, 1);

    connection.Close();
    EXPECT_TRUE(WaitUntil([&] { return world.probes == 0; }));
    EXPECT_THROW(probe->Child(), ESocketConnectionError);
}

TEST_F(Calls, DisconnectedObjectRefusesLaterCallsAndIsReleased) {
    Connect();
    auto child = probe->Child();
    ASSERT_EQ(world.probes, 2);
    child->DisconnectSelf();
    EXPECT_THAT([&] { child->Child(); },
                testing::Throws<ERemoteError>(testing::Property(&ERemoteError::Code, kRemoteDisconnected)));
    EXPECT_TRUE(WaitUntil([&] { return world.probes == 1; }));
    EXPECT_TRUE(probe->IsSelf(probe));
}

TEST_F(Calls, CallbacksWaitForTheLoopAndKeepTheirOrder) {
    Connect();
    constexpr int kCount = 20000;
    const auto listener = std::make_shared<Probe>(world);
    probe->TellBack(listener, kCount);
    EXPECT_TRUE(listener->heard.empty());

    ASSERT_TRUE(RunCallbacksUntil([&] { return listener.use_count() == 1; }));
    EXPECT_EQ(std::ssize(listener->heard), kCount);
    EXPECT_TRUE(std::ranges::is_sorted(listener->heard));
}

TEST_F(Calls, CallPastItsDeadlineEndsTheConnection) {
    bool lost = false;
    Connect({.longCallTimeout = 50ms, .onLost = [&] { lost = true; }});
    EXPECT_THAT([&] { probe->Hang(); }, ThrowsMessage<ESocketConnectionError>("Connection timed out"));
    EXPECT_FALSE(connection.IsConnected());
    EXPECT_TRUE(RunCallbacksUntil([&] { return lost; }));
}

TEST_F(Calls, ACallCarriesItsDeadlineToTheServerWhenAskedTo) {
    Connect({.carriedDeadline = 4s});
    const std::int64_t left = probe->DeadlineLeft();
    EXPECT_GT(left, 0);
    EXPECT_LE(left, 4000);
    EXPECT_EQ(probe->Echo(Variant{7}), Variant{7}) << "the call itself travels as ever";
}

TEST_F(Calls, ACallCarriesNoDeadlineUnlessAsked) {
    Connect();
    EXPECT_EQ(probe->DeadlineLeft(), -1);
}

TEST_F(Calls, CloseFromAnotherThreadEndsAWaitingCall) {
    Connect();
    const std::jthread closer{[&] {
        WaitAny({world.hanging.Fd()}, kPatience);
        connection.Close();
    }};
    EXPECT_THAT([&] { probe->Hang(); }, ThrowsMessage<ESocketConnectionError>("Connection closed"));
}

}  // namespace
}  // namespace velmora
