// The real server program, started on demand, as a client of the tests sees it.
#include <gmock/gmock.h>

#include <csignal>
#include <cstdlib>
#include <future>
#include <limits>
#include <sstream>
#include <thread>

#include "core/install/folders.h"
#include "core/shm/cycle_limits.h"
#include "opc/interfaces/callbacks.h"
#include "opc/interfaces/group.h"
#include "opc/interfaces/server.h"
#include "opc/server/program.h"
#include "opc/server/server_context.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "platform/remote/activation.h"
#include "platform/remote/connection.h"
#include "tests/support/child_process.h"
#include "tests/support/node/test_node.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr int kQueueBroker = 2;
constexpr int kControlManager = 57;
constexpr int kPointCount = 25;

class DataSink final : public IOPCDataCallback, public std::enable_shared_from_this<DataSink> {
public:
    HRESULT QueryInterface(const std::string& riid, Out<UnknownPtr> object) override {
        return QueryOwnInterface(shared_from_this(), riid, *object);
    }
    HRESULT OnDataChange(std::uint32_t, std::uint32_t, HRESULT, HRESULT, const std::vector<std::uint32_t>& handles,
                         const std::vector<Variant>& values, const std::vector<std::uint16_t>& qualities,
                         const std::vector<FILETIME>&, const std::vector<HRESULT>& errors) override {
        for (std::size_t index = 0; index < handles.size(); ++index) {
            changes.push_back({handles[index], values[index], qualities[index], errors[index]});
        }
        return S_OK;
    }
    HRESULT OnReadComplete(std::uint32_t, std::uint32_t, HRESULT, HRESULT, const std::vector<std::uint32_t>&,
                           const std::vector<Variant>&, const std::vector<std::uint16_t>&, const std::vector<FILETIME>&,
                           const std::vector<HRESULT>&) override {
        return S_OK;
    }
    HRESULT OnWriteComplete(std::uint32_t transaction, std::uint32_t, HRESULT, const std::vector<std::uint32_t>&,
                            const std::vector<HRESULT>&) override {
        writesDone.push_back(transaction);
        return S_OK;
    }
    HRESULT OnCancelComplete(std::uint32_t, std::uint32_t) override { return S_OK; }

    struct Change {
        std::uint32_t handle;
        Variant value;
        std::uint16_t quality;
        HRESULT error;
    };
    std::vector<Change> changes;
    std::vector<std::uint32_t> writesDone;
};

class OpcServer : public testing::Test {
protected:
    OpcServer() {
        config.AddTask(kControlManager, TaskGroup::Calc);
        config.AddTask(kQueueBroker, TaskGroup::Link);
        for (int number = 1; number <= kPointCount; ++number) {
            PointRecord& point = config.AddPoint(Format("P%.2d", number));
            point.euMax = 200;
        }
        config.AddPoint("LOW").infoLevel = InfoLevel::ProjectNodes;
        node.emplace(config, TestNodeOptions{.adminArguments = {"-TAlpha", "-nNode1"}});
        EXPECT_EQ(ChildProcess({"opcdaserver", "-REGSERVER"}).Wait(), 0);
    }

    std::shared_ptr<IOPCServer> Connect(RemoteConnection& connection) {
        connection = RemoteConnection::OpenLocal(kServerProgId, {.callbacks = callbacks});
        return connection.Create<IOPCServer>(kServerProgId);
    }

    std::string ServerLog() const {
        return ReadWholeFile(VelGetSpecialDir(SpecialDir::CommonData) / "opcdaserver" / "opcdaserver.log")
            .value_or(std::string{});
    }

    [[nodiscard]] bool Pump(const std::function<bool()>& done, Deadline deadline = kPatience) {
        return WaitUntil(
            [&] {
                callbacks->RunPending();
                return done();
            },
            deadline);
    }

    // An active group over the named points, with its sink advised; the handles are the client handles 1, 2...
    std::shared_ptr<IOPCItemMgt> AddGroup(IOPCServer& server, std::uint32_t rate, const std::vector<std::string>& names,
                                          std::vector<std::uint32_t>& serverHandles, float deadband = 0) {
        std::uint32_t handle = 0;
        std::uint32_t revised = 0;
        UnknownPtr group;
        EXPECT_TRUE(Succeeded(server.AddGroup(u"", true, rate, 7, std::nullopt, deadband, 0, handle, revised,
                                              std::string{IOPCItemMgt::kIid}, group)));
        auto items = group.As<IOPCItemMgt>();
        std::vector<OPCITEMDEF> definitions;
        for (std::size_t index = 0; index < names.size(); ++index) {
            definitions.push_back({.szItemID = ToUtf16("Alpha - Node1\\" + names[index]),
                                   .bActive = true,
                                   .hClient = static_cast<std::uint32_t>(index + 1)});
        }
        std::vector<OPCITEMRESULT> results;
        std::vector<HRESULT> errors;
        EXPECT_EQ(items->AddItems(definitions, results, errors), S_OK);
        serverHandles.clear();
        for (const OPCITEMRESULT& result : results) serverHandles.push_back(result.hServer);
        const auto point = QueryAs<IConnectionPoint>(*items);
        std::uint32_t cookie = 0;
        EXPECT_EQ(point->Advise(Reference<IOPCDataCallback>(sink), cookie), S_OK);
        return items;
    }

    // The quality of the last change of the item, 0 before any.
    std::uint16_t LastQuality(std::uint32_t handle) const {
        const auto last =
            std::ranges::find(sink->changes.rbegin(), sink->changes.rend(), handle, &DataSink::Change::handle);
        return last == sink->changes.rend() ? 0 : last->quality;
    }

    double LastValue(std::uint32_t handle) const {
        for (auto change = sink->changes.rbegin(); change != sink->changes.rend(); ++change) {
            if (change->handle == handle && change->error == S_OK) return change->value.AsDouble();
        }
        return -1;
    }

    NodeConfig config;
    std::optional<TestNode> node;
    std::shared_ptr<CallbackQueue> callbacks = std::make_shared<CallbackQueue>();
    std::shared_ptr<DataSink> sink = std::make_shared<DataSink>();
};

TEST_F(OpcServer, RegistrationWritesAndRemovesTheClassFile) {
    const std::optional<ClassFile> file = FindClassFile(kServerProgId);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->classId, kServerClassId);
    EXPECT_FALSE(file->allowsSockets);
    const std::string text = ReadWholeFile(EtcFolder() / "classes" / "opcdaserver.class").value_or("");
    EXPECT_THAT(text, HasSubstr("OPC Data Access Servers Version 3.0"));
    EXPECT_THAT(text, HasSubstr("Vendor="));
    EXPECT_EQ(ChildProcess({"opcdaserver", "-UNREGSERVER"}).Wait(), 0);
    EXPECT_FALSE(FindClassFile(kServerProgId).has_value());
}

