// The data library against a real node: its plant, its points, their values and writes.
#include <gmock/gmock.h>
#include <algorithm>
#include <array>
#include <csignal>
#include <memory>
#include <thread>

#include "core/log/log.h"
#include "core/queues/direct_queue.h"
#include "core/records/direct_command.h"
#include "core/shm/cycle_limits.h"
#include "opc/common/variant_change.h"
#include "opc/server/library/exports.h"
#include "opc/server/library/point_data.h"
#include "platform/os/cp1251.h"
#include "tests/support/child_process.h"
#include "tests/support/node/test_node.h"
#include "tests/support/wait_until.h"

namespace velmora {
namespace {

constexpr int kQueueBroker = 2;
constexpr int kControlManager = 57;

std::vector<std::string> lines;
void Collect(const char*, int level, const char* text) {
    lines.push_back(std::to_string(level) + " " + text);
}

std::u16string Text(char16_t* text) {
    std::u16string copy = text ? std::u16string{text} : std::u16string{};
    DllFreeMem(text);
    return copy;
}

class DataLibrary : public testing::Test {
protected:
    DataLibrary() {
        config.AddTask(kControlManager, TaskGroup::Calc);
        config.AddTask(kQueueBroker, TaskGroup::Link);
        temp = &config.AddPoint("TEMP1");
        temp->euMax = 200;
        flag = &config.AddPoint("FLAG", TBasicType::Bool);
        count = &config.AddPoint("COUNT", TBasicType::Int);
        hidden = &config.AddPoint("HIDDEN");
        hidden->infoLevel = InfoLevel::ProjectNodes;
        node.emplace(config, TestNodeOptions{.adminArguments = {"-TAlpha", "-nNode1"}});
        DllSetLogProc(&Collect);
        DllInitialize(0);
        SetInfoLevel(2);
    }
    ~DataLibrary() override {
        DllFinalize();
        DllSetLogProc(nullptr);
    }

    int Plant() { return GetPlantNoByName(u"Alpha - Node1"); }

    // TEMP1's quality, the same read alone and among several, or -1.
    std::int32_t TempQuality() {
        std::int32_t read = -1;
        std::int32_t severalRead = -1;
        HRESULT result = E_FAIL;
        const std::int32_t points[] = {temp->pointNo};
        if (GetPoint(Plant(), temp->pointNo, nullptr, &read, nullptr, nullptr, nullptr) != S_OK ||
            GetPointsData(Plant(), 1, points, nullptr, &severalRead, nullptr, nullptr, &result) != S_OK ||
            result != S_OK || severalRead != read) {
            return -1;
        }
        return read;
    }
    // TEMP1's quality as its item property, read from the run-time record, or -1.
    std::int32_t TempQualityProperty() {
        const std::uint32_t ids[] = {3};
        HRESULT results[1] = {};
        Variant values[1];
        if (GetPointOPCPropValues(Plant(), temp->pointNo, 1, ids, results, values) != S_OK) return -1;
        return values[0].AsInt();
    }
    static constexpr std::int32_t kGood = 0xC0;
    static constexpr std::int32_t kConfigurationError = 0x04;

