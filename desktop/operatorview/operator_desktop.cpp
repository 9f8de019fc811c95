#include "desktop/operatorview/operator_desktop.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <charconv>
#include <vector>

#include "desktop/common/forms/form_placement.h"
#include "desktop/operatorview/journal.h"
#include "desktop/operatorview/main_window.h"
#include "desktop/operatorview/scheme_container.h"
#include "desktop/operatorview/scheme_frame.h"
#include "desktop/operatorview/station.h"
#include "platform/base/exception_handler.h"
#include "platform/base/ini_file.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"
#include "platform/os/settings_store.h"

namespace velmora {
namespace {

constexpr std::string_view kWindowsKey = "Windows";

std::vector<TMsMainForm*> MainWindows() {
    std::vector<TMsMainForm*> windows;
    for (TMsTemplateForm* const window : TMsTemplateForm::All()) {
        if (auto* const main = dynamic_cast<TMsMainForm*>(window)) windows.push_back(main);
    }
    return windows;
}

int NumberOf(const std::string& name) {
    int number = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    return error == std::errc{} && end == name.data() + name.size() ? number : 0;
}

int MonitorOf(const QWidget& window) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    const int index = static_cast<int>(screens.indexOf(window.screen()));
    return std::max(index, 0);
}

// The first main-window frame that no window shows, from the last frame.
TMsFrame* FreeMainFrame() {
    return Station().container->FindFrame(
        [](const TMsFrame& frame) { return !frame.requestFrame && frame.IsMainWindowScheme() && !frame.InUse(); });
}

void ApplyFullScreen(TMsMainForm& window) {
    const bool fullScreen = Station().settings.fullScreenMode;
    window.SetFullScreen(fullScreen);
    if (!fullScreen) window.SetBorderStyle(TFormBorderStyle::bsSizeable);
}

}  // namespace

VELMORA_DESCRIBE(TMsDesktop) {}

int MonitorCountOfScreen() {
    return std::max(1, static_cast<int>(QGuiApplication::screens().size()));
}

void TMsDesktop::Init() {
    monitorCount_ = MonitorCountOfScreen();
}

void TMsDesktop::LoadDesktop() {
    if (!desktopKey_.empty()) return;
    desktopKey_ = std::string{Station().Entry().registryKey.View()} + "\\Operatorview";
    Journal(kJournalDebug, "Загрузка окон рабочего стола\n"_cp);
    const SettingsKey windows = SettingsKey{SettingsRoot::User, desktopKey_}.Child(kWindowsKey);
    if (!windows.Exists()) return;
    std::vector<std::string> names = windows.KeyNames();
    std::ranges::stable_sort(names,
                             [](const std::string& a, const std::string& b) { return NumberOf(a) > NumberOf(b); });
    for (const std::string& name : names) {
        auto* const window = new TMsMainForm;
        RunHandlingExceptions([&] {
            try {
                const std::string key = desktopKey_ + "\\" + std::string{kWindowsKey} + "\\" + name;
                window->Placement().Restore(key);
                const std::int32_t schemeId = SettingsKey{SettingsRoot::User, key}.ReadInteger("SchemeId").value_or(-1);
                TMsFrame* const frame = Station().container->FindSchemeFrame(schemeId);
                if (frame != nullptr && frame->IsMainWindowScheme() && !frame->InUse()) window->ShowFrame(frame);
                window->show();
            } catch (...) {
                delete window;
                throw;
            }
        });
    }
}

void TMsDesktop::SaveDesktop() {
    if (desktopKey_.empty()) return;
    Journal(kJournalDebug, "Сохранение окон рабочего стола\n"_cp);
    RunHandlingExceptions([&] {
        const SettingsKey desktop{SettingsRoot::User, desktopKey_};
        desktop.Create();
        desktop.Child(kWindowsKey).Remove();
        int counter = 0;
        for (TMsMainForm* const window : MainWindows()) {
            window->Placement().Save(desktopKey_ + "\\" + std::string{kWindowsKey} + "\\" + std::to_string(counter++));
        }
    });
}

void TMsDesktop::SetMonitorCount(int count) {
    const int monitors = MonitorCountOfScreen();
    if (count > monitors || count <= 0) count = monitors;
    if (count == monitorCount_) return;
    Journal(kJournalDebug, "Количество мониторов изменено с %d на %d\n"_cp, monitorCount_, count);
    monitorCount_ = count;
}

bool TMsDesktop::AddMainWindow(int& count, std::set<int>& usedMonitors) {
    if (count >= monitorCount_) return false;
    auto* const window = new TMsMainForm;
    bool added = false;
    RunHandlingExceptions([&] {
        try {
            if (TMsFrame* const frame = FreeMainFrame()) window->ShowFrame(frame);
            const QList<QScreen*> screens = QGuiApplication::screens();
            int monitor = static_cast<int>(screens.size()) - 1;
            for (int index = 0; index < static_cast<int>(screens.size()); ++index) {
                if (!usedMonitors.contains(index)) {
                    monitor = index;
                    break;
                }
            }
            if (monitor >= 0) window->setGeometry(screens[monitor]->availableGeometry());
            window->show();
            ++count;
            usedMonitors.insert(std::max(monitor, 0));
            added = true;
        } catch (...) {
            delete window;
            throw;
        }
    });
    return added;
}

void TMsDesktop::SyncWindowsToMonitors() {
    Journal(kJournalDebug, "Синхронизация количества окон и мониторов\n"_cp);
    std::vector<TMsMainForm*> windows = MainWindows();
    int count = static_cast<int>(windows.size());
    if (count < monitorCount_) {
        std::set<int> used;
        for (TMsMainForm* const window : windows) used.insert(MonitorOf(*window));
        while (count < monitorCount_ && AddMainWindow(count, used)) {
        }
    } else if (count > monitorCount_) {
        // A configuration can come while a menu, a message box or a dialog of the window runs: the window is only
        // released, and goes once that has returned.
        for (auto it = windows.rbegin(); it != windows.rend() && count > monitorCount_; ++it) {
            if ((*it)->Frame() != nullptr) continue;
            (*it)->ReleaseWindow();
            *it = nullptr;
            --count;
        }
        for (auto it = windows.rbegin(); it != windows.rend() && count > monitorCount_; ++it) {
            if (*it == nullptr) continue;
            (*it)->ReleaseWindow();
            *it = nullptr;
            --count;
        }
    }
    for (TMsMainForm* const window : MainWindows()) ApplyFullScreen(*window);
}

void TMsDesktop::UpdateOpenWindows() {
    Journal(kJournalDebug, "Обновление параметров открытых окон\n"_cp);
    const std::vector<TMsTemplateForm*> windows = TMsTemplateForm::All();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        TMsTemplateForm* const window = *it;
        RunHandlingExceptions([&] {
            if (window->IsMainWindow()) {
                if (window->Frame() != nullptr && !window->Frame()->IsMainWindowScheme()) window->ShowFrame(nullptr);
                if (TMsFrame* const frame = window->Frame()) {
                    frame->BuildScheme();
                    window->UpdateWindow();
                } else if (TMsFrame* const free = FreeMainFrame()) {
                    window->ShowFrame(free);
                }
                window->RefreshWindow();
            } else if (TMsFrame* const frame = window->Frame()) {
                frame->BuildScheme();
                window->UpdateWindow();
                window->RefreshWindow();
            } else {
                window->close();
            }
        });
    }
}

}  // namespace velmora