TEST_F(OpcServer, BrowsePagesTwentyFivePointsByTen) {
    RemoteConnection connection;
    const auto server = Connect(connection);
    const auto browse = QueryAs<IOPCBrowse>(*server);
    ASSERT_NE(browse, nullptr);
    std::u16string continuation;
    std::vector<std::size_t> pages;
    std::vector<std::u16string> names;
    bool more = true;
    while (more) {
        std::vector<OPCBROWSEELEMENT> elements;
        ASSERT_EQ(browse->Browse(u"Alpha - Node1", continuation, 10,
                                 static_cast<std::int32_t>(OPCBROWSEFILTER::OPC_BROWSE_FILTER_ITEMS), {}, {}, false,
                                 false, {}, more, elements),
                  S_OK);
        pages.push_back(elements.size());
        for (const OPCBROWSEELEMENT& element : elements) names.push_back(element.szItemID);
    }
    EXPECT_THAT(pages, ElementsAre(10U, 10U, 5U));
    EXPECT_TRUE(continuation.empty());
    EXPECT_EQ(names.front(), u"Alpha - Node1\\P01");
    EXPECT_EQ(std::ranges::count(names, u"Alpha - Node1\\LOW"), 0);
    EXPECT_THAT(ServerLog(), HasSubstr("<1> Создан экземпляр сервера OPC"_cp));
}

TEST_F(OpcServer, ABrowseThatAddsNoElementSaysSoAndEveryItemGetsItsAskedProperties) {
    RemoteConnection connection;
    const auto server = Connect(connection);
    const auto browse = QueryAs<IOPCBrowse>(*server);
    const auto listing = [&](std::int32_t filter, std::u16string& continuation, std::size_t& count) {
        bool more = true;
        std::vector<OPCBROWSEELEMENT> elements;
        const HRESULT result =
            browse->Browse(u"Alpha - Node1", continuation, 10, filter, {}, {}, false, false, {}, more, elements);
        count = elements.size();
        EXPECT_FALSE(more);
        return result;
    };
    std::u16string continuation;
    std::size_t count = 1;
    // A plant holds no branches.
    EXPECT_EQ(listing(static_cast<std::int32_t>(OPCBROWSEFILTER::OPC_BROWSE_FILTER_BRANCHES), continuation, count),
              S_FALSE);
    EXPECT_EQ(count, 0U);
    // Passing over more than the plant has leaves the rest of the number.
    continuation = u"30";
    EXPECT_EQ(listing(static_cast<std::int32_t>(OPCBROWSEFILTER::OPC_BROWSE_FILTER_ITEMS), continuation, count),
              S_FALSE);
    EXPECT_EQ(count, 0U);
    EXPECT_EQ(continuation, u"5");

    std::vector<OPCITEMPROPERTIES> records;
    ASSERT_EQ(browse->GetProperties({u"Alpha - Node1\\P01", u"Alpha - Node1\\NOPOINT"}, true, {1, 999}, records),
              S_FALSE);
    ASSERT_EQ(records.size(), 2U);
    EXPECT_EQ(records[1].hrErrorID, OPC_E_UNKNOWNITEMID);
    for (const OPCITEMPROPERTIES& record : records) {
        ASSERT_EQ(record.pItemProperties.size(), 2U);
        EXPECT_EQ(record.pItemProperties[0].dwPropertyID, 1U);
    }
    EXPECT_EQ(records[1].pItemProperties[1].dwPropertyID, 999U);
}

TEST_F(OpcServer, GroupsKeepTheirNamesHandlesAndRatesAndTheirEnumeratorAHeldSnapshot) {
    RemoteConnection connection;
    const auto server = Connect(connection);
    struct Added {
        HRESULT result;
        std::uint32_t handle;
        std::uint32_t rate;
        UnknownPtr group;
    };
    const auto add = [&](const std::u16string& name, std::uint32_t rate, std::optional<float> deadband = {}) {
        Added added{};
        added.result = server->AddGroup(name, false, rate, 0, std::nullopt, deadband, 0, added.handle, added.rate,
                                        std::string{IOPCItemMgt::kIid}, added.group);
        return added;
    };
    Added first = add(u"", 50);
    EXPECT_EQ(first.result, OPC_S_UNSUPPORTEDRATE);
    EXPECT_EQ(first.rate, 100U);
    EXPECT_EQ(first.handle, 1U);
    Added second = add(u"", 1000, 100.0F);
    EXPECT_EQ(second.result, S_OK);
    EXPECT_EQ(second.rate, 1000U);
    EXPECT_EQ(add(u"group2", 1000).result, OPC_E_DUPLICATENAME);
    EXPECT_EQ(add(u"Wide", 1000, 100.5F).result, E_INVALIDARG);
    EXPECT_EQ(add(u"Negative", 1000, -0.1F).result, E_INVALIDARG);
    Added third = add(u"Third", 1000);
    EXPECT_EQ(third.handle, 3U);

    UnknownPtr listing;
    EXPECT_EQ(server->CreateGroupEnumerator(static_cast<std::int32_t>(OPCENUMSCOPE::OPC_ENUM_ALL),
                                            std::string{IEnumString::kIid}, listing),
              S_OK);
    const auto names = listing.As<IEnumString>();
    // A group still held by its client is only marked removed: its name is free, the status still counts it.
    EXPECT_EQ(server->RemoveGroup(second.handle, false), OPC_S_INUSE);
    EXPECT_EQ(server->RemoveGroup(second.handle, false), E_INVALIDARG);
    UnknownPtr found;
    EXPECT_EQ(server->GetGroupByName(u"Group2", std::string{IOPCItemMgt::kIid}, found), E_INVALIDARG);
    OPCSERVERSTATUS status;
    EXPECT_EQ(server->GetStatus(status), S_OK);
    EXPECT_EQ(status.dwGroupCount, 3U);
    Added again = add(u"Group2", 1000);
    EXPECT_EQ(again.result, S_OK);
    EXPECT_EQ(again.handle, 4U);

    // The enumerator made before keeps its three names.
    std::vector<std::u16string> batch;
    EXPECT_EQ(names->Next(2, batch), S_OK);
    EXPECT_THAT(batch, ElementsAre(u"Group1", u"Group2"));
    std::shared_ptr<IEnumString> clone;
    EXPECT_EQ(names->Clone(clone), S_OK);
    EXPECT_EQ(names->Next(2, batch), S_FALSE);
    EXPECT_THAT(batch, ElementsAre(u"Third"));
    EXPECT_EQ(names->Next(2, batch), S_FALSE);
    EXPECT_TRUE(batch.empty());
    EXPECT_EQ(clone->Skip(1), S_OK);
    EXPECT_EQ(clone->Skip(1), S_FALSE);
    EXPECT_EQ(clone->Reset(), S_OK);
    EXPECT_EQ(clone->Next(1, batch), S_OK);
    EXPECT_THAT(batch, ElementsAre(u"Group1"));

    EXPECT_EQ(server->CreateGroupEnumerator(static_cast<std::int32_t>(OPCENUMSCOPE::OPC_ENUM_PUBLIC),
                                            std::string{IEnumUnknown::kIid}, listing),
              S_FALSE);
    EXPECT_EQ(server->CreateGroupEnumerator(7, std::string{IEnumString::kIid}, listing), E_INVALIDARG);
    EXPECT_EQ(server->CreateGroupEnumerator(static_cast<std::int32_t>(OPCENUMSCOPE::OPC_ENUM_ALL),
                                            std::string{IEnumOPCItemAttributes::kIid}, listing),
              E_NOINTERFACE);
    EXPECT_THAT(ServerLog(), HasSubstr("> Удалена группа \"\": SrvHandle=2 (0x80070057)"_cp));
}

