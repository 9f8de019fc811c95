#include "desktop/operatorview/station_task.h"

#include <QApplication>
#include <QThread>
#include <atomic>

#include "desktop/common/forms/controls/small_controls.h"
#include "desktop/companions/runtimeadmin/user_monitor.h"
#include "desktop/operatorview/config_load.h"
#include "desktop/operatorview/control_commands.h"
#include "desktop/operatorview/journal.h"
#include "desktop/operatorview/main_window.h"
#include "desktop/operatorview/media_bridge.h"
#include "desktop/operatorview/operator_desktop.h"
#include "desktop/operatorview/scheme_container.h"
#include "desktop/operatorview/sources/event_source.h"
#include "desktop/operatorview/sources/trend_source.h"
#include "desktop/operatorview/station.h"
#include "desktop/operatorview/user_session.h"
#include "desktop/operatorview/work_cycle.h"
#include "platform/base/strings.h"
#include "platform/controls/services/main_thread.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

std::stop_source& MainThreadCalls() {
    static std::stop_source calls;
    return calls;
}

void JournalException(const std::exception& error) {
    Journal(kJournalError, "%s\n", ReplaceLineBreaks(error.what()));
}

// Owned by the station and freed in the reverse order of their making.
struct StationObjects {
    Owned<TMsDesktop> desktop;
    Owned<TMsContainer> container;
    Owned<TImageStore> images;
    Owned<TSoundStore> sounds;
    Owned<TMsTrendServer> trends;
    Owned<TMsEventServer> events;
};

StationObjects& Objects() {
    static StationObjects objects;
    return objects;
}

}  // namespace

bool OnMainThread(const std::function<void()>& work) {
    bool failed = false;
    const auto guarded = [&work, &failed] {
        try {
            work();
        } catch (const std::exception& error) {
            JournalException(error);
            failed = true;
        }
    };
    if (qApp == nullptr || QThread::currentThread() == qApp->thread()) {
        guarded();
    } else {
        Synchronize(guarded, MainThreadCalls().get_token());
    }
    return !failed;
}

namespace {

// A work cycle or a configuration load that failed leaves the station's status where it was, WORK or CONFIG.
void PassOnMainThread(const std::function<void()>& work) {
    if (!OnMainThread(work)) throw EPassFailed{};
}

}  // namespace

void CancelMainThreadCalls() {
    MainThreadCalls().request_stop();
}

void CreateStationObjects() {
    OperatorTask& station = Station();
    StationObjects& objects = Objects();
    objects.desktop = NewOwned<TMsDesktop>();
    objects.container = NewOwned<TMsContainer>();
    objects.images = MakeImageStore();
    objects.sounds = MakeSoundStore();
    objects.trends = NewOwned<TMsTrendServer>();
    objects.events = NewOwned<TMsEventServer>();
    station.desktop = objects.desktop.Get();
    station.container = objects.container.Get();
    station.imageStore = objects.images.Get();
    station.soundStore = objects.sounds.Get();
    station.trendServer = objects.trends.Get();
    station.eventServer = objects.events.Get();
    ResetUserSession();
    InitUserMonitor();
}

void LeaveRuntime() {
    OperatorTask& station = Station();
    if (station.desktop != nullptr) station.desktop->SaveDesktop();
    LogoffUser(" (завершение работы)"_cp);
    TMsMainForm::AllowClosing();
    // A modal scheme or dialog ends its loop; what it shows is freed once the main loop has returned.
    while (QWidget* const modal = QApplication::activeModalWidget()) {
        modal->close();
        if (QApplication::activeModalWidget() == modal) break;
    }
    DetachStation();
    QCoreApplication::quit();
}

void FreeStationObjects() {
    OperatorTask& station = Station();
    if (station.container == nullptr) return;
    TMsMainForm::AllowClosing();
    StationObjects& objects = Objects();
    for (TMsTemplateForm* const window : std::vector{TMsTemplateForm::All()}) delete window;
    objects.container.Reset();
    objects.desktop.Reset();
    objects.images.Reset();
    objects.sounds.Reset();
    objects.trends.Reset();
    objects.events.Reset();
    station.desktop = nullptr;
    station.container = nullptr;
    station.imageStore = nullptr;
    station.soundStore = nullptr;
    station.trendServer = nullptr;
    station.eventServer = nullptr;
    DoneUserMonitor();
}

OperatorStationTask::OperatorStationTask(const TaskFrame& frame) : frame_{frame} {}

OperatorStationTask::~OperatorStationTask() {
    OnMainThread([] { LeaveRuntime(); });
}

bool OperatorStationTask::Registered() {
    OnMainThread([this] {
        const TablePointers& tables = frame_.Tables();
        AttachStation(tables, frame_.AdmId());
        Station().taskIndex = static_cast<int>(&frame_.Record() - tables.tasks.data());
        // The windows of one runtime group under one taskbar entry, apart from those of another runtime.
        TTaskbarButton::Instance().AppId = "Quendal.Velmora-4.Runtime." + std::to_string(frame_.AdmId());
        QGuiApplication::setDesktopFileName(QString::fromStdString(TTaskbarButton::Instance().AppId));
    });
    return true;
}

void OperatorStationTask::BeforeConfigure() {
    OnMainThread([] { BeforeLoadConfiguration(); });
}

void OperatorStationTask::Configure(const Reload& reload) {
    PassOnMainThread([&reload] { LoadConfiguration(reload.full, reload.changed); });
}

void OperatorStationTask::Work(int /*entry*/) {
    PassOnMainThread([] { RunWorkCycle(); });
}

void OperatorStationTask::Dump() {
    OnMainThread([] { LogConfiguration(); });
}

void OperatorStationTask::OnUserEvent(TaskEvt event) {
    if (event == TaskEvt::Usr1) OnMainThread([] { LogoffUser(" (событие USR1)"_cp); });
}

// No WORK event comes while the administrator's cycle stands still, and the values would stay on the screen as good;
// nor would the operator learn meanwhile of a command that the control manager has refused, which it does at once
// from a moment's stall on, long before the station counts the cycle as standing still.
void OperatorStationTask::Woken() {
    const bool moving = frame_.CycleIsMoving();
    if (moving && !CommandOutcomesAwaited()) return;
    OnMainThread([moving] {
        if (!moving) ShowPointsWhileTheCycleStandsStill();
        ReportCommandOutcomes();
    });
}

}  // namespace velmora
