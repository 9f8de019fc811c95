#include "desktop/viewers/common/windows/viewer_program.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <vector>

#include "desktop/common/application/desktop_application.h"
#include "desktop/common/dialogs/about_dialog.h"
#include "desktop/common/forms/form_placement.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/common/reports/export_filters.h"
#include "desktop/designer/model/run_mode.h"
#include "desktop/viewers/common/archive_switches.h"
#include "desktop/viewers/common/windows/archive_window.h"
#include "platform/base/exception.h"
#include "platform/base/exception_handler.h"
#include "platform/base/wait_cursor.h"
#include "platform/controls/services/exception_guard.h"
#include "platform/os/cp1251.h"
#include "platform/os/settings_store.h"
#include "platform/os/stop_signals.h"
#include "platform/ui/actions.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr std::string_view kWindowsKey = "Windows";
constexpr std::string_view kDefaultSupportUrl = "https://velmora.example/support";
constexpr int kCascadeStep = 24;

class TViewerMainForm : public TExtendedForm {
public:
    explicit TViewerMainForm(ArchiveViewerKind kind) : kind_{std::move(kind)} {
        setWindowTitle(ToQt(kind_.title));
        Placement().SetOptions({});
        Placement().SetAutoSave(false);
    }

    const ArchiveViewerKind& Kind() const { return kind_; }
    ViewerOptions& Options() { return options_; }

    void Start(std::span<const std::string> params) {
        SetApplicationTitle(kind_.title + " " + "Велмора-САУ"_cp);
        ReadSupportSettings();
        // Trends and events behave as they do at run time.
        SetRunMode(TRunMode::Run);
        Placement().Restore(kind_.settingsKey);
        OpenCommandLine(params);
        if (TArchiveWindow::All().empty()) {
            TArchiveWindow* window = NewArchiveWindow();
            window->show();
        }
        QGuiApplication::setDesktopFileName(ToQt(kind_.desktopId));
    }

    void LoadSettings(TCustomIniFile& settings) override {
        options_.resetToolbars = settings.ReadBool({}, "ResetToolbars", options_.resetToolbars);
        options_.smoothPrint = settings.ReadBool({}, "SmoothPrint", options_.smoothPrint);
        options_.smoothEdges = settings.ReadBool({}, "SmoothEdges", options_.smoothEdges);
        for (const std::string& name : SavedWindowOrder(settings.ReadSubSections(kWindowsKey))) {
            TArchiveWindow* window = nullptr;
            try {
                window = NewArchiveWindow();
                window->Placement().Restore(WindowKey(name));
                window->show();
            } catch (const std::exception& error) {
                delete window;
                HandleException(error);
            }
        }
    }

    void SaveSettings(TCustomIniFile& settings) override {
        const WaitCursor busy;
        settings.WriteBool({}, "ResetToolbars", options_.resetToolbars);
        settings.WriteBool({}, "SmoothPrint", options_.smoothPrint);
        settings.WriteBool({}, "SmoothEdges", options_.smoothEdges);
        settings.EraseSection(kWindowsKey);
        int number = 0;
        for (TArchiveWindow* window : TArchiveWindow::All())
            window->Placement().Save(WindowKey(std::to_string(number++)));
    }

    bool CloseQuery() override {
        Placement().Save(kind_.settingsKey);
        return true;
    }

private:
    std::string WindowKey(std::string_view name) const {
        return kind_.settingsKey + "\\" + std::string{kWindowsKey} + "\\" + std::string{name};
    }

    void ReadSupportSettings() {
        options_.supportUrl = std::string{kDefaultSupportUrl};
        options_.supportMenu = "&Техническая поддержка"_cp;
        options_.supportHint = "Открытие страницы службы технической поддержки"_cp;
        const SettingsKey key{SettingsRoot::Machine, kProductSettingsKey};
        if (auto url = key.ReadText("SupportUrl")) options_.supportUrl = *url;
        if (auto menu = key.ReadText("SupportMenu")) options_.supportMenu = *menu;
        if (auto hint = key.ReadText("SupportHint")) options_.supportHint = *hint;
    }

