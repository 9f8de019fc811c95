// A group's subscription tick in the test's own process, run by hand: what each tick reports after every change of
// the items that the tick depends on.
#include <gmock/gmock.h>

#include <functional>
#include <thread>

#include "opc/server/group.h"
#include "opc/server/server_context.h"
#include "opc/server/server_object.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "tests/support/node/test_node.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr int kQueueBroker = 2;
constexpr int kControlManager = 57;
constexpr std::uint32_t kRefresh = 77;

// Each value a tick or a refresh sends, as "handle=value" with the error after it when there is one.
class TickSink final : public IOPCDataCallback, public std::enable_shared_from_this<TickSink> {
public:
    HRESULT QueryInterface(const std::string& riid, Out<UnknownPtr> object) override {
        return QueryOwnInterface(shared_from_this(), riid, *object);
    }
    HRESULT OnDataChange(std::uint32_t transaction, std::uint32_t, HRESULT, HRESULT,
                         const std::vector<std::uint32_t>& handles, const std::vector<Variant>& values,
                         const std::vector<std::uint16_t>&, const std::vector<FILETIME>&,
                         const std::vector<HRESULT>& errors) override {
        std::vector<std::string>& into = transaction == kRefresh ? refreshed : sent;
        for (std::size_t index = 0; index < handles.size(); ++index) {
            const Variant& value = values[index];
            std::string text = Format("%u=", handles[index]);
            text += value.GetIf<std::string>() ? "\"" + value.AsString() + "\"" : Format("%g", value.AsDouble());
            if (errors[index] != S_OK) text += Format(" 0x%.8x", errors[index]);
            into.push_back(std::move(text));
        }
        if (whenSent && transaction == 0) whenSent();
        return S_OK;
    }
    HRESULT OnReadComplete(std::uint32_t, std::uint32_t, HRESULT, HRESULT, const std::vector<std::uint32_t>&,
                           const std::vector<Variant>&, const std::vector<std::uint16_t>&, const std::vector<FILETIME>&,
                           const std::vector<HRESULT>&) override {
        return S_OK;
    }
    HRESULT OnWriteComplete(std::uint32_t, std::uint32_t, HRESULT, const std::vector<std::uint32_t>&,
                            const std::vector<HRESULT>&) override {
        return S_OK;
    }
    HRESULT OnCancelComplete(std::uint32_t, std::uint32_t) override { return S_OK; }

    std::vector<std::string> sent;
    std::vector<std::string> refreshed;
    std::function<void()> whenSent;  // what the client does while a tick tells it
};

class GroupTick : public testing::Test {
protected:
    GroupTick() {
        config.AddTask(kControlManager, TaskGroup::Calc);
        config.AddTask(kQueueBroker, TaskGroup::Link);
        for (int number = 1; number <= 4; ++number) config.AddPoint(Format("P%.2d", number)).euMax = 200;
        config.AddPoint("FLAG", TBasicType::Bool);
        node.emplace(config, TestNodeOptions{.adminArguments = {"-TAlpha", "-nNode1"}});
        std::string failure;
        EXPECT_TRUE(ServerContext::Instance().LoadLibrary(failure)) << failure;
        // The runtime of the test before ran under a home of its own, which this one's never replaces in its root
        // segment: it is let go of now, not once it is next found gone.
        if (const auto collect = ServerContext::Instance().Library().collectGarbage) collect();
        server = ServerObject::Create();
    }

    // An active group of a deadband of 1 % over P01 to P04, with the client handles 1 to 4, its timers stopped.
    std::shared_ptr<Group> MakeGroup() {
        std::uint32_t handle = 0;
        std::uint32_t revised = 0;
        UnknownPtr reference;
        EXPECT_EQ(server->AddGroup(u"", true, 100, 1, std::nullopt, 1.0F, 0, handle, revised,
                                   std::string{IOPCItemMgt::kIid}, reference),
                  S_OK);
        auto made = std::dynamic_pointer_cast<Group>(reference.object);
        std::vector<OPCITEMDEF> definitions;
        for (std::uint32_t number = 1; number <= 4; ++number) {
            definitions.push_back(
                {.szItemID = ToUtf16(Format("Alpha - Node1\\P%.2d", number)), .bActive = true, .hClient = number});
        }
        std::vector<OPCITEMRESULT> results;
        std::vector<HRESULT> errors;
        EXPECT_EQ(made->AddItems(definitions, results, errors), S_OK);
        Attach(*made);
        return made;
    }