TEST_F(OpcServer, ItemsByIdAreWrittenUntilOneAsksForAQualityAndPropertiesHaveNoItemIds) {
    RemoteConnection connection;
    const auto server = Connect(connection);
    const auto io = QueryAs<IOPCItemIO>(*server);
    std::vector<HRESULT> errors{S_OK};
    EXPECT_EQ(io->WriteVQT({u"Alpha - Node1\\P07", u"Alpha - Node1\\P08", u"Alpha - Node1\\P09"},
                           {{.vDataValue = Variant{7.0}},
                            {.vDataValue = Variant{"8"}},
                            {.vDataValue = Variant{9.0}, .bQualitySpecified = true}},
                           errors),
              OPC_E_NOTSUPPORTED);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(node->WaitForValue("P07", 7));
    EXPECT_TRUE(node->WaitForValue("P08", 8));
    EXPECT_NE(node->Value("P09"), 9);
    // Parts between the plant and the point are not looked at; a date or a text that is no number is not written.
    EXPECT_EQ(
        io->WriteVQT(
            {u"Alpha - Node1\\X\\P10", u"Alpha - Node1\\P11", u"Alpha - Node1\\P12"},
            {{.vDataValue = Variant{10.0}}, {.vDataValue = Variant{VarDate{45000}}}, {.vDataValue = Variant{"abc"}}},
            errors),
        S_FALSE);
    ASSERT_EQ(errors.size(), 3U);
    EXPECT_EQ(errors[0], S_OK);
    EXPECT_EQ(errors[1], OPC_E_BADTYPE);
    EXPECT_TRUE(Failed(errors[2]));
    EXPECT_TRUE(node->WaitForValue("P10", 10));

    std::vector<std::uint32_t> handles;
    const auto items = AddGroup(*server, 1000, {"P13"}, handles);
    std::vector<OPCITEMRESULT> results;
    EXPECT_EQ(items->ValidateItems({{.szAccessPath = u"Alpha - Node1\\P10", .szItemID = u"Alpha - Node1\\P10"},
                                    {.szAccessPath = u"Elsewhere", .szItemID = u"Alpha - Node1\\P10"}},
                                   false, results, errors),
              S_FALSE);
    EXPECT_THAT(errors, ElementsAre(S_OK, OPC_E_UNKNOWNPATH));

    const auto common = QueryAs<IOPCCommon>(*server);
    EXPECT_EQ(common->SetLocaleID(0x407), E_INVALIDARG);
    std::vector<std::u16string> itemIds;
    EXPECT_EQ(QueryAs<IOPCItemProperties>(*server)->LookupItemIDs(u"Alpha - Node1\\P07", {1, 999}, itemIds, errors),
              S_FALSE);
    EXPECT_THAT(itemIds, ElementsAre(u"", u""));
    EXPECT_THAT(errors, ElementsAre(E_NOTIMPL, OPC_E_INVALID_PID));
}

// The position moves by the table of directions, and each listing is the one of its depth.
TEST_F(OpcServer, AddressSpaceIsBrowsedFromAPositionThatAFailedMoveKeeps) {
    RemoteConnection connection;
    const auto server = Connect(connection);
    const auto space = QueryAs<IOPCBrowseServerAddressSpace>(*server);
    constexpr std::int32_t kUp = 1, kDown = 2, kTo = 3, kBranches = 1, kLeaves = 2, kFlat = 3;
    const auto list = [&](std::int32_t filter, HRESULT& result) {
        std::shared_ptr<IEnumString> names;
        result = space->BrowseOPCItemIDs(filter, {}, 0, 0, names);
        std::vector<std::u16string> all;
        if (names) names->Next(100, all);
        return all;
    };
    HRESULT result = S_OK;
    EXPECT_THAT(list(kBranches, result), ElementsAre(u"Alpha - Node1"));
    EXPECT_EQ(result, S_OK);
    EXPECT_TRUE(list(kLeaves, result).empty());
    EXPECT_EQ(result, S_FALSE);
    const std::vector<std::u16string> flat = list(kFlat, result);
    EXPECT_EQ(flat.size(), 25U);
    EXPECT_EQ(flat.front(), u"Alpha - Node1\\P01");
    std::shared_ptr<IEnumString> names;
    EXPECT_EQ(space->BrowseOPCItemIDs(4, {}, 0, 0, names), E_INVALIDARG);

    EXPECT_EQ(space->ChangeBrowsePosition(kUp, {}), E_FAIL);
    EXPECT_EQ(space->ChangeBrowsePosition(kDown, {}), E_INVALIDARG);
    EXPECT_EQ(space->ChangeBrowsePosition(kDown, u"Nowhere"), E_FAIL);
    EXPECT_EQ(space->ChangeBrowsePosition(kDown, u"Alpha - Node1"), S_OK);
    EXPECT_EQ(space->ChangeBrowsePosition(kTo, u"Alpha - Node1\\P01"), E_FAIL);
    EXPECT_EQ(space->ChangeBrowsePosition(4, {}), E_INVALIDARG);
    // Still at the plant.
    EXPECT_TRUE(list(kBranches, result).empty());
    EXPECT_EQ(result, S_OK);
    const std::vector<std::u16string> leaves = list(kLeaves, result);
    EXPECT_EQ(leaves.size(), 25U);
    EXPECT_EQ(leaves.front(), u"P01");
    std::u16string itemId;
    EXPECT_EQ(space->GetItemID(u"P02", itemId), S_OK);
    EXPECT_EQ(itemId, u"Alpha - Node1\\P02");
    EXPECT_EQ(space->GetItemID({}, itemId), S_OK);
    EXPECT_EQ(itemId, u"Alpha - Node1");
    EXPECT_EQ(space->GetItemID(u"LOW", itemId), E_INVALIDARG);
    EXPECT_EQ(space->ChangeBrowsePosition(kTo, {}), S_OK);
    EXPECT_EQ(space->GetItemID(u"P02", itemId), E_INVALIDARG);

    EXPECT_EQ(space->BrowseAccessPaths(u"Alpha - Node1\\P02", names), S_OK);
    std::vector<std::u16string> paths;
    names->Next(10, paths);
    EXPECT_THAT(paths, ElementsAre(u"Alpha - Node1\\P02"));
    EXPECT_EQ(space->BrowseAccessPaths(u"Alpha - Node1", names), S_FALSE);
    EXPECT_EQ(space->BrowseAccessPaths(u"Nowhere\\P02", names), E_INVALIDARG);
}

