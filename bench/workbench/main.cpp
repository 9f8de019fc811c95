// The workbench on an X server of its own and a project of the real project server: the program's start until its
// window shows the last project open; the window idle with that project and 20 tabs, in CPU and timers; and one
// selection among 5,000 items of the navigator, in refreshes and main-thread time after the refresh delay.
#include <sys/resource.h>
#include <time.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/report.h"
#include "desktop/common/browse/history.h"
#include "desktop/common/datatree/data_tree.h"
#include "desktop/common/datatree/views/tree_view.h"
#include "desktop/workbench/shell/editor_interfaces.h"
#include "desktop/workbench/shell/editor_tab.h"
#include "desktop/workbench/shell/main_form.h"
#include "desktop/workbench/shell/shell_plugins.h"
#include "desktop/workbench/startup_values.h"
#include "platform/controls/services/message_box.h"
#include "platform/os/cp1251.h"
#include "platform/os/io/socket.h"
#include "platform/os/settings_store.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "server/interfaces/socket_settings.h"
#include "tests/support/child_process.h"
#include "tests/support/project/test_project.h"
#include "tests/support/sandbox.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"

namespace velmora {
namespace {

using bench::Seconds;
using Clock = std::chrono::steady_clock;

constexpr int kStartRuns = 5;
constexpr int kTabs = 20;
constexpr auto kIdleTime = std::chrono::seconds{21};  // one keep-alive of the server module
constexpr int kItems = 5'000;
constexpr int kSelections = 5;

Seconds ThreadCpu() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return Seconds{now.tv_sec + now.tv_nsec / 1e9};
}

Seconds ProcessCpu() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; };
    return Seconds{seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

// Runs the event loop for a while without spinning.
void Rest(std::chrono::milliseconds time) {
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

// From the start of the program until a visible window shows the project in its title; the program is then ended.
Seconds StartTime(const std::string& titlePattern) {
    const Clock::time_point start = Clock::now();
    ChildProcess workbench{{"workbench"}};
    Seconds elapsed{-1};
    while (Clock::now() - start < std::chrono::seconds{30} && workbench.IsRunning()) {
        if (XServer::Xdotool({"search", "--onlyvisible", "--name", titlePattern}).exitCode == 0) {
            elapsed = Clock::now() - start;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds{5});
    }
    workbench.Stop();
    if (elapsed < Seconds{0}) throw std::runtime_error{"the workbench showed no project: " + workbench.Errors()};
    return elapsed;
}

// Counts the timer events of the program by the class of their receivers.
class TimerCount : public QObject {
public:
    std::map<std::string, int> byReceiver;
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() != QEvent::Timer) return false;
        std::string name = receiver->metaObject()->className();
        for (const QObject* owner = receiver->parent(); owner != nullptr; owner = owner->parent()) {
            name += std::string{" in "} + owner->metaObject()->className();
        }
        if (const auto* timer = qobject_cast<const QTimer*>(receiver)) {
            name += " of " + std::to_string(timer->interval()) + " ms";
        }
        ++byReceiver[name];
        return false;
    }
};

// A navigator of one folder with many items, for the selection.
class TBenchItem : public TDataTreeItem {
public:
    explicit TBenchItem(int children) : children_{children} {
        SetCapability(TDataTreeCapability::HasChildren, children > 0);
    }
    void LoadItems(bool mode, bool loaded, bool recursive) override {
        if (loaded != ItemsLoaded()) return;
        if (GetItemCount() == 0 && children_ > 0) {
            BeginUpdate();
            for (int index = 0; index < children_; ++index) {
                TDataTreeItem* item = Create<TBenchItem>(this, children_ == 1 ? kItems : 0);
                item->SetItemId(index + 1);
                item->SetItemName(children_ == 1 ? "Items" : "Item " + std::to_string(index + 1));
            }
            EndUpdate();
        }
        TDataTreeItem::LoadItems(mode, loaded, recursive);
    }

private:
    int children_;
};

class TBenchSource : public TDataTreeSource {
public:
    TDataTreeItem* CreateRootItem() override { return TDataTreeItem::Create<TBenchItem>(nullptr, 1); }
};

class TBenchNavigator : public IWorkbenchNavigator {
public:
    TBenchNavigator() : source_{NewOwned<TBenchSource>()} {}
    TDataTreeSource& Source() override { return *source_; }
    void OpenProject(const std::string&, const std::string&, bool, const std::string&) override {}
    bool CloseQuery() override { return true; }
    TRootType RootType() const override { return TRootType::rtSimple; }
    void SetRootType(TRootType) override {}
    TGroupMode GroupMode() const override { return TGroupMode::gmAggrs; }
    void SetGroupMode(TGroupMode) override {}
    std::optional<TRecentProject> ShownProject() const override { return std::nullopt; }
    void OpenDatabaseFile(const std::filesystem::path&) override {}
    bool ImportMedia(TDataTreeItem&, const std::filesystem::path&) override { return false; }
    std::optional<TRecentProject> ProjectOf(const TDataTreeItem&) const override { return std::nullopt; }
    TDataTreeItem* AddServer(const std::string&) override { return nullptr; }

private:
    Owned<TBenchSource> source_;
};