    NodeConfig config;
    PointRecord* temp = nullptr;
    PointRecord* flag = nullptr;
    PointRecord* count = nullptr;
    PointRecord* hidden = nullptr;
    std::optional<TestNode> node;
};

TEST_F(DataLibrary, ListsTheReadyPlantAndItsVisiblePointsByName) {
    EXPECT_EQ(Plant(), node->AdmId());
    EXPECT_EQ(GetPlantNoByName(u"alpha - Node1"), -1);
    EXPECT_EQ(Text(GetPlantName(node->AdmId())), u"Alpha - Node1");

    char16_t** names = nullptr;
    std::int32_t* numbers = nullptr;
    std::int32_t count = 0;
    ASSERT_EQ(GetPoints(Plant(), 0, &names, &numbers, &count), S_OK);
    std::vector<std::u16string> listed;
    for (int index = 0; index < count; ++index) listed.push_back(Text(names[index]));
    DllFreeMem(names);
    DllFreeMem(numbers);
    EXPECT_THAT(listed, testing::ElementsAre(u"COUNT", u"FLAG", u"TEMP1"));

    EXPECT_EQ(GetPointNoByName(Plant(), u"TEMP1"), temp->pointNo);
    EXPECT_EQ(GetPointNoByName(Plant(), u"HIDDEN"), -1);
    EXPECT_EQ(Text(GetPointName(Plant(), hidden->pointNo)), u"HIDDEN");
    SetInfoLevel(1);
    EXPECT_EQ(GetPointNoByName(Plant(), u"HIDDEN"), hidden->pointNo);
    EXPECT_THAT(lines, testing::Contains(testing::HasSubstr("Loaded wrapper for admid")));
}

TEST_F(DataLibrary, ReadsValuesFromThePointsQueueAndRefusesNumbersOutsideTheTable) {
    node->Write(temp->pointNo, 12.5);
    double value = 0;
    std::int32_t quality = 0;
    std::int32_t varType = 0;
    ASSERT_TRUE(WaitUntil([&] {
        return GetPoint(Plant(), temp->pointNo, &value, &quality, nullptr, &varType, nullptr) == S_OK && value == 12.5;
    }));
    EXPECT_EQ(varType, VT_R8);
    EXPECT_EQ(GetPoint(Plant(), 0, &value, nullptr, nullptr, nullptr, nullptr), OPCSRV_E_NOCONFIG);
    EXPECT_EQ(
        GetPoint(Plant(), static_cast<int>(node->Shm().points.size()), nullptr, nullptr, nullptr, nullptr, nullptr),
        OPC_E_UNKNOWNITEMID);
    EXPECT_EQ(GetPoint(9999, temp->pointNo, nullptr, nullptr, nullptr, nullptr, nullptr), OPCSRV_E_NOCONFIG);

    // A point asked twice answers in both places, and the next call finds the table clean.
    const std::int32_t points[] = {temp->pointNo, 0, 9999, temp->pointNo};
    double values[4] = {};
    std::int32_t qualities[4] = {};
    HRESULT results[4] = {};
    for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(GetPointsData(Plant(), 4, points, values, qualities, nullptr, nullptr, results), S_OK);
        EXPECT_EQ(results[0], S_OK);
        EXPECT_EQ(values[0], 12.5);
        EXPECT_EQ(results[1], OPCSRV_E_NOCONFIG);
        EXPECT_EQ(results[2], OPC_E_UNKNOWNITEMID);
        EXPECT_EQ(results[3], S_OK);
        EXPECT_EQ(values[3], 12.5);
        EXPECT_EQ(qualities[3], qualities[0]);
    }

    // Listed in rising order or not, each point's value lands in its own place.
    node->Write(count->pointNo, 7);
    ASSERT_TRUE(WaitUntil([&] {
        return GetPoint(Plant(), count->pointNo, &value, nullptr, nullptr, nullptr, nullptr) == S_OK && value == 7;
    }));
    const int low = std::min<int>(temp->pointNo, count->pointNo);
    const int high = std::max<int>(temp->pointNo, count->pointNo);
    const double lowValue = low == temp->pointNo ? 12.5 : 7;
    const double highValue = high == temp->pointNo ? 12.5 : 7;
    for (const auto& listed : {std::array{0, low, 9999, high}, std::array{high, 0, low, -1}}) {
        double read[4] = {-1, -1, -1, -1};
        ASSERT_EQ(GetPointsData(Plant(), 4, listed.data(), read, nullptr, nullptr, nullptr, results), S_OK);
        for (std::size_t index = 0; index < listed.size(); ++index) {
            const int point = listed[index];
            const HRESULT expected = point == low || point == high ? S_OK
                                     : point == 0                  ? OPCSRV_E_NOCONFIG
                                                                   : OPC_E_UNKNOWNITEMID;
            EXPECT_EQ(results[index], expected) << index;
            if (expected == S_OK) {
                EXPECT_EQ(read[index], point == low ? lowValue : highValue) << index;
            }
        }
    }
}

TEST_F(DataLibrary, ValuesAreBadWhileTheQueueManagerIsDownAndGoodAgainOnceItIsBack) {
    node->Write(temp->pointNo, 12.5);
    ASSERT_TRUE(WaitUntil([&] { return TempQuality() == kGood; }));

    const Process queueManager = Process::Open(node->Task(kQueueBroker).processId);
    queueManager.Kill();
    ASSERT_TRUE(queueManager.WaitForEnd(kPatience));
    EXPECT_TRUE(WaitUntil([&] { return TempQuality() == kConfigurationError; })) << node->Journal();
    // The administrator starts another in its place.
    EXPECT_TRUE(WaitUntil([&] { return TempQuality() == kGood; })) << node->Journal();
}

// A held administrator leaves the queue manager running, and nothing renewing the values it serves.
TEST_F(DataLibrary, ValuesAreBadWhileTheAdministratorsCycleStandsStillAndGoodOnceItGoesOn) {
    node.reset();
    config.OwnNode().environment = "HangTime=1000";
    node.emplace(config, TestNodeOptions{.adminArguments = {"-TAlpha", "-nNode1"}});
    node->Write(temp->pointNo, 12.5);
    ASSERT_TRUE(WaitUntil([&] { return TempQuality() == kGood; }));

    const auto longest = std::chrono::milliseconds{LongestCycleStandstill(node->Shm())};
    const int administrator = node->Administrator().Id();
    HeldProcess held{administrator};
    ASSERT_TRUE(held);
    EXPECT_TRUE(
        WaitUntil([&] { return TempQuality() == kConfigurationError; }, Deadline{longest + std::chrono::seconds{10}}));
    EXPECT_EQ(TempQualityProperty(), kConfigurationError);

    ASSERT_TRUE(held.Continue());
    EXPECT_TRUE(WaitUntil([&] { return TempQuality() == kGood && TempQualityProperty() == kGood; })) << node->Journal();
}

// Bound to the plant when its cycle has stood still for long already, as a server started for a client then is.
TEST_F(DataLibrary, APlantFirstReadWhenItsCycleHasStoodStillForLongReadsBadAtOnce) {
    node.reset();
    config.OwnNode().environment = "HangTime=1000";
    node.emplace(config, TestNodeOptions{.adminArguments = {"-TAlpha", "-nNode1"}});
    node->Write(temp->pointNo, 12.5);
    node->WaitCycles(3);

    const auto longest = std::chrono::milliseconds{LongestCycleStandstill(node->Shm())};
    const int administrator = node->Administrator().Id();
    HeldProcess held{administrator};
    ASSERT_TRUE(held);
    const auto since = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitUntil([&] { return std::chrono::steady_clock::now() > since + longest; }, longest + kPatience));
    EXPECT_EQ(TempQuality(), kConfigurationError);

