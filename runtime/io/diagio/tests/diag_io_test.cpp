// The alarms by their thresholds, and diagio on a running node against free.
#include <gmock/gmock.h>

#include "runtime/io/diagio/diag_io.h"
#include "runtime/io/frame/chain_matcher.h"
#include "tests/support/child_process.h"
#include "tests/support/node/test_node.h"

namespace velmora::diag {
namespace {

using F = DiagEntryFlags;
using H = HardwareErrors;

constexpr FlagSet<F> kSized = F::Present | F::FirstValid | F::SecondValid;

TEST(DiagEvaluate, RaisesAlarmsAboveTheirThresholds) {
    NodeDiagnostic area;
    area.host.drives[0] = {kSized, 1000, 200};  // 80 % full
    area.host.drives[1] = {kSized, 1000, 199};
    area.host.drives[2] = {kSized, 0, 0};
    area.host.memory = {kSized, 1000, 500};
    area.host.networks[0] = {F::Present | F::FirstValid, 0, 0};
    area.host.networks[1] = {F::Present | F::SecondValid, 0, 0};  // up, with no speed known
    area.ups = {.quality = UpsQuality::Delivered | UpsQuality::Status,
                .status = UpsStatus::OnBattery,
                .filteredRuntimeMinutes = 4};
    area.hardwareErrors = H::VelNet;
    DiagEvaluate(area, {});
    EXPECT_FALSE(area.host.drives[0].flags.Has(F::Alarm));
    EXPECT_TRUE(area.host.drives[1].flags.Has(F::Alarm));
    EXPECT_TRUE(area.host.drives[2].flags.Has(F::Alarm)) << "no size at all";
    EXPECT_FALSE(area.host.memory.flags.Has(F::Alarm));
    EXPECT_TRUE(area.host.networks[0].flags.Has(F::Alarm));
    EXPECT_FALSE(area.host.networks[1].flags.Has(F::Alarm));
    EXPECT_EQ(area.hardwareErrors, H::VelNet | H::Hdd | H::Net | H::UpsRuntime);
    EXPECT_EQ(area.hardwareMask, H::Hdd | H::Ram | H::Net | H::Ups | H::UpsRuntime);

    area.ups.filteredRuntimeMinutes = 5;
    area.host.drives[1].freeMb = 400;
    area.host.drives[2].flags = {};
    DiagEvaluate(area, {});
    EXPECT_EQ(area.hardwareErrors, H::VelNet | H::Net) << "cleared once the cause is gone";
}

TEST(DiagDecodeParam, ValidityFollowsTheEntry) {
    NodeDiagnostic area;
    const SegmentHeader header{.cycleSize = 500};
    area.host.drives[2] = {kSized | F::Alarm, 1000, 100};
    EXPECT_EQ(DiagDecodeParam(area, header, Group::Drive, 2, 0).value, 1000);
    EXPECT_TRUE(DiagDecodeParam(area, header, Group::Drive, 2, 3).valid);
    EXPECT_EQ(DiagDecodeParam(area, header, Group::Drive, 2, 3).value, 900);
    EXPECT_FALSE(DiagDecodeParam(area, header, Group::Drive, 3, 0).valid) << "no fourth drive";
    area.ups = {.quality = UpsQuality::Delivered, .status = UpsStatus::NoComm};
    EXPECT_TRUE(DiagDecodeParam(area, header, Group::Ups, 0, 1).valid);
    EXPECT_EQ(DiagDecodeParam(area, header, Group::Ups, 0, 9).value, 0);
    area.runtimeErrors = RuntimeErrors::PointOff;
    area.runtimeMask = RuntimeErrors::PointOff;
    EXPECT_EQ(DiagDecodeParam(area, header, Group::Errors, 0, 43).value, 1);
    area.programMask = ProgramDiagFlags::SicError;
    EXPECT_TRUE(DiagDecodeParam(area, header, Group::Errors, 0, 40).valid);
    EXPECT_EQ(DiagDecodeParam(area, header, Group::Runtime, 0, 0).value, 500);
    EXPECT_FALSE(DiagDecodeParam(area, header, Group::Runtime, 0, 1).valid);
}

std::uint64_t FreeColumn(int column) {
    ChildProcess child{{"free", "-m"}};
    EXPECT_EQ(child.Wait(), 0);
    std::istringstream output{child.Output()};
    std::string line, field;
    std::getline(output, line);
    std::getline(output, line);
    std::istringstream fields{line};
    for (int i = 0; i <= column; ++i) fields >> field;
    return std::stoull(field);
}

TEST(DiagIo, KeepsTheHostAreaAndItsPointsCurrent) {
    NodeConfig config;
    config.AddTask(18, TaskGroup::Input);
    const DeviceRow root{4, 0, "ScanDelay=50"};
    const auto parameter = [&](const DeviceRow& group, int number) -> DeviceRecord& {
        DeviceRecord& row = config.AddChain({root, group, {kHwParameter, number}});
        row.ioType = IoType::Input;
        return row;
    };
    const PointRecord& memory = config.AddInput("Memory", TBasicType::Dint, parameter({222, 0}, 0));
    const PointRecord& cycle = config.AddInput("Cycle", TBasicType::Dint, parameter({220, 0}, 0));
    const PointRecord& load = config.AddInput("Load", TBasicType::Lreal, parameter({230, 0}, 3));
    const PointRecord& ups = config.AddInput("Ups", TBasicType::Dint, parameter({224, 0}, 3));
    const PointRecord& drive = config.AddInput("Drive", TBasicType::Dint, parameter({221, 5}, 0));
    config.AddInput("Adapter", TBasicType::Dint, parameter({223, 7}, 9));
    DeviceRecord& alarmRow = config.AddChain({root, {222, 0}, {kHwParameter, 2}});
    alarmRow.ioType = IoType::None;  // a row of a diagnostic point
    const PointRecord& alarm = config.AddDiagnostic("RamAlarm", alarmRow);
    // The point's kind decides alone: an output on a parameter is not ours, a diagnostic point links on any row.
    config.AddOutput("NotOurs", TBasicType::Dint, parameter({222, 0}, 1));
    const PointRecord& rowless = config.AddDiagnostic("FreeHealth", parameter({222, 0}, 1));
    TestNode node{config};
    const auto delivered = [&](const PointRecord& point) { return !node.Status(point).Has(PointStatus::IoError); };

    EXPECT_TRUE(node.WaitForStatus(drive, PointStatus::ConfigError));
    EXPECT_TRUE(node.WaitForJournal("disabled: 5 - invalid HDD number"));
    EXPECT_TRUE(node.WaitForJournal("disabled: 7 - invalid NET number"));
    EXPECT_TRUE(node.WaitForJournal("disabled: 9 - invalid param number")) << "each check has its say";
    EXPECT_TRUE(WaitUntil([&] { return delivered(memory) && node.Value(memory) > 0; }));
    EXPECT_NEAR(node.Value(memory), FreeColumn(1), 1);
    EXPECT_NEAR(node.Shm().diagnostic->host.memory.freeMb, FreeColumn(6), 256);
    EXPECT_TRUE(delivered(cycle));
    EXPECT_GT(node.Value(cycle), 0);
    EXPECT_TRUE(WaitUntil([&] { return delivered(load); }));
    EXPECT_TRUE(node.WaitForStatus(ups, PointStatus::IoError)) << "no UPS on this node";
    EXPECT_TRUE(delivered(alarm));
    EXPECT_TRUE(WaitUntil([&] { return delivered(rowless) && node.Value(rowless) > 0; }));
    EXPECT_TRUE(node.WaitForJournal("SHM update: input points 6, diagnostic 2"));
    EXPECT_TRUE(node.Shm().diagnostic->hardwareMask.Has(H::Ram));

    node.SetLogLevel(18, kLogMaxLevel);
    config.AddInput("CycleNo", TBasicType::Dint, parameter({220, 0}, 8));
    node.Reload(config);
    EXPECT_TRUE(node.WaitForJournal("UpdateConfig(): nApplyAreas = 0x"));
    node.Signal(18, TaskEvt::LogCfg);
    EXPECT_TRUE(node.WaitForJournal("Recv LOG_CFG event 1 times ("));
    EXPECT_TRUE(node.WaitForJournal("device RAM, param 0, value"));
    EXPECT_EQ(node.Stop(), 0);
}

}  // namespace
}  // namespace velmora::diag