int Run() {
    bench::Report report;
    if (const std::string why = XServer::Start("1280x1024x24"); !why.empty()) {
        std::printf("skipped: %s\n", why.c_str());
        return 1;
    }
    // Projects on 127.0.0.1 are reached over TCP through the service, as on a workstation.
    ChildProcess service{{"projecthubsvc"}};
    const Endpoint serviceEnd{kLoopbackAddress, kDefaultSocketServerPort};
    if (!WaitUntil([&] { return StreamSocket{}.Connect(serviceEnd, {kPatience}) == IoStatus::Ok; })) {
        std::printf("the socket service did not start: %s\n", service.Errors().c_str());
        return 1;
    }
    // Its administrator has no password, so the project opens without a prompt.
    ProjectBuilder project{FreshProject()};
    const std::string server = "127.0.0.1";
    SettingsKey{SettingsRoot::User, kWorkbenchSettingsKey}
        .Child(kRecentProjectsSection)
        .Write("Project0", MakeEntry(server, project.Guid(), project.Name()));

    std::vector<Seconds> starts;
    const std::string title = "^" + project.Name() + " ";
    report.AtMost("first start, with cold caches of fonts and libraries", StartTime(title), std::chrono::seconds{2});
    for (int run = 0; run < kStartRuns; ++run) starts.push_back(StartTime(title));
    report.AtMost("start to the window with the last project open (median of 5)", bench::Percentile(starts, 0.5),
                  std::chrono::seconds{2});

    SetStartupValues(MakeStartupValues());
    StartTestApplication();
    // A box would stop the figures: it is written out and answered.
    SetMessageBoxHandler([](const TMessageBox& box) {
        std::printf("  message: %s\n", ToUtf8(box.text).c_str());
        return TModalResult::mrOk;
    });
    {
        TMainForm window{MainFormPaths{}};
        window.show();
        window.OpenProject(server, project.Guid(), project.Name());
        for (int tab = 0; tab < kTabs; ++tab) {
            window
                .FindOrCreateEditorTab({.editorType = kSchemeEditorType,
                                        .serverName = server,
                                        .projectGuid = project.Guid(),
                                        .caption = "Tab " + std::to_string(tab + 1)})
                .SetEditor(new QWidget);
        }
        Rest(std::chrono::milliseconds{1000});
        TimerCount timers;
        qApp->installEventFilter(&timers);
        const Seconds cpuBefore = ProcessCpu();
        const Clock::time_point idleStart = Clock::now();
        Rest(kIdleTime);
        const double share = (ProcessCpu() - cpuBefore) / Seconds{Clock::now() - idleStart};
        qApp->removeEventFilter(&timers);
        report.AtMost("idle with a project and 20 tabs", share * 100, 1.0, "% of a core");
        std::string fired;
        for (const auto& [receiver, count] : timers.byReceiver) {
            fired += (fired.empty() ? "" : ", ") + receiver + " " + std::to_string(count);
        }
        std::printf("  timers fired in 21 s of idle: %s\n", fired.empty() ? "none" : fired.c_str());
    }

    Plugins().navigator = [](TRootType) { return std::make_unique<TBenchNavigator>(); };
    {
        TMainForm window{MainFormPaths{}};
        window.show();
        Rest(std::chrono::milliseconds{500});
        TDataTreeView& tree = window.ProjectTreeView(0);
        QTreeWidgetItem* folder = tree.topLevelItem(0);
        folder->setExpanded(true);
        Rest(std::chrono::milliseconds{300});
        // An item among the 5,000, and their folder, whose list the explorer then shows.
        const auto select = [&](const std::function<QTreeWidgetItem*(int)>& item, std::string_view name) {
            std::vector<Seconds> costs;
            int refreshes = 0;
            for (int selection = 0; selection < kSelections; ++selection) {
                tree.setCurrentItem(folder->child(0));
                Rest(std::chrono::milliseconds{400});
                const int before = window.RefreshCount();
                tree.setCurrentItem(item(selection));
                // The delay passes with the thread asleep; what it spends after it is the refresh and its paint.
                Rest(std::chrono::milliseconds{240});
                const Seconds cpu = ThreadCpu();
                Rest(std::chrono::milliseconds{200});
                costs.push_back(ThreadCpu() - cpu);
                refreshes = std::max(refreshes, window.RefreshCount() - before);
            }
            report.AtMost(std::string{"refreshes after selecting "} + std::string{name}, refreshes, 1, "");
            report.AtMost(std::string{"main-thread time after the delay, "} + std::string{name} + " (median)",
                          bench::Percentile(costs, 0.5), std::chrono::milliseconds{10});
        };
        select([&](int selection) { return folder->child(kItems / 2 + selection); }, "one of 5,000 items");
        select([&](int) { return folder; }, "their folder");
    }
    Plugins().navigator = nullptr;
    XServer::Stop();
    return report.ExitCode();
}

}  // namespace
}  // namespace velmora

int main() {
    velmora::EnterSandbox();
    return velmora::Run();
}
