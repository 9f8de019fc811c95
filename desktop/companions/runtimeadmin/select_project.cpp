#include "desktop/companions/runtimeadmin/select_project.h"

#include <QApplication>
#include <QGuiApplication>
#include <memory>

#include "core/log/log.h"
#include "core/records/root_segment.h"
#include "core/shm/segment.h"
#include "desktop/common/application/desktop_application.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/companions/common/tray_icon.h"
#include "desktop/companions/runtimeadmin/user_monitor.h"
#include "platform/base/format.h"
#include "platform/base/system_info.h"
#include "platform/controls/services/exception_guard.h"
#include "platform/os/cp1251.h"
#include "platform/ui/display_check.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kRootVersion = 448;
constexpr std::string_view kProduct = "Велмора-САУ"_cp;

// The host's application when it has one, else the library's own, which lives as long as the process.
std::unique_ptr<Application>& OwnApplication() {
    static std::unique_ptr<Application> application;
    return application;
}

int argumentCount = 1;
char programName[] = "velmora";
char* arguments[] = {programName, nullptr};

}  // namespace

bool NodeRunsHere(std::string_view projectGuid, int nodeId) {
    bool running = false;
    ShmEnumRoot(kRootVersion, [&](const RootEntry& entry) {
        running = entry.projectGuid.View() == projectGuid && entry.nodeId == nodeId;
        return !running;
    });
    return running;
}

void FillStartupProject(StartupProject& project, const project_tree::TNodeItem& node) {
    project.projectServers = node.GetServerName();
    project.projectGuid = node.GetProjectGUID();
    project.projectName = node.GetProjectName();
    project.nodeId = std::to_string(node.GetNodeID());
    project.nodeName = node.GetNodeName();
}

TSelectProjectDialog::TSelectProjectDialog(QWidget* parent) : TBrowseNodeDialog{parent} {
    setWindowTitle(ToQt(kProduct));
    SetTitle(
        "Выберите узел проекта для запуска. Нажмите кнопку \"Добавить сервер\", если нужного сервера проектов нет в "
        "списке."_cp);
    OpenAction().OnExecute = [this] { OpenActionExecute(); };
}

void TSelectProjectDialog::OpenActionExecute() {
    project_tree::TNodeItem* const node = ChosenNode();
    if (node == nullptr) return;
    // The node's mark says whether it runs here.
    node->SetTag(NodeRunsHere(node->GetProjectGUID(), node->GetNodeID()) ? 1 : 0);
    if (node->Tag() != 0) {
        AppMessageBox(Format("Узел \"%s\" проекта \"%s\" уже запущен.\r\rВыберите другой узел для запуска."_cp,
                             node->GetNodeName(), node->GetProjectName()),
                      FromQt(windowTitle()), TMessageIcon::Warning, {TModalResult::mrOk});
        return;
    }
    SetModalResult(TModalResult::mrOk);
}

bool TSelectProjectDialog::CloseQuery() {
    if (ModalResult() == TModalResult::mrOk) return true;
    return AppMessageBox(Format("Отменить запуск %s?"_cp, kProduct), FromQt(windowTitle()), TMessageIcon::Warning,
                         {TModalResult::mrYes, TModalResult::mrNo}) == TModalResult::mrYes;
}

extern "C" {

int DllInitialize(void* /*callerModule*/) {
    try {
        if (qApp == nullptr) {
            // The window toolkit ends a process that asks for windows where there is no display.
            if (!DisplayAnswers()) {
                throw std::runtime_error{"Нет дисплея для окон: DISPLAY не задан или сервер не отвечает."_cp};
            }
            OwnApplication() = std::make_unique<DesktopApplication>(argumentCount, arguments, std::string{kProduct});
        }
        QApplication::setWindowIcon(RuntimeIcon());
        SetApplicationTitle(std::string{kProduct});
        return 0;
    } catch (const std::exception& error) {
        LogPrintf(kLogError, "%s\n", GetExceptionText(error).substr(0, 1024));
        return -1;
    }
}

int DllSetLogContext(LogContext* context) {
    if (context == nullptr) return -1;
    LogSetContext(context);
    return 0;
}

int SelectProject(StartupProject* project) {
    try {
        TSelectProjectDialog dialog;
        SetMainForm(&dialog);
        const bool chosen = dialog.ShowModal() == TModalResult::mrOk && dialog.ChosenNode() != nullptr;
        SetMainForm(nullptr);
        if (!chosen) return 0;
        FillStartupProject(*project, *dialog.ChosenNode());
        return 1;
    } catch (const std::exception& error) {
        SetMainForm(nullptr);
        ShowException(error);
        return -1;
    }
}

int DllFinalize() {
    return 0;
}

}  // extern "C"

}  // namespace velmora
