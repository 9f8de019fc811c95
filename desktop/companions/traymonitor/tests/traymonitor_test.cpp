#include <gtest/gtest.h>

#include <sstream>

#include "desktop/companions/traymonitor/runtime_props_form.h"
#include "platform/os/cp1251.h"
#include "platform/remote/net/hosts.h"
#include "runtime/tasks/testing/stepped_node.h"
#include "tests/support/child_process.h"
#include "tests/support/node/test_node.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"

namespace velmora {
namespace {

constexpr int kTrayMonitor = 58;

TEST(TrayMonitor, WithoutADisplayThatAnswersItFollowsItsRuntimeWithoutAnIcon) {
    const SilentXServer silent;
    for (const std::string& display : {std::string{}, silent.Display()}) {
        NodeConfig config;
        config.AddTask(kTrayMonitor, TaskGroup::Hmi).waitMode = TaskWaitMode::None;
        TestNode node{config, {.environment = {"DISPLAY=" + display, "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="}}};
        ASSERT_TRUE(node.WaitForJournal("Конфигурация обновлена"_cp)) << display << node.Journal();
        EXPECT_TRUE(WaitUntil([&] { return node.Task(kTrayMonitor).status == TaskStatus::Ready; })) << node.Journal();
        EXPECT_EQ(node.Stop(), 0) << node.Journal();
    }
}

TEST(TrayMonitor, AStopThatComesWithWorkAndCfgEndsItAfterThem) {
    SteppedNode node;
    node.List(kTrayMonitor, "traymonitor");
    ChildProcess& tray = node.Adopt(kTrayMonitor, ChildProcess{SteppedNode::Command({"traymonitor", "-g12"}),
                                                               {.environment = {"DISPLAY=", "WAYLAND_DISPLAY="}}});
    node.Send(kTrayMonitor, TaskEvt::Stop, SignalFlags::NoWake);
    node.Send(kTrayMonitor, TaskEvt::Cfg, SignalFlags::NoWake);
    node.Send(kTrayMonitor, TaskEvt::Work);
    EXPECT_EQ(tray.Wait(), 0) << tray.Errors();
    const std::string journal = node.JournalText();
    const size_t work = journal.find("Принято событие WORK 1 раз"_cp);
    const size_t cfg = journal.find("Принято событие CFG 1 раз"_cp);
    const size_t end = journal.find("Остановка по событию STOP"_cp);
    ASSERT_NE(end, std::string::npos) << journal;
    EXPECT_LT(work, cfg) << journal;
    EXPECT_LT(cfg, end) << journal;
}

TEST(TrayMonitor, TheUsageNamesTheProgramThenItsVersion) {
    const ProgramResult usage =
        RunProgram({"traymonitor", "-?"}, {}, {.environment = {"DISPLAY=", "WAYLAND_DISPLAY="}});
    const std::string text = FromUtf8(usage.output + usage.errors);  // the terminal's text
    std::vector<std::string> lines;
    std::istringstream stream{text};
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 5u) << text;
    EXPECT_EQ(lines[0], "Значок области уведомлений для среды исполнения Велмора-САУ"_cp);
    EXPECT_TRUE(lines[1].starts_with("Версия "_cp)) << text;
    EXPECT_FALSE(lines[2].empty()) << text;
    EXPECT_EQ(lines[3], "") << text;
    EXPECT_EQ(lines[4], "Команда: traymonitor -A номер [-g уровень] [-t номер]"_cp);
}

TEST(TrayMonitor, TheStateOfTheRuntimeInWords) {
    RootEntry entry{};
    SegmentHeader header{};
    TaskRuntime own{};
    entry.projectName = "Plant";
    entry.projectServers = "localhost";
    entry.nodeName = "PLC1";
    header.upTime = (2 * 24 + 12) * 3600 * 1000.0;
    RuntimeState state = ReadRuntimeState(entry, header, own);
    EXPECT_EQ(state.project, "Plant на Мой компьютер"_cp);
    EXPECT_EQ(state.status, "Запуск"_cp);
    EXPECT_EQ(state.upTime, "2 дней 12:00:00"_cp);

    entry.flags.Set(RootEntryFlags::Ready);
    EXPECT_EQ(ReadRuntimeState(entry, header, own).status, "Стоп"_cp);
    own.flags.Set(TaskFlags::Cycle);
    own.status = TaskStatus::Config;
    EXPECT_EQ(ReadRuntimeState(entry, header, own).status, "Обновление конфигурации"_cp);
    own.status = TaskStatus::Ready;
    EXPECT_EQ(ReadRuntimeState(entry, header, own).status, "Работает"_cp);
    EXPECT_EQ(DisplayHostName("server2"), "server2");
    EXPECT_EQ(DisplayHostName("мой компьютер"_cp), "Мой компьютер"_cp);
}

}  // namespace
}  // namespace velmora