    void Attach(Group& target) {
        target.StopTimers();
        std::uint32_t cookie = 0;
        EXPECT_EQ(target.Advise(Reference<IOPCDataCallback>(sink), cookie), S_OK);
    }

    // Writes the points and waits until the POINTS queue has them.
    void Write(std::initializer_list<std::pair<const char*, double>> values) {
        for (const auto& [name, value] : values) node->Write(name, value);
        node->WaitCycles(2);
    }

    std::vector<std::string> Tick(Group& target) {
        sink->sent.clear();
        target.UpdateTick();
        return sink->sent;
    }

    NodeConfig config;
    std::optional<TestNode> node;
    std::shared_ptr<ServerObject> server;
    std::shared_ptr<TickSink> sink = std::make_shared<TickSink>();
    std::unique_lock<ApartmentMutex> apartment = Apartment::Enter();
};

// Every change of an item reaches the tick at once: its handle, type, deadband and range, its place in the group and
// what was last sent of it.
TEST_F(GroupTick, EveryChangeOfTheItemsReachesTheNextTick) {
    const auto group = MakeGroup();
    std::vector<HRESULT> errors;
    EXPECT_THAT(Tick(*group), ElementsAre("1=0", "2=0", "3=0", "4=0"));
    EXPECT_THAT(Tick(*group), IsEmpty());

    // 1 of 200 is within the group's 1 %; within 0.25 % of the item's own it is not; cleared, the group's holds again,
    // measured from the value last sent.
    Write({{"P01", 1}});
    EXPECT_THAT(Tick(*group), IsEmpty());
    ASSERT_EQ(group->SetItemDeadband({1}, {0.25F}, errors), S_OK);
    EXPECT_THAT(Tick(*group), ElementsAre("1=1"));
    ASSERT_EQ(group->ClearItemDeadband({1}, errors), S_OK);
    Write({{"P01", 2.5}});
    EXPECT_THAT(Tick(*group), IsEmpty());
    Write({{"P01", 3.5}});
    EXPECT_THAT(Tick(*group), ElementsAre("1=3.5"));

    ASSERT_EQ(group->SetClientHandles({1}, {11}, errors), S_OK);
    Write({{"P01", 10}});
    EXPECT_THAT(Tick(*group), ElementsAre("11=10"));

    // A value that does not fit the requested type is sent clamped and again at the next tick, as nothing was sent.
    ASSERT_EQ(group->SetDatatypes({2}, {VT_BSTR}, errors), S_OK);
    Write({{"P02", 7}});
    EXPECT_THAT(Tick(*group), ElementsAre("2=\"7\""));
    ASSERT_EQ(group->SetDatatypes({2}, {VT_I2}, errors), S_OK);
    Write({{"P02", 40000}});
    EXPECT_THAT(Tick(*group), ElementsAre("2=32767 0x8002000A"));
    EXPECT_THAT(Tick(*group), ElementsAre("2=32767 0x8002000A"));
    ASSERT_EQ(group->SetDatatypes({2}, {VT_EMPTY}, errors), S_OK);
    EXPECT_THAT(Tick(*group), ElementsAre("2=40000"));

    ASSERT_EQ(group->SetActiveState({3}, false, errors), S_OK);
    Write({{"P03", 5}, {"P04", 6}});
    EXPECT_THAT(Tick(*group), ElementsAre("4=6"));
    ASSERT_EQ(group->SetActiveState({3}, true, errors), S_OK);
    EXPECT_THAT(Tick(*group), ElementsAre("3=5"));

    // A removed item's slot goes to the next one added, which is sent whole and keeps nothing of the one before.
    ASSERT_EQ(group->RemoveItems({2}, errors), S_OK);
    Write({{"P02", 8}, {"P04", 9}});
    EXPECT_THAT(Tick(*group), ElementsAre("4=9"));
    std::vector<OPCITEMRESULT> results;
    ASSERT_EQ(group->AddItems({{.szItemID = u"Alpha - Node1\\P04", .bActive = true, .hClient = 44}}, results, errors),
              S_OK);
    ASSERT_EQ(results.at(0).hServer, 2U);
    EXPECT_THAT(Tick(*group), ElementsAre("44=9"));
    ASSERT_EQ(group->SetItemDeadband({2}, {50.0F}, errors), S_OK);
    Write({{"P04", 12}});
    EXPECT_THAT(Tick(*group), ElementsAre("4=12"));

    // A wider range widens the deadband: 1 % of 1000 is 10.
    NodeConfig wider = config;
    wider.Get<PointRecord>(1).euMax = 1000;
    node->Reload(wider);
    group->ResolveItems();
    Write({{"P01", 15}});
    EXPECT_THAT(Tick(*group), IsEmpty());
    Write({{"P01", 25}});
    EXPECT_THAT(Tick(*group), ElementsAre("11=25"));
    // So does the group's: 5 % of 1000 is 50.
    std::uint32_t revised = 0;
    ASSERT_EQ(group->SetState(std::nullopt, revised, std::nullopt, std::nullopt, 5.0F, std::nullopt, std::nullopt),
              S_OK);
    Write({{"P01", 60}});
    EXPECT_THAT(Tick(*group), IsEmpty());
    ASSERT_EQ(group->SetState(std::nullopt, revised, std::nullopt, std::nullopt, 1.0F, std::nullopt, std::nullopt),
              S_OK);
    EXPECT_THAT(Tick(*group), ElementsAre("11=60"));

    // A refresh counts as sent; a clone has sent nothing yet.
    Write({{"P03", 50}});
    std::uint32_t cancel = 0;
    ASSERT_EQ(group->Refresh2(static_cast<std::int32_t>(OPCDATASOURCE::OPC_DS_CACHE), kRefresh, cancel), S_OK);
    group->AsyncTick();
    EXPECT_THAT(sink->refreshed, ElementsAre("11=60", "44=12", "3=50", "4=12"));
    EXPECT_THAT(Tick(*group), IsEmpty());
    UnknownPtr reference;
    ASSERT_EQ(group->CloneGroup(u"Copy", std::string{IOPCGroupStateMgt::kIid}, reference), S_OK);
    const auto clone = std::dynamic_pointer_cast<Group>(reference.object);
    Attach(*clone);
    ASSERT_EQ(clone->SetState(std::nullopt, revised, true, std::nullopt, std::nullopt, std::nullopt, std::nullopt),
              S_OK);
    EXPECT_THAT(Tick(*clone), ElementsAre("11=60", "44=12", "3=50", "4=12"));
    EXPECT_THAT(Tick(*group), IsEmpty());
    // The clone keeps to the deadband of the group it was made from.
    Write({{"P03", 51}});
    EXPECT_THAT(Tick(*clone), IsEmpty());
    Write({{"P03", 53}});
    EXPECT_THAT(Tick(*clone), ElementsAre("3=53"));
}

