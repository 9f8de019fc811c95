// opcdaio on a stepped node, with no OPC server to reach: how devices become links and what the points show.
#include <gmock/gmock.h>

#include "opc/client/opc_io.h"
#include "runtime/io/testing/stepped_io.h"
#include "tests/support/wait_until.h"

namespace velmora {
namespace {

using ::testing::HasSubstr;

std::string Cp(std::string_view text) {
    return std::string{text};
}

// The dump's lines, which end with the Russian closing line.
std::string Dump(SteppedIo& io) {
    io.TakeJournal();
    io.Node().Send(49, TaskEvt::LogCfg);
    const std::string end = Cp("*** Конец конфигурации opcdaio ***"_cp);
    if (!WaitUntil([&] { return io.Node().JournalText().find(end) != std::string::npos; })) return {};
    return io.TakeJournal();
}

TEST(OpcDaIo, LinksItsDevicesAndShowsAServerThatCannotBeReached) {
    SteppedIo io{{"opcdaio", 49, 50}};
    NodeConfig& config = io.config;
    const DeviceRow server{kHwOpcServer, "Velmora.Test.Absent", "AsyncWrite=1\nUpdateRate=0"};
    DeviceRecord& tag = config.AddChain({server, {kHwOpcGroup, "Fast"}, {kHwOpcTag, "A"}});
    PointRecord& level = config.AddInput("Level", TBasicType::Lreal, tag);
    PointRecord& valve =
        config.AddOutput("Valve", TBasicType::Lreal, config.AddChain({server, {kHwOpcTag, "Plant\\Valve"}}));
    DeviceRecord& serverDevice = config.Get<DeviceRecord>(config.Get<DeviceRecord>(tag.parentNo).parentNo);
    PointRecord& online = config.AddDiagnostic("Online", serverDevice);
    PointRecord& unnamed = config.AddInput(
        "Unnamed", TBasicType::Lreal, config.AddChain({{kHwOpcServer, " "}, {kHwOpcGroup, "G"}, {kHwOpcTag, "B"}}));
    DeviceRecord& offTag = config.AddChain({server, {kHwOpcGroup, "Off"}, {kHwOpcTag, "C"}});
    PointRecord& off = config.AddInput("Off", TBasicType::Lreal, offTag);
    config.Get<DeviceRecord>(offTag.parentNo).flags = DeviceFlags::IoDisabled;
    PointRecord& deep = config.AddInput(
        "Deep", TBasicType::Lreal, config.AddChain({server, {kHwOpcGroup, "G"}, {kHwOpcGroup, "H"}, {kHwOpcTag, "D"}}));
    io.Point(deep).value = 7;
    // An output point reads back through the read tag that is its device.
    PointRecord& echo = config.AddOutput("Echo", TBasicType::Lreal,
                                         config.AddChain({server, {kHwOpcGroup, "Fast"}, {kHwOpcTag, "EchoSet"}}));
    DeviceRecord& readBack = config.AddChain({server, {kHwOpcGroup, "Fast"}, {kHwOpcTag, "Echo"}});
    readBack.ioType = IoType::Input;
    echo.deviceNo = readBack.deviceNo;

    const ChildProcess& task = io.Start();
    const std::string journal = io.TakeJournal();
    EXPECT_THAT(journal, HasSubstr(Cp("не указано имя OPC сервера"_cp)));
    EXPECT_THAT(journal, HasSubstr(Cp("отключено пользователем"_cp)));
    EXPECT_THAT(journal,
                HasSubstr(Cp("Конфигурация обновлена: входных точек 4, выходных 2, диагностических 1, серверов 1"_cp)));
    io.Cycle();
    EXPECT_EQ(io.Faults(level), PointStatus::IoError);
    EXPECT_EQ(io.Faults(valve), PointStatus::IoError);
    EXPECT_EQ(io.Faults(online), PointStatusWord{});
    EXPECT_EQ(io.Value(online), 0.0);
    EXPECT_EQ(io.Faults(unnamed), PointStatus::ConfigError);
    EXPECT_EQ(io.Faults(off), PointStatus::IoDisabled);
    EXPECT_EQ(io.Faults(deep), PointStatusWord{}) << "a chain deeper than server, group and tag is not ours";
    EXPECT_EQ(io.Value(deep), 7);

    const std::string dump = Dump(io);
    EXPECT_THAT(dump, HasSubstr(Cp("Velmora.Test.Absent: интерфейс OPC DA 1.0, состояние DOWN"_cp)));
    EXPECT_THAT(dump, HasSubstr("  Параметры: AsyncWrite=1, WriteTimeout=0, ForceWrite=0"_cp));
    EXPECT_THAT(dump, HasSubstr(Cp("Группа \"Fast\": интерфейс OPC DA 1.0, тегов 3, состояние DOWN"_cp)));
    EXPECT_THAT(dump, HasSubstr(Cp("Тег \"Plant\\Valve\": доступ \"запись\", тип данных VT_DEFAULT"_cp)));
    EXPECT_THAT(dump, HasSubstr(Cp("Точки: входных 4, выходных 2, диагностических 1"_cp)));

    EXPECT_EQ(task.Stop(), 0);
    for (const PointRecord* point : {&level, &valve, &online}) EXPECT_EQ(io.Faults(*point), PointStatus::ConfigError);
}

}  // namespace
}  // namespace velmora
