#include "desktop/companions/traymonitor/tray_monitor.h"

#include <pwd.h>
#include <unistd.h>
#include <QApplication>
#include <QGuiApplication>
#include <QThread>

#include "core/install/folders.h"
#include "core/log/log.h"
#include "core/shm/task_signals.h"
#include "core/time/time_zone.h"
#include "desktop/common/forms/controls/small_controls.h"
#include "desktop/common/forms/menu_merge.h"
#include "desktop/common/forms/screen_cursor.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/companions/traymonitor/runtime_props_form.h"
#include "platform/base/format.h"
#include "platform/base/system_info.h"
#include "platform/controls/services/exception_guard.h"
#include "platform/os/cp1251.h"
#include "platform/os/process.h"
#include "platform/os/settings_store.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kLogConfig = kLogDebug;

std::string UserName() {
    if (const passwd* const user = getpwuid(geteuid()); user != nullptr) return FromUtf8(user->pw_name);
    return "?";
}

void Run(std::vector<std::string> words, const std::filesystem::path& folder = {}) {
    // The desktop tells of no failure here, and none is reported.
    Process::Spawn(words, {.workingFolder = folder, .ownSession = true});
}

}  // namespace

void OnWindowThread(const std::function<void()>& work) {
    if (qApp == nullptr || QThread::currentThread() == qApp->thread()) return work();
    QMetaObject::invokeMethod(
        qApp, [&work] { Guarded(work); }, Qt::BlockingQueuedConnection);
}

bool RequestRuntimeStop(const TaskFrame& frame) {
    LogPrintf(kLogStart, "Пользователь \"%s\" инициировал остановку среды исполнения\n"_cp, UserName());
    return ShmSendTaskSignal(TaskTable{frame.Tables().root->taskRuntime}, 0, TaskEvt::Stop, 1) >= 0;
}

TrayWindow::TrayWindow(const TaskFrame& frame, std::string version) : frame_{frame}, version_{std::move(version)} {
    QApplication::setWindowIcon(RuntimeIcon());
    tray_.SetIcon(RuntimeIcon());
    const auto add = [this](std::string_view caption, std::function<void()> run) {
        return menu_.addAction(ToQt(caption), [run = std::move(run)] { Guarded(run); });
    };
    add("&О программе..."_cp, [this] { ShowAbout(); });
    menu_.addSeparator();
    QAction* const properties = add("Сво&йства..."_cp, [this] { ShowProperties(); });
    SetDefaultItem(menu_, *properties);
    add("&Журнал"_cp, [this] { Run({"xdg-open", (DataFolder() / "velmora.log").string()}); });
    serviceItems_.push_back(menu_.addSeparator());
    serviceItems_.back()->setProperty("never", true);
    const std::filesystem::path bin = VelGetSpecialDir(SpecialDir::Bin);
    serviceItems_.push_back(add("&Командная строка"_cp, [bin] { Run({"x-terminal-emulator"}, bin); }));
    serviceItems_.push_back(add("&Папка установки"_cp, [] {
        Run({"xdg-open", VelGetSpecialDir(SpecialDir::Install).string()});
    }));
    serviceItems_.push_back(add("Папка &данных"_cp, [this] { Run({"xdg-open", DataFolder().string()}); }));
    serviceItems_.push_back(add("&Раздел реестра"_cp, [] {
        Run({"xdg-open", SettingsStoreFile(SettingsRoot::User).string()});
    }));
    menu_.addSeparator();
    add("В&ыход"_cp, [this] { AskToStop(); });
    QObject::connect(&menu_, &QMenu::aboutToShow, &menu_,
                     [this] { PrepareMenu(QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier); });
    tray_.SetPopupMenu(&menu_);
    tray_.OnDblClick = [this] { ShowProperties(); };

    about_.Product = "Значок области уведомлений для среды исполнения Велмора-САУ"_cp;
    about_.Version = "4.0.27";
    about_.Copyright = GetFileVersionString({}, "LegalCopyright");
}

TrayWindow::~TrayWindow() = default;

const RootEntry& TrayWindow::Entry() const {
    return *frame_.Tables().root;
}

std::filesystem::path TrayWindow::DataFolder() const {
    return std::filesystem::path{ToUtf8(Entry().dataDir.View())};
}

void TrayWindow::Start() {
    tray_.SetHint("Запуск Велмора-САУ..."_cp);
    tray_.SetVisible(true);
    TTaskbarButton::Instance().AppId = "Quendal.Velmora-4.Runtime." + std::to_string(frame_.AdmId());
}

void TrayWindow::Configured(const std::string& title) {
    SetApplicationTitle(title);
    tray_.SetHint(title);
}

void TrayWindow::PrepareMenu(bool shiftHeld) {
    for (QAction* const item : serviceItems_) item->setVisible(shiftHeld && !item->property("never").toBool());
}

void TrayWindow::ShowAbout() {
    oneDialog_.Run([this] { about_.Execute(); });
}

void TrayWindow::ShowProperties() {
    oneDialog_.Run([this] {
        TPropsForm form{[this] {
            const TablePointers& tables = frame_.Tables();
            return ReadRuntimeState(Entry(), *tables.header, tables.taskRuntime[0]);
        }};
        props_ = &form;
        form.ShowModal();
        props_ = nullptr;
    });
}

void TrayWindow::AskToStop() {
    oneDialog_.Run([this] {
        const TModalResult answer =
            AppMessageBox(Format("Вы действительно хотите завершить работу %s?"_cp, "Велмора-САУ"_cp), {},
                          TMessageIcon::Question, {TModalResult::mrYes, TModalResult::mrNo}, TModalResult::mrNo);
        if (answer == TModalResult::mrYes) RequestRuntimeStop(frame_);
    });
}

TrayMonitor::TrayMonitor(const TaskFrame& frame, TrayWindow* window) : frame_{frame}, window_{window} {}

bool TrayMonitor::Registered() {
    if (window_ != nullptr) OnWindowThread([this] { window_->Start(); });
    return true;
}

void TrayMonitor::Configure(const Reload& reload) {
    const SegmentHeader& header = *frame_.Tables().header;
    LogPrintf(kLogConfig, "Обновление конфигурации, измененые таблицы 0x%0.4x\n"_cp, reload.changed.Bits());
    TzSetTimeZone(TzStrToTimeZone(header.timeZone.View()));
    const RootEntry& entry = *frame_.Tables().root;
    const std::string title = Format("%s - %s - %s", entry.projectName.View(), entry.nodeName.View(), "Велмора-САУ"_cp);
    if (window_ != nullptr) OnWindowThread([this, &title] { window_->Configured(title); });
    LogPrintf(kLogRuntime, "Конфигурация обновлена\n"_cp);
}

}  // namespace velmora