    void OpenCommandLine(std::span<const std::string> params) {
        const ArchiveSwitches switches = ReadArchiveSwitches(params);
        if (!switches.NamesArchive()) return;
        const ArchiveSource wanted = switches.Source();
        TArchiveWindow* window = nullptr;
        bool made = false;
        try {
            const std::vector<TArchiveWindow*> open = TArchiveWindow::All();
            std::vector<ArchiveSource> sources;
            for (const TArchiveWindow* each : open) sources.push_back(each->Source());
            if (const auto chosen = ChooseArchiveWindow(sources, wanted)) {
                window = open[*chosen];
            } else {
                window = NewArchiveWindow();
                made = true;
            }
            window->SetSource(wanted);
            window->show();
            window->raise();
            window->activateWindow();
        } catch (const std::exception& error) {
            if (made) delete window;
            HandleException(error);
        }
    }

    ArchiveViewerKind kind_;
    ViewerOptions options_;
};

TViewerMainForm* mainForm = nullptr;

}  // namespace

ViewerOptions& Viewer() {
    static ViewerOptions none;
    return mainForm != nullptr ? mainForm->Options() : none;
}

TArchiveWindow* NewArchiveWindow() {
    if (mainForm == nullptr) throw Exception{"no viewer"};
    return mainForm->Kind().newWindow();
}

void CloseViewer() {
    if (mainForm == nullptr) return;
    if (mainForm->CloseQuery()) QCoreApplication::quit();
}

void ShowViewerAbout() {
    TAboutDialog about;
    about.Product = mainForm != nullptr ? mainForm->Kind().title : std::string{};
    about.UseResource = true;
    about.Execute();
}

void ArrangeArchiveWindows(bool sideBySide) {
    std::vector<TArchiveWindow*> windows = TArchiveWindow::All();
    if (windows.empty()) return;
    const QScreen* const screen = windows.front()->screen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const int count = static_cast<int>(windows.size());
    for (int i = 0; i < count; ++i) {
        TArchiveWindow& window = *windows[static_cast<std::size_t>(count - 1 - i)];
        window.showNormal();
        if (sideBySide) {
            const int width = area.width() / count;
            window.setGeometry(area.x() + i * width, area.y(), width, area.height());
        } else {
            const int offset = i * kCascadeStep;
            window.setGeometry(area.x() + offset, area.y() + offset, area.width() * 2 / 3, area.height() * 2 / 3);
            window.raise();
        }
    }
}

int RunArchiveViewer(int argc, char** argv, ArchiveViewerKind kind) {
    DesktopApplication application{argc, argv, kind.title};
    std::vector<std::string> params;
    for (int i = 1; i < argc; ++i) params.push_back(FromUtf8(argv[i]));
    TViewerMainForm form{std::move(kind)};
    mainForm = &form;
    SetMainForm(&form);
    try {
        form.Start(params);
    } catch (const EAbort&) {
        return 1;
    } catch (const std::exception& error) {
        ShowErrorMsg(error.what());
        return 1;
    }
    // A stop asked of the program closes it as its last window does, settings saved.
    QSocketNotifier stop{WatchStopSignals(), QSocketNotifier::Read};
    QObject::connect(&stop, &QSocketNotifier::activated, &form, [&stop] {
        stop.setEnabled(false);
        Guarded([] { CloseViewer(); });
    });
    const int code = Application::exec();
    // Hidden ones too: a window closed by the stop stays until here.
    std::vector<TArchiveWindow*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = dynamic_cast<TArchiveWindow*>(widget)) windows.push_back(window);
    for (TArchiveWindow* window : windows) delete window;
    mainForm = nullptr;
    return code;
}

}  // namespace velmora