    ASSERT_TRUE(held.Continue());
    EXPECT_TRUE(WaitUntil([&] { return TempQuality() == kGood; })) << node->Journal();
}

TEST_F(DataLibrary, WriteIsJournalledAndQueuedForTheControlManager) {
    LogSetLevel(kLogWarning);  // attaching the plant brings the runtime level back, which the journal line needs
    ASSERT_EQ(SetPoint(Plant(), 1, temp->pointNo, 42, 0), S_OK);
    EXPECT_TRUE(node->WaitForValue(temp->pointNo, 42));
    EXPECT_TRUE(node->WaitForJournal("OPCDA: Команда управления УСТАНОВИТЬ ЗНАЧЕНИЕ, точка "_cp));
    EXPECT_EQ(SetPoint(9999, 1, temp->pointNo, 1, 0), OPCSRV_E_NOCONTROL);

    ASSERT_EQ(SetPoint(Plant(), 2, count->pointNo, 3.7, 0), S_OK);
    EXPECT_TRUE(node->WaitForValue(count->pointNo, 4));
    EXPECT_EQ(SetPoint(Plant(), 3, count->pointNo, 70000.7, 0), OPC_E_RANGE);
    EXPECT_TRUE(node->WaitForJournal("отклонена, значение вне диапазона типа точки"_cp));
    node->WaitCycles(2);
    EXPECT_EQ(node->Value(count->pointNo), 4);

    // In simulation the control manager drops the command: the client is told so rather than that it was written.
    MqQueue direct;
    ASSERT_EQ(DirectOpenQueue(node->Shm(), kMqVersion, direct), 0);
    ASSERT_GT(DirectSetStatus(direct, temp->pointNo, PointStatus::Simulated, kDirectStatusSet), 0);
    ASSERT_TRUE(WaitUntil([&] { return node->Status(temp->pointNo).Has(PointStatus::Simulated); }));
    EXPECT_EQ(SetPoint(Plant(), 4, temp->pointNo, 43, 0), OPC_E_BADRIGHTS);
    EXPECT_TRUE(node->WaitForJournal("отклонена, точка в режиме имитации"_cp));
    DirectCloseQueue(direct);

    // Now owned by a node out of reach: the write is refused rather than reported done.
    node->Shm().points[flag->pointNo].nodeNo = 2;
    EXPECT_EQ(SetPoint(Plant(), 5, flag->pointNo, 1, 0), OPCSRV_E_NOCONTROL);
    EXPECT_TRUE(node->WaitForJournal("отклонена, нет связи с узлом 2"_cp)) << node->Journal();
}