TEST_F(OpcServer, BrowseRefusesWhatItCannotListAndGivesEveryPropertyWhenAllAreAsked) {
    RemoteConnection connection;
    const auto server = Connect(connection);
    const auto browse = QueryAs<IOPCBrowse>(*server);
    constexpr std::int32_t kItems = 3;
    std::vector<OPCBROWSEELEMENT> elements;
    bool more = false;
    const auto call = [&](const std::u16string& id, std::u16string continuation, bool all,
                          const std::vector<std::uint32_t>& ids) {
        return browse->Browse(id, continuation, 2, kItems, {}, {}, all, false, ids, more, elements);
    };
    EXPECT_EQ(call(u"Alpha - Node1", u"-1", false, {}), OPC_E_INVALIDCONTINUATIONPOINT);
    EXPECT_EQ(call(u"Alpha - Node1", u"abc", false, {}), OPC_E_INVALIDCONTINUATIONPOINT);
    EXPECT_EQ(call(u"Alpha - Node1", {}, false, std::vector<std::uint32_t>(21, 1)), E_INVALIDARG);
    EXPECT_EQ(call(u"Alpha - Node1\\P01", {}, false, {}), S_OK);
    EXPECT_TRUE(elements.empty());
    EXPECT_EQ(call(u"Alpha - Node1\\NOPOINT", {}, false, {}), OPC_E_UNKNOWNITEMID);
    // A backslash at the end adds no part: the plant's points, whose IDs resolve as they stand.
    ASSERT_EQ(call(u"Alpha - Node1\\", {}, false, {}), S_OK);
    ASSERT_EQ(elements.size(), 2U);
    EXPECT_EQ(elements[0].szName, u"P01");
    std::vector<Variant> values;
    std::vector<std::uint16_t> qualities;
    std::vector<FILETIME> times;
    std::vector<HRESULT> errors;
    EXPECT_EQ(QueryAs<IOPCItemIO>(*server)->Read({elements[0].szItemID}, {0}, values, qualities, times, errors), S_OK);
    ASSERT_EQ(call(u"Alpha - Node1", {}, true, {}), S_OK);
    ASSERT_EQ(elements.size(), 2U);
    const std::vector<OPCITEMPROPERTY>& properties = elements[0].ItemProperties.pItemProperties;
    ASSERT_EQ(properties.size(), 20U);
    EXPECT_EQ(properties.front().dwPropertyID, 1U);
    EXPECT_EQ(properties.back().dwPropertyID, 8U);
    EXPECT_EQ(elements[0].dwFlagValue, static_cast<std::uint32_t>(OPC_BROWSE_ISITEM));
}

TEST_F(OpcServer, PointOfALowerInfoLevelShowsOnlyWhenTheServerIsToldSo) {
    ChildProcess started({"opcdaserver", "-InfoLevel=1"});
    // Connecting before it listens would start a second server, with the usual level.
    const std::filesystem::path socket = RequireClassFile(kServerProgId).SocketPath();
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(socket); }));
    RemoteConnection connection = RemoteConnection::OpenLocal(kServerProgId, {.callbacks = callbacks});
    const auto server = connection.Create<IOPCServer>(kServerProgId);
    std::vector<Variant> values;
    std::vector<std::uint16_t> qualities;
    std::vector<FILETIME> times;
    std::vector<HRESULT> errors;
    const auto io = QueryAs<IOPCItemIO>(*server);
    io->Read({u"Alpha - Node1\\LOW", u"Alpha - Node1", u"Nowhere\\P01"}, {0, 0, 0}, values, qualities, times, errors);
    EXPECT_NE(errors[0], OPC_E_UNKNOWNITEMID);
    EXPECT_EQ(errors[1], OPC_E_INVALIDITEMID);
    EXPECT_EQ(errors[2], OPC_E_UNKNOWNITEMID);
    EXPECT_THAT(ServerLog(), HasSubstr("Допустимый уровень передачи сигнала изменен с 2 на 1"_cp));
}

TEST_F(OpcServer, InDebugModeEveryCallWritesItsTraceLine) {
    ChildProcess started({"opcdaserver", "-DEBUG"});
    const std::filesystem::path socket = RequireClassFile(kServerProgId).SocketPath();
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(socket); }));
    RemoteConnection connection;
    const auto server = Connect(connection);
    const auto common = QueryAs<IOPCCommon>(*server);
    EXPECT_EQ(common->SetLocaleID(0x419), S_OK);
    std::int32_t organization = 0;
    EXPECT_EQ(QueryAs<IOPCBrowseServerAddressSpace>(*server)->QueryOrganization(organization), S_OK);
    std::vector<std::uint32_t> handles;
    const auto items = AddGroup(*server, 100, {"P05"}, handles);
    std::vector<HRESULT> errors;
    EXPECT_EQ(items->SetActiveState(handles, false, errors), S_OK);
    std::uint32_t cancel = 0;
    EXPECT_EQ(QueryAs<IOPCAsyncIO3>(*items)->RefreshMaxAge(0, 9, cancel), E_FAIL);  // no active item left
    EXPECT_EQ(items->RemoveItems(handles, errors), S_OK);
    UnknownPtr groups;
    EXPECT_EQ(server->CreateGroupEnumerator(static_cast<std::int32_t>(OPCENUMSCOPE::OPC_ENUM_ALL),
                                            std::string{IEnumString::kIid}, groups),
              S_OK);
    groups = {};
    std::u16string continuation;
    bool more = false;
    std::vector<OPCBROWSEELEMENT> elements;
    EXPECT_EQ(
        QueryAs<IOPCBrowse>(*server)->Browse(u"A\\B\\C", continuation, 0, 1, {}, {}, false, false, {}, more, elements),
        OPC_E_INVALIDITEMID);
    std::string log;
    ASSERT_TRUE(WaitUntil([&] {
        log = ReadWholeFile(VelGetSpecialDir(SpecialDir::CommonData) / "opcdaserver" / "srv1.log").value_or("");
        return log.find("IOPCBrowse.Browse") != std::string::npos &&
               log.find("DA3StringEnumerator.Destroy") != std::string::npos;
    })) << log;
    for (const char* line : {
             "> IOPCCommon.SetLocaleID( [in]LCID=1049 )=0x00000000",
             "> IOPCDrowseServerAddressSpace.QueryOrganization( [out]NameSpace=1 )=0x00000000",
             "> IOPCItemMgt.SetActiveState( [in]Active=0, [in]ItemsCount=1 )=0x00000000 (\"Group1\")",
             "> IOPCASyncIO2.Refresh2( [in]TransId=9, [out]CancelId=1 )=0x80004005 (\"Group1\")",
             "> IOPCASyncIO3.RefreshMaxAge( [in]MaxAge=0, [in]TransId=9, [out]CancelId=1 )=0x80004005 (\"Group1\")",
             "> IOPCItemMgt.RemoveItems( [in]ItemsCount=1 )=0x00000000 (\"Group1\")",
             "> DA3StringEnumerator.Create( EnumId=1, ItemsCount=1 )",
             "> IOPCServer.CreateGroupEnumerator( [out]GroupsCount=1 )=0x00000000",
             "> DA3StringEnumerator.Destroy( EnumId=1 )",
             "> IOPCBrowse.Browse( [in]ItemID=\"A\\B\\C\", [in]Filter=1, [in]EltCount=0, [out]EltCount=0, "
             "[out]MoreElts=0 )=0xC0040008",
         }) {
        EXPECT_THAT(log, HasSubstr(line));
    }
    // The refresh's line comes before its own.
    EXPECT_LT(log.find("IOPCASyncIO2.Refresh2"), log.find("IOPCASyncIO3.RefreshMaxAge"));
}