// What a refresh or a tick leaves to be done later is done to the item it was meant for, or to none: not to another
// that took its slot meanwhile.
TEST_F(GroupTick, WorkLeftForLaterFindsItsOwnItemOrNone) {
    const auto group = MakeGroup();
    Write({{"P01", 1}, {"P02", 2}, {"P03", 3}, {"P04", 4}});
    EXPECT_THAT(Tick(*group), ElementsAre("1=1", "2=2", "3=3", "4=4"));
    std::vector<HRESULT> errors;
    std::vector<OPCITEMRESULT> results;
    const auto add = [&](const char16_t* id, std::uint32_t hClient) {
        ASSERT_EQ(group->AddItems({{.szItemID = id, .bActive = true, .hClient = hClient}}, results, errors), S_OK);
    };

    // A refresh of an item removed before it completes: the item added in its slot has still not been sent.
    std::uint32_t cancel = 0;
    ASSERT_EQ(group->Refresh2(static_cast<std::int32_t>(OPCDATASOURCE::OPC_DS_CACHE), kRefresh, cancel), S_OK);
    ASSERT_EQ(group->RemoveItems({2}, errors), S_OK);
    add(u"Alpha - Node1\\P03", 33);
    ASSERT_EQ(results.at(0).hServer, 2U);
    group->AsyncTick();
    EXPECT_THAT(Tick(*group), ElementsAre("33=3"));

    // An item gone from the plant is dropped after the client is told, unless the client removed it itself and
    // added another in its slot while it was told.
    NodeConfig renamed = config;
    renamed.Get<PointRecord>(4).pointName = "P44";
    node->Reload(renamed);
    group->ResolveItems();
    sink->whenSent = [&] {
        ASSERT_EQ(group->RemoveItems({4}, errors), S_OK);
        add(u"Alpha - Node1\\P01", 41);
        ASSERT_EQ(results.at(0).hServer, 4U);
    };
    EXPECT_THAT(Tick(*group), testing::Contains("4=0 0xC0040007"));
    sink->whenSent = {};
    Write({{"P01", 5}});
    EXPECT_THAT(Tick(*group), ElementsAre("1=5", "41=5"));
}