// Until the next collection the plant's binding is still in the table: it must not answer for a runtime that has
// ended with its last values as good, past a tenth of a second.
TEST_F(DataLibrary, AnEndedRuntimeIsNeitherReadNorWrittenBeforeItsBindingIsCollected) {
    const int plant = Plant();
    node->Write(temp->pointNo, 3);
    ASSERT_TRUE(WaitUntil([&] {
        double value = 0;
        return GetPoint(plant, temp->pointNo, &value, nullptr, nullptr, nullptr, nullptr) == S_OK && value == 3;
    }));
    node.reset();
    // An administrator seen running is taken to run on for a tenth of a second.
    std::this_thread::sleep_for(std::chrono::milliseconds{250});
    lines.clear();
    std::int32_t quality = 0;
    EXPECT_EQ(GetPoint(plant, temp->pointNo, nullptr, &quality, nullptr, nullptr, nullptr), OPCSRV_E_NOCONFIG);
    const std::int32_t points[] = {temp->pointNo};
    HRESULT results[1] = {};
    EXPECT_EQ(GetPointsData(plant, 1, points, nullptr, nullptr, nullptr, nullptr, results), OPCSRV_E_NOCONFIG);
    EXPECT_EQ(results[0], OPCSRV_E_NOCONFIG);
    EXPECT_EQ(SetPoint(plant, 1, temp->pointNo, 4, 0), OPCSRV_E_NOCONTROL);
    EXPECT_THAT(lines, testing::Contains("1 Required admid " + std::to_string(plant) + " no longer exists"));
}

// A point taken out of the configuration leaves its slot free: its last value is no longer served, nor is a write
// to its number taken as done.
TEST_F(DataLibrary, AFreedSlotIsNeitherReadNorWritten) {
    const int plant = Plant();
    const int number = temp->pointNo;
    node->Write(number, 3);
    ASSERT_TRUE(WaitUntil([&] {
        double value = 0;
        return GetPoint(plant, number, &value, nullptr, nullptr, nullptr, nullptr) == S_OK && value == 3;
    }));
    // Read among several before as after, so that what the library kept of the configuration is what changes.
    const std::int32_t before[] = {number};
    HRESULT served[1] = {};
    EXPECT_EQ(GetPointsData(plant, 1, before, nullptr, nullptr, nullptr, nullptr, served), S_OK);
    EXPECT_EQ(served[0], S_OK);
    NodeConfig::Remove(*temp);
    node->Reload(config);

    EXPECT_EQ(GetPoint(plant, number, nullptr, nullptr, nullptr, nullptr, nullptr), OPCSRV_E_NOCONFIG);
    const std::int32_t points[] = {number, count->pointNo};
    HRESULT results[2] = {};
    EXPECT_EQ(GetPointsData(plant, 2, points, nullptr, nullptr, nullptr, nullptr, results), S_OK);
    EXPECT_EQ(results[0], OPCSRV_E_NOCONFIG);
    EXPECT_EQ(results[1], S_OK);
    EXPECT_EQ(SetPoint(plant, 1, number, 4, 0), OPC_E_UNKNOWNITEMID);
}

TEST_F(DataLibrary, PropertiesComeFromTheRecordsInTheirTypes) {
    const std::uint32_t ids[] = {8, 2, 999, 5, 104};
    HRESULT results[5] = {};
    Variant values[5];
    EXPECT_EQ(GetPointOPCPropValues(Plant(), temp->pointNo, 5, ids, results, values), S_FALSE);
    EXPECT_TRUE(values[0] == Variant(VarArray{0.0, 200.0}));
    EXPECT_EQ(VarTypeOf(values[1]), VT_R8);
    EXPECT_EQ(results[2], OPC_E_INVALID_PID);
    EXPECT_TRUE(values[3] == Variant{3});
    EXPECT_TRUE(values[4] == Variant{0.0});

    const std::uint32_t boolIds[] = {8, 7};
    EXPECT_EQ(GetPointOPCPropValues(Plant(), flag->pointNo, 2, boolIds, results, values), S_OK);
    EXPECT_TRUE(values[0] == Variant(VarArray{"true", "false"}));
    EXPECT_TRUE(values[1] == Variant{2});
}

TEST(PointQuality, FollowsTheFirstFaultThenRefinesAGoodOne) {
    const struct {
        PointStatusWord status;
        double time;
        std::int32_t quality;
    } kCases[] = {
        {PointStatus::IoError | PointStatus::NetError, 100, 0x44},
        {PointStatus::ShortCircuit, 0, 0x18},
        {PointStatus::LL | PointStatus::HH, 100, 0xC1},
        {PointStatus::HH | PointStatus::Simulated, 100, 0xDA},
        {PointStatus::NetError | PointStatus::Simulated, 100, 0x44},
        {PointStatus::Gradient, 100, 0x50},
        // Invalid is bad: over the uncertain qualities, and over the last usable value of a lost link.
        {PointStatus::Gradient | PointStatus::Invalid, 100, 0x00},
        {PointStatus::NetError | PointStatus::Invalid, 100, 0x00},
        {PointStatus::IoError | PointStatus::Invalid, 100, 0x0C},
        {PointStatus::Invalid, 0, 0x18},
        {{}, 100, 0xC0},
    };
    for (const auto& c : kCases) EXPECT_EQ(PointQuality(c.status, c.time), c.quality) << c.status.Bits();
}

}  // namespace
}  // namespace velmora