// A flag of the options file is on for any number but 0.
TEST_F(OpcServer, DebugModeOfTheOptionsFileIsOnForAnyNumberButZero) {
    // The home's own, which registration has made.
    const std::filesystem::path etc = EtcFolder();
    ASSERT_EQ(etc, *HomeFolder() / "etc");
    ASSERT_TRUE(ReplaceFile(etc / "opcdaserver.ini", "[Options]\r\nDebugMode=2\r\n"));
    RemoteConnection connection;
    const auto server = Connect(connection);
    const std::filesystem::path log = VelGetSpecialDir(SpecialDir::CommonData) / "opcdaserver" / "srv1.log";
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(log); })) << "a log file of its own for the run";
}

TEST_F(OpcServer, ServerAndGroupEnumerateTheirOneConnectionPoint) {
    RemoteConnection connection;
    const auto server = Connect(connection);
    std::vector<std::uint32_t> handles;
    const auto items = AddGroup(*server, 100, {"P06"}, handles);
    for (const auto& [container, callback] :
         {std::pair{QueryAs<IConnectionPointContainer>(*server), IOPCShutdown::kIid},
          std::pair{QueryAs<IConnectionPointContainer>(*items), IOPCDataCallback::kIid}}) {
        std::shared_ptr<IEnumConnectionPoints> points;
        ASSERT_EQ(container->EnumConnectionPoints(points), S_OK);
        ASSERT_NE(points, nullptr);
        std::vector<std::shared_ptr<IConnectionPoint>> fetched;
        EXPECT_EQ(points->Next(2, fetched), S_FALSE);
        ASSERT_EQ(fetched.size(), 1U);
        std::string iid;
        EXPECT_EQ(fetched[0]->GetConnectionInterface(iid), S_OK);
        EXPECT_EQ(iid, callback);
        EXPECT_EQ(points->Next(1, fetched), S_FALSE);
        EXPECT_TRUE(fetched.empty());
        EXPECT_EQ(points->Reset(), S_OK);
        EXPECT_EQ(points->Skip(1), S_OK);
        EXPECT_EQ(points->Skip(1), S_FALSE);
    }
}

TEST_F(OpcServer, AnItemTakesTheLowestFreeHandle) {
    RemoteConnection connection;
    const auto server = Connect(connection);
    std::vector<std::uint32_t> handles;
    const auto items = AddGroup(*server, 100, {"P07", "P08", "P09", "P10"}, handles);
    std::vector<HRESULT> errors;
    ASSERT_EQ(items->RemoveItems({handles[2], handles[1]}, errors), S_OK);
    for (const std::uint32_t expected : {handles[1], handles[2], handles[3] + 1}) {
        std::vector<OPCITEMRESULT> results;
        ASSERT_EQ(
            items->AddItems({{.szItemID = u"Alpha - Node1\\P11", .bActive = true, .hClient = 9}}, results, errors),
            S_OK);
        EXPECT_EQ(results.at(0).hServer, expected);
    }
}

TEST_F(OpcServer, SeventeenthClientIsRefusedWithAbort) {
    std::vector<RemoteConnection> connections(kMaxClients);
    std::vector<std::shared_ptr<IOPCServer>> servers;
    for (RemoteConnection& connection : connections) servers.push_back(Connect(connection));
    RemoteConnection extra;
    EXPECT_THAT([&] { Connect(extra); },
                testing::Throws<ERemoteError>(testing::Property(&ERemoteError::Code, E_ABORT)));
    EXPECT_THAT(ServerLog(),
                HasSubstr("Отказано в подключении. Число клиентских подключений к серверу достигло предела (16)."_cp));
    servers.pop_back();
    connections.pop_back();
    EXPECT_TRUE(WaitUntil([&] {
        try {
            RemoteConnection again;
            Connect(again);
            return true;
        } catch (const ERemoteError&) {
            return false;
        }
    }));
}

TEST_F(OpcServer, SubscriptionFollowsThePointsAndKeepsToTheDeadband) {
    RemoteConnection connection;
    const auto server = Connect(connection);
    std::vector<std::uint32_t> handles;
    const auto items = AddGroup(*server, 50, {"P01", "P02"}, handles, 1.0F);
    EXPECT_THAT(ServerLog(), HasSubstr("RevUpdRate=100"));
    node->Write("P01", 10);
    ASSERT_TRUE(Pump([&] { return LastValue(1) == 10; }));
    node->Write("P01", 11);  // 1 of 200 is within a deadband of 1 %
    node->WaitCycles(10);
    node->Write("P01", 12);
    ASSERT_TRUE(Pump([&] { return LastValue(1) == 12; }));
    EXPECT_EQ(std::ranges::count_if(sink->changes, [](const auto& change) { return change.value == Variant{11.0}; }),
              0);
}

TEST_F(OpcServer, AnInactiveItemIsLeftOutOfTheSubscriptionUntilItIsActiveAgain) {
    RemoteConnection connection;
    const auto server = Connect(connection);
    std::vector<std::uint32_t> handles;
    const auto items = AddGroup(*server, 100, {"P04", "P05"}, handles);
    node->Write("P04", 20);
    ASSERT_TRUE(Pump([&] { return LastValue(1) == 20; }));
    std::vector<HRESULT> errors;
    ASSERT_EQ(items->SetActiveState({handles[1]}, false, errors), S_OK);
    // P05 changes first: the tick that brings P04's change has read P05's too.
    node->Write("P05", 30);
    ASSERT_TRUE(node->WaitForValue("P05", 30));
    node->Write("P04", 21);
    ASSERT_TRUE(Pump([&] { return LastValue(1) == 21; }));
    EXPECT_NE(LastValue(2), 30);
    ASSERT_EQ(items->SetActiveState({handles[1]}, true, errors), S_OK);
    EXPECT_TRUE(Pump([&] { return LastValue(2) == 30; }));
}

