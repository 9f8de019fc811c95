// The program block of the workbench from its windows on, in the order of the units it starts: the display check, the
// registrations that the designers, reports and the virtual machine's log need, then the main window and its loop.
#include <QGuiApplication>
#include <cstdio>

#include "desktop/common/application/desktop_application.h"
#include "desktop/common/browse/project_tree.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/common/reports/export_filters.h"
#include "desktop/designer/model/notify_center.h"
#include "desktop/mimic/controls/control_classes.h"
#include "desktop/mimic/indicators/indicator_classes.h"
#include "desktop/mimic/ranges/range_classes.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "desktop/mimic/shapes/shape_classes.h"
#include "desktop/mimic/tanks/tank_classes.h"
#include "desktop/mimic/views/view_classes.h"
#include "desktop/workbench/dialogs/choosers.h"
#include "desktop/workbench/dialogs/session_dialogs.h"
#include "desktop/workbench/grids/grid_frames.h"
#include "desktop/workbench/grids/project_dialogs.h"
#include "desktop/workbench/iec_editor/window/editor_plugin.h"
#include "desktop/workbench/mimic_designer/windows/designer_plugins.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/shell/main_form.h"
#include "desktop/workbench/shell/output_pane.h"
#include "desktop/workbench/shell/shell_plugins.h"
#include "desktop/workbench/startup_values.h"
#include "desktop/workbench/tree/actions/tree_plugin.h"
#include "desktop/workbench/wizards/wizard_form.h"
#include "platform/base/exception_handler.h"
#include "platform/controls/services/message_box.h"
#include "platform/os/cp1251.h"
#include "platform/os/export.h"
#include "platform/remote/errors.h"
#include "platform/ui/actions.h"
#include "platform/ui/display_check.h"
#include "platform/ui/qt_values.h"
#include "runtime/plcvm/lib/log_hooks.h"

namespace velmora {
namespace {

constexpr std::string_view kTitle = "Среда разработки"_cp;

void RegisterReportFilters() {
    const struct {
        const char* extension;
        std::string_view description;
        TtrFilterFactory filter;
    } kFilters[] = {
        {"txt", "Текст (разделитель - табуляция)"_cp, FilterOf<TtrTXTExportFilter>()},
        {"csv", "Текст (разделитель - запятая)"_cp, FilterOf<TtrCSVExportFilter>()},
        {"xlsx", "Книги Excel"_cp, FilterOf<TtrXLSExportFilter>()},
        {"xls", "Книги Excel 97-2003"_cp, FilterOf<TtrXLSExportFilter>()},
        {"docx", "Документ Word"_cp, FilterOf<TtrDOCExportFilter>()},
        {"doc", "Документ Word 97-2003"_cp, FilterOf<TtrDOCExportFilter>()},
        {"htm", "Web-страница"_cp, FilterOf<TtrHTMLExportFilter>()},
        {"html", "Web-страница"_cp, FilterOf<TtrHTMLExportFilter>()},
        {"xml", "Файл XML"_cp, FilterOf<TtrXMLExportFilter>()},
        {"pdf", "Файл Adobe PDF"_cp, FilterOf<TtrPDFExportFilter>()},
    };
    for (const auto& filter : kFilters)
        RegisterExportFilter(filter.extension, std::string{filter.description}, filter.filter);
}

void RegisterElementClasses() {
    RegisterSchemeClasses();
    RegisterShapeClasses();
    RegisterControlClasses();
    RegisterIndicatorClasses();
    RegisterTankClasses();
    RegisterRangeClasses();
    RegisterViewClasses();
}

// The shell's commands on the tree of servers and projects, until the project tree brings its own; the choosers'
// trees, images and modules.
void RegisterSessionDialogs() {
    ShellPlugins& plugins = Plugins();
    plugins.serverProperties = [](const std::string& displayName, TDataTreeItem& item) {
        auto* const server = dynamic_cast<project_tree::TProjectTreeItem*>(&item);
        if (server == nullptr) return;
        TVelServerModule& module = WorkbenchModule(server->GetServerName(), {});
        ShowServerProperties(module, displayName, MainForm());
    };
    ChooserServices& choosers = Choosers();
    choosers.makeSource = MakeNavigator;
    choosers.groupMode = [] {
        TMainForm* const window = TMainForm::Instance();
        return window != nullptr ? window->Navigator().GroupMode() : TGroupMode::gmAggrs;
    };
    choosers.images = []() -> TImageList* {
        TMainForm* const window = TMainForm::Instance();
        return window != nullptr ? &window->SmallTreeImages() : nullptr;
    };
    choosers.module = WorkbenchModule;
    plugins.changeUser = [](TVelServerModule& module, std::string& userName, std::string& digest) {
        TMainForm* const window = TMainForm::Instance();
        return ShowChangeUserDialog(module, userName, digest, window != nullptr ? window->Caption() : std::string{},
                                    window);
    };
}

}  // namespace

int RunWorkbench(int argc, char** argv, const WorkbenchStartupValues& values) {
    SetStartupValues(values);
    if (!DisplayAnswers()) {
        std::fprintf(stderr, "workbench: %s\n",
                     ToUtf8("Нет дисплея для окон среды разработки: программа завершена"_cp).c_str());
        return 1;
    }
    DesktopApplication application{argc, argv, std::string{kTitle}};
    QGuiApplication::setDesktopFileName(kWorkbenchDesktopEntry);
    SetApplicationTitle(std::string{kTitle} + " " + "Велмора-САУ"_cp);
    // A lost connection shows where it is used; what reaches the program's own handler is dropped.
    SetExceptionHook([](const std::exception& error) {
        if (dynamic_cast<const ESocketConnectionError*>(&error) == nullptr) ShowUnexpectedError(error);
    });
    try {
        RegisterElementClasses();
        RegisterReportFilters();
        RegisterSessionDialogs();
        // The tree's own pages join the grid pages' classifier, so the grids come first.
        RegisterProjectGrids();
        RegisterProjectTree();
        RegisterProjectDialogs();
        RegisterIecEditor();
        RegisterSchemeDesigner();
        RegisterServiceWizards();
        InstallVmLog();
        int result = 0;
        {
            TMainForm window{{.licenseFile = values.installationDir / "license.rtf"}};
            SetMainForm(&window);
            window.show();
            result = QApplication::exec();
            SetMainForm(nullptr);
        }
        RemoveVmLog();
        return result;
    } catch (const std::exception& error) {
        RemoveVmLog();
        HandleException(error);
        return 1;
    }
}

}  // namespace velmora

extern "C" VELMORA_API int RunWorkbenchWindows(int argc, char** argv, const velmora::WorkbenchStartupValues* values) {
    return velmora::RunWorkbench(argc, argv, *values);
}