// An item whose read or conversion failed is sent again once it succeeds, even at the value and status last sent:
// the client was told of the failure since.
TEST_F(GroupTick, AnItemIsSentAgainAfterAFailureWhateverItsValue) {
    const auto group = MakeGroup();
    Write({{"P01", 1}, {"P02", 2}, {"P03", 3}, {"P04", 4}});
    EXPECT_THAT(Tick(*group), ElementsAre("1=1", "2=2", "3=3", "4=4"));

    std::vector<HRESULT> errors;
    ASSERT_EQ(group->SetDatatypes({2}, {VT_I2}, errors), S_OK);
    Write({{"P02", 40000}});
    EXPECT_THAT(Tick(*group), ElementsAre("2=32767 0x8002000A"));
    Write({{"P02", 2}});
    EXPECT_THAT(Tick(*group), ElementsAre("2=2"));

    // The runtime ends, and another starts with the same values.
    node->Kill();
    std::this_thread::sleep_for(std::chrono::milliseconds{150});  // longer than a runtime is taken to run on unasked
    EXPECT_THAT(Tick(*group), ElementsAre("1=0 0xC0048002", "2=0 0xC0048002", "3=0 0xC0048002", "4=0 0xC0048002"));
    node->Start();
    Write({{"P01", 1}, {"P02", 2}, {"P03", 3}, {"P04", 4}});
    EXPECT_THAT(Tick(*group), ElementsAre("1=1", "2=2", "3=3", "4=4"));
}

// An item of a BOOL point, whose EU info is a pair of texts and no range, is added and sent as any other.
TEST_F(GroupTick, AnItemOfABoolPointIsAddedAndSent) {
    const auto group = MakeGroup();
    const std::vector<OPCITEMDEF> flag{{.szItemID = u"Alpha - Node1\\FLAG", .bActive = true, .hClient = 5}};
    std::vector<OPCITEMRESULT> results;
    std::vector<HRESULT> errors;
    ASSERT_EQ(group->AddItems(flag, results, errors), S_OK);
    ASSERT_THAT(errors, ElementsAre(S_OK));
    Write({{"P01", 1}, {"P02", 2}, {"P03", 3}, {"P04", 4}, {"FLAG", 1}});
    EXPECT_THAT(Tick(*group), ElementsAre("1=1", "2=2", "3=3", "4=4", "5=1"));
    Write({{"FLAG", 0}});
    EXPECT_THAT(Tick(*group), ElementsAre("5=0"));
}

// A configuration that gives an item's name to another point sends what is queued for the item to that point.
TEST_F(GroupTick, QueuedWorkGoesToThePointItsItemNamesAfterAConfigurationChange) {
    const auto group = MakeGroup();
    Write({{"P01", 1}, {"P02", 2}, {"P03", 3}, {"P04", 4}});
    EXPECT_THAT(Tick(*group), ElementsAre("1=1", "2=2", "3=3", "4=4"));
    std::uint32_t cancel = 0;
    std::vector<HRESULT> errors;
    ASSERT_EQ(group->Write({2}, {Variant{20.0}}, 5, cancel, errors), S_OK);
    ASSERT_EQ(group->Refresh2(static_cast<std::int32_t>(OPCDATASOURCE::OPC_DS_CACHE), kRefresh, cancel), S_OK);

    NodeConfig swapped = config;
    swapped.Get<PointRecord>(2).pointName = "P03";
    swapped.Get<PointRecord>(3).pointName = "P02";
    node->Reload(swapped);
    group->ResolveItems();
    group->AsyncTick();
    EXPECT_THAT(sink->refreshed, ElementsAre("1=1", "2=3", "3=2", "4=4"));
    {
        // The write is made on the thread of the asynchronous writes, which needs the apartment.
        const Apartment::Away away;
        EXPECT_TRUE(node->WaitForValue("P02", 20));
    }
    node->WaitCycles(2);
    EXPECT_EQ(node->Value("P03"), 2);
}

// A plant that the server's look at the stamps has not met yet is noted when an item first names it: a change right
// after is caught up with before the next tick, which sends what the item's point holds now.
TEST_F(GroupTick, AChangeRightAfterAPlantIsFirstNamedReachesTheNextTick) {
    const auto group = MakeGroup();
    Write({{"P02", 20}, {"P03", 30}});
    EXPECT_THAT(Tick(*group), ElementsAre("1=0", "2=20", "3=30", "4=0"));

    NodeConfig swapped = config;
    swapped.Get<PointRecord>(2).pointName = "P03";
    swapped.Get<PointRecord>(3).pointName = "P02";
    node->Reload(swapped);
    EXPECT_THAT(Tick(*group), ElementsAre("2=30", "3=20"));
}

}  // namespace
}  // namespace velmora