// A held administrator leaves the queue manager serving, and nothing renewing what it serves: a subscription says so,
// and so does one made meanwhile, until the cycle goes on with what was written in the meantime.
TEST_F(OpcServer, SubscriptionsReadBadWhileTheAdministratorsCycleStandsStillAndTheNewValuesOnceItGoesOn) {
    constexpr std::uint16_t kGood = 0xC0;
    constexpr std::uint16_t kConfigurationError = 0x04;
    node.reset();
    config.OwnNode().environment = "HangTime=1000";
    node.emplace(config, TestNodeOptions{.adminArguments = {"-TAlpha", "-nNode1"}});
    ASSERT_EQ(ChildProcess({"opcdaserver", "-REGSERVER"}).Wait(), 0);
    RemoteConnection connection;
    const auto server = Connect(connection);
    std::vector<std::uint32_t> handles;
    const auto before = AddGroup(*server, 100, {"P09"}, handles);
    node->Write("P09", 9);
    ASSERT_TRUE(Pump([&] { return LastValue(1) == 9 && LastQuality(1) == kGood; }));

    const auto longest = std::chrono::milliseconds{LongestCycleStandstill(node->Shm())};
    const int administrator = node->Administrator().Id();
    HeldProcess held{administrator};
    ASSERT_TRUE(held);
    ASSERT_TRUE(Pump([&] { return LastQuality(1) == kConfigurationError; }, longest + kPatience));
    node->Write("P10", 10);
    const auto during = AddGroup(*server, 100, {"P09", "P10"}, handles);  // P09 is item 1 of both
    ASSERT_TRUE(Pump([&] { return LastQuality(2) == kConfigurationError; }));
    const auto goodOfTheNewGroup = [&] {
        return std::ranges::count_if(sink->changes,
                                     [&](const auto& change) { return change.handle == 2 && change.quality == kGood; });
    };
    EXPECT_EQ(goodOfTheNewGroup(), 0);

    ASSERT_TRUE(held.Continue());
    EXPECT_TRUE(Pump([&] { return LastQuality(1) == kGood && LastValue(2) == 10 && LastQuality(2) == kGood; }));
}

TEST_F(OpcServer, AsynchronousWritesOfOneTickLeaveTheLaterValue) {
    RemoteConnection connection;
    const auto server = Connect(connection);
    std::vector<std::uint32_t> handles;
    const auto items = AddGroup(*server, 100, {"P03"}, handles);
    const auto async = QueryAs<IOPCAsyncIO2>(*items);
    std::uint32_t cancel = 0;
    std::vector<HRESULT> errors;
    EXPECT_EQ(async->Write(handles, {Variant{5.0}}, 1, cancel, errors), S_OK);
    EXPECT_EQ(async->Write(handles, {Variant{6.0}}, 2, cancel, errors), S_OK);
    ASSERT_TRUE(Pump([&] { return sink->writesDone.size() == 2; }));
    EXPECT_THAT(sink->writesDone, ElementsAre(1U, 2U));
    EXPECT_TRUE(node->WaitForValue("P03", 6));
    node->WaitCycles(5);
    EXPECT_EQ(node->Value("P03"), 6);
    EXPECT_TRUE(node->WaitForJournal("OPCDA: Команда управления УСТАНОВИТЬ ЗНАЧЕНИЕ, точка "_cp));
    EXPECT_THAT(ServerLog(), HasSubstr("Изменение значения точки \"Alpha - Node1\\P03\" (номер 3): DValue=6.00"_cp));
}

// A record that would write a quality ends the call only where it names an item; an empty name is logged as null.
TEST_F(OpcServer, AQualityOfABadHandleIsThatItemsErrorAndAnEmptyNameIsRefused) {
    RemoteConnection connection;
    const auto server = Connect(connection);
    std::vector<std::uint32_t> handles;
    const auto items = AddGroup(*server, 100, {"P04"}, handles);
    const OPCITEMVQT withQuality{.vDataValue = Variant{1.0}, .bQualitySpecified = true};
    const OPCITEMVQT plain{.vDataValue = Variant{8.0}};
    std::uint32_t cancel = 0;
    std::vector<HRESULT> errors;
    EXPECT_EQ(QueryAs<IOPCAsyncIO3>(*items)->WriteVQT({999, handles[0]}, {withQuality, plain}, 3, cancel, errors),
              S_FALSE);
    EXPECT_THAT(errors, ElementsAre(OPC_E_INVALIDHANDLE, S_OK));
    EXPECT_TRUE(node->WaitForValue("P04", 8));

    const auto state = QueryAs<IOPCGroupStateMgt>(*items);
    EXPECT_EQ(state->SetName(u""), E_INVALIDARG);
    EXPECT_EQ(state->SetName(u"Renamed"), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return ServerLog().find("\"Renamed\" (0x00000000)") != std::string::npos; }));
    EXPECT_THAT(ServerLog(), HasSubstr("Группе \"Group1\" установлено имя \"(null)\" (0x80070057)"_cp));
}

TEST_F(OpcServer, AGroupWithoutATimeBiasTakesTheComputersAndADeadbandThatIsNoNumberIsRefused) {
    // Three hours ahead of UTC, for the server that this test starts.
    const char* const zone = std::getenv("TZ");
    const std::string previous = zone != nullptr ? zone : "";
    ::setenv("TZ", "MSK-3", 1);
    RemoteConnection connection;
    const auto server = Connect(connection);
    zone != nullptr ? ::setenv("TZ", previous.c_str(), 1) : ::unsetenv("TZ");
    std::uint32_t handle = 0;
    std::uint32_t revised = 0;
    UnknownPtr group;
    ASSERT_EQ(server->AddGroup(u"Biased", true, 1000, 1, std::nullopt, std::nullopt, 0, handle, revised,
                               std::string{IOPCGroupStateMgt::kIid}, group),
              S_OK);
    std::uint32_t rate = 0;
    bool active = false;
    std::u16string name;
    std::int32_t bias = 0;
    float deadband = -1;
    std::uint32_t locale = 0;
    std::uint32_t clientHandle = 0;
    std::uint32_t serverHandle = 0;
    ASSERT_EQ(
        group.As<IOPCGroupStateMgt>()->GetState(rate, active, name, bias, deadband, locale, clientHandle, serverHandle),
        S_OK);
    EXPECT_EQ(bias, -180) << "minutes from local time to UTC";
    EXPECT_EQ(deadband, 0.0F);
    EXPECT_EQ(server->AddGroup(u"NoNumber", true, 1000, 2, std::nullopt, std::numeric_limits<float>::quiet_NaN(), 0,
                               handle, revised, std::string{IOPCGroupStateMgt::kIid}, group),
              E_INVALIDARG);
}

TEST_F(OpcServer, ItemOfAVanishedPointIsReportedUnknownAndDropped) {
    RemoteConnection connection;
    const auto server = Connect(connection);
    std::vector<std::uint32_t> handles;
    const auto items = AddGroup(*server, 100, {"P04"}, handles);
    ASSERT_TRUE(Pump([&] { return !sink->changes.empty(); }));
    NodeConfig changed = config;
    NodeConfig::Remove(changed.Get<PointRecord>(4));
    node->Reload(changed);
    ASSERT_TRUE(Pump([&] {
        return std::ranges::any_of(sink->changes,
                                   [](const auto& change) { return change.error == OPC_E_UNKNOWNITEMID; });
    })) << ServerLog();
    std::vector<HRESULT> errors;
    EXPECT_EQ(items->RemoveItems(handles, errors), S_FALSE);
    EXPECT_EQ(errors.front(), OPC_E_INVALIDHANDLE);
}

// Right after a configuration change, before the server's own look at the stamps, a group's write reaches the point
// that its item names now, not the number that the point had before.
TEST_F(OpcServer, AWriteRightAfterAChangeReachesThePointItsItemNamesNow) {
    RemoteConnection connection;
    const auto server = Connect(connection);
    std::vector<std::uint32_t> handles;
    const auto items = AddGroup(*server, 100, {"P04"}, handles);
    ASSERT_TRUE(Pump([&] { return !sink->changes.empty(); }));
    NodeConfig changed = config;
    NodeConfig::Remove(changed.Get<PointRecord>(4));
    changed.AddPoint("P04").euMax = 200;  // the same name under a new number
    node->Reload(changed);
    std::vector<HRESULT> errors;
    EXPECT_EQ(QueryAs<IOPCSyncIO>(*items)->Write(handles, {Variant{42.0}}, errors), S_OK);
    EXPECT_THAT(errors, ElementsAre(S_OK));
    EXPECT_TRUE(node->WaitForValue("P04", 42)) << ServerLog();
}

// A write carries the deadline of its call: one that the server takes past it is not made, and fails, since its client
// has given it up as failed by then.
TEST_F(OpcServer, AWriteTakenPastItsDeadlineIsNotMade) {
    constexpr auto kDeadline = 200ms;
    RemoteConnection connection =
        RemoteConnection::OpenLocal(kServerProgId, {.carriedDeadline = kDeadline, .callbacks = callbacks});
    const auto server = connection.Create<IOPCServer>(kServerProgId);
    std::vector<std::uint32_t> handles;
    const auto items = AddGroup(*server, 100, {"P05"}, handles);
    const auto sync = QueryAs<IOPCSyncIO>(*items);
    std::vector<HRESULT> errors;
    EXPECT_EQ(sync->Write(handles, {Variant{5.0}}, errors), S_OK);
    EXPECT_TRUE(node->WaitForValue("P05", 5)) << "one taken in time is made";

    const int serving = ProgramOfHome("opcdaserver", node->Home());
    ASSERT_NE(serving, 0);
    HeldProcess held{serving};
    ASSERT_TRUE(held);
    const auto sent = std::chrono::steady_clock::now();
    std::jthread waking{[&] {
        (void)WaitUntil([&] { return std::chrono::steady_clock::now() > sent + 2 * kDeadline; });
        (void)held.Continue();
    }};
    EXPECT_EQ(sync->Write(handles, {Variant{6.0}}, errors), S_FALSE);
    EXPECT_THAT(errors, ElementsAre(E_FAIL));
    waking.join();
    EXPECT_THAT(ServerLog(), HasSubstr(std::string{"DValue=6.00 не выполнено, клиент уже не ждет его"_cp}));
    node->WaitCycles(5);
    EXPECT_EQ(node->Value("P05"), 5);
}

// A write waits for its command's outcome, up to seconds for another node's point; here the control manager is held
// still, which keeps the write waiting just as a silent peer would. The other clients are served meanwhile.
TEST_F(OpcServer, AWriteThatWaitsForItsOutcomeHoldsUpNoOtherClient) {
    RemoteConnection writing;
    const auto writer = Connect(writing);
    std::vector<std::uint32_t> written;
    const auto writerItems = AddGroup(*writer, 100, {"P06"}, written);
    RemoteConnection reading;
    const auto reader = Connect(reading);
    std::vector<std::uint32_t> read;
    const auto readerItems = AddGroup(*reader, 100, {"P01", "P07"}, read);
    ASSERT_TRUE(Pump([&] { return LastValue(2) == 0; }));

    const int manager = ProgramOfHome("controlmgr", node->Home());
    ASSERT_NE(manager, 0);
    HeldProcess held{manager};
    ASSERT_TRUE(held);
    auto syncWrite = std::async(std::launch::async, [&] {
        std::vector<HRESULT> errors;
        return QueryAs<IOPCSyncIO>(*writerItems)->Write(written, {Variant{9.0}}, errors);
    });
    std::uint32_t cancel = 0;
    std::vector<HRESULT> errors;
    // And one asynchronous write, which waits on the thread of such writes while every group's ticks go on.
    EXPECT_EQ(QueryAs<IOPCAsyncIO2>(*readerItems)->Write({read[1]}, {Variant{7.0}}, 3, cancel, errors), S_OK);
    ASSERT_TRUE(WaitUntil([&] {
        const std::string log = ServerLog();
        return log.find("\\P06\" (номер 6): DValue=9.00"_cp) != std::string::npos &&
               log.find("\\P07\" (номер 7): DValue=7.00"_cp) != std::string::npos;
    })) << "the writes were not tried";

    const auto sync = QueryAs<IOPCSyncIO>(*readerItems);
    auto readOne = std::async(std::launch::async, [&] {
        std::vector<OPCITEMSTATE> states;
        std::vector<HRESULT> readErrors;
        return sync->Read(static_cast<std::int32_t>(OPCDATASOURCE::OPC_DS_DEVICE), {read[0]}, states, readErrors);
    });
    const bool readInTime = readOne.wait_for(std::chrono::seconds{8}) == std::future_status::ready;
    const bool writeStillWaits = syncWrite.wait_for(0s) == std::future_status::timeout;
    sink->changes.clear();
    node->Write("P01", 44);
    EXPECT_EQ(QueryAs<IOPCAsyncIO2>(*readerItems)
                  ->Refresh2(static_cast<std::int32_t>(OPCDATASOURCE::OPC_DS_CACHE), 4, cancel),
              S_OK);
    const bool updated = Pump([&] { return LastValue(1) == 44 && LastValue(2) == 0; }, Deadline{4s});
    const bool writeWaitedThrough = syncWrite.wait_for(0s) == std::future_status::timeout;
    ASSERT_TRUE(held.Continue());

    EXPECT_TRUE(readInTime && writeStillWaits) << "a read waited for another client's write";
    EXPECT_TRUE(updated && writeWaitedThrough) << "the subscription and the refresh waited for the writes";
    EXPECT_EQ(readOne.get(), S_OK);
    // Both are carried out once the control manager goes on, and each client is told so.
    EXPECT_EQ(syncWrite.get(), S_OK);
    EXPECT_TRUE(node->WaitForValue("P06", 9));
    EXPECT_TRUE(node->WaitForValue("P07", 7));
    EXPECT_TRUE(Pump([&] { return std::ranges::count(sink->writesDone, 3U) == 1; }));
}

TEST(ServerArguments, TakeSwitchesInAnyCaseAndValuesJoinedOrNext) {
    const auto parse = [](std::vector<std::string> words) {
        std::vector<char*> arguments;
        for (std::string& word : words) arguments.push_back(word.data());
        return ParseServerArguments(arguments);
    };
    const ServerOptions joined = parse({"/InfoLevel=1", "/debug", "-embedding"});
    EXPECT_EQ(joined.infoLevel, 1);
    EXPECT_TRUE(joined.debug);
    EXPECT_TRUE(joined.onDemand);
    EXPECT_FALSE(joined.maxTransCount);
    EXPECT_EQ(parse({"-MaxTransCount=", "300"}).maxTransCount, 300);
    EXPECT_FALSE(parse({"-MaxTransCount=abc"}).maxTransCount);  // the options file's value stands
    EXPECT_FALSE(parse({"-MaxTransCount="}).maxTransCount);
    EXPECT_FALSE(parse({"InfoLevel=1"}).infoLevel);  // not a switch
    const ServerOptions registration = parse({"/RegServer"});
    EXPECT_TRUE(registration.registerServer);
    EXPECT_FALSE(registration.debug);
    EXPECT_TRUE(parse({"-UNREGSERVER"}).unregisterServer);
}

// A runtime of another project that is given the plant number of one that has ended is not served to its items.
TEST_F(OpcServer, ItemOfAPlantWhoseNumberAnotherRuntimeTookIsReportedUnknownAndDropped) {
    RemoteConnection connection;
    const auto server = Connect(connection);
    std::vector<std::uint32_t> handles;
    const auto items = AddGroup(*server, 100, {"P04"}, handles);
    ASSERT_TRUE(Pump([&] { return !sink->changes.empty(); }));
    const int plant = node->AdmId();
    const std::filesystem::path home = node->Home();
    node.reset();
    node.emplace(config, TestNodeOptions{.adminArguments = {"-TBeta", "-nNode1"}, .home = home});
    ASSERT_EQ(node->AdmId(), plant);
    ASSERT_TRUE(Pump([&] {
        return std::ranges::any_of(sink->changes,
                                   [](const auto& change) { return change.error == OPC_E_UNKNOWNITEMID; });
    })) << ServerLog();
    std::vector<HRESULT> errors;
    EXPECT_EQ(items->RemoveItems(handles, errors), S_FALSE);
}

// Started by hand on a display, the server shows its icon in the notification area of the desktop.
class OpcServerOnADesktop : public OpcServer {
protected:
    static void SetUpTestSuite() {
        if (!VELMORA_WITH_TRAY) {
            skip = "the server is built without the desktop, so without its icon";
            return;
        }
        skip = XServer::OnPath("trayer") ? XServer::Start() : "trayer is not installed";
    }
    static void TearDownTestSuite() { XServer::Stop(); }
    void SetUp() override {
        if (!skip.empty()) GTEST_SKIP() << skip;
        // A notification area at the top right of the screen, as a desktop's panel has.
        area.emplace(std::vector<std::string>{"trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
                                              "--height", "32", "--transparent", "false"});
    }

    // The windows of a process, with their names.
    static std::vector<std::pair<std::string, std::string>> Windows(int pid) {
        std::vector<std::pair<std::string, std::string>> windows;
        const std::string ids = XServer::Xdotool({"search", "--onlyvisible", "--pid", std::to_string(pid)}).output;
        std::istringstream lines{ids};
        for (std::string id; std::getline(lines, id);) {
            std::string name = XServer::Xdotool({"getwindowname", id}).output;
            if (name.ends_with('\n')) name.pop_back();
            windows.emplace_back(id, std::move(name));
        }
        return windows;
    }

    static std::string WindowNamed(int pid, std::string_view start) {
        for (const auto& [id, name] : Windows(pid)) {
            if (std::string_view{name}.starts_with(start)) return id;
        }
        return {};
    }

    inline static std::string skip;
    std::optional<ChildProcess> area;
};

TEST_F(OpcServerOnADesktop, TheIconShowsThePropertiesAndItsMenuStopsTheServerAfterAQuestion) {
    ChildProcess started({"opcdaserver"});
    const std::filesystem::path socket = RequireClassFile(kServerProgId).SocketPath();
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(socket); }));
    RemoteConnection connection;
    const auto server = Connect(connection);
    // The icon is the window named by the program's title.
    std::string icon;
    ASSERT_TRUE(WaitUntil([&] { return !(icon = WindowNamed(started.Id(), ToUtf8("Сервер данных OPC"_cp))).empty(); }));
    XServer::Xdotool({"mousemove", "--window", icon, "8", "8", "click", "--repeat", "2", "--delay", "80", "1"});
    ASSERT_TRUE(
        WaitUntil([&] { return !WindowNamed(started.Id(), ToUtf8("Свойства: Сервер данных OPC"_cp)).empty(); }));
    XServer::Xdotool({"key", "Return"});  // OK
    ASSERT_TRUE(WaitUntil([&] { return WindowNamed(started.Id(), ToUtf8("Свойства:"_cp)).empty(); }));

    // The last item, "О&становить", asks first while a client is connected; "Нет" keeps the server running. The menu
    // is a window of the icon's name, the question one of the full title.
    const auto named = [&](const std::string& name) {
        return std::ranges::count(Windows(started.Id()), name, &std::pair<std::string, std::string>::second);
    };
    const std::string menu = ToUtf8("Сервер данных OPC Data Access"_cp);
    const std::string title = ToUtf8("Сервер данных OPC Data Access Велмора-САУ"_cp);
    const auto chooseStop = [&] {
        XServer::Xdotool({"mousemove", "--window", icon, "8", "8", "click", "3"});
        ASSERT_TRUE(WaitUntil([&] { return named(menu) > 1; }));
        XServer::Xdotool({"key", "Up", "Return"});
    };
    const auto question = [&] { return named(title) > 0; };
    chooseStop();
    ASSERT_TRUE(WaitUntil(question));
    XServer::Xdotool({"key", "Right", "Return"});
    ASSERT_TRUE(WaitUntil([&] { return !question(); }));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(started.Wait(Deadline{0ms}), ChildProcess::kStillRunning);
    chooseStop();
    ASSERT_TRUE(WaitUntil(question));
    XServer::Xdotool({"key", "Return"});  // "Да"
    EXPECT_EQ(started.Wait(), 0) << started.Errors();
    EXPECT_THAT(ServerLog(), HasSubstr("Сервер OPC Data Access выгружен"_cp));
}

}  // namespace
}  // namespace velmora
