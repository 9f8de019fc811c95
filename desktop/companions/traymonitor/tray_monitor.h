// traymonitor: the notification-area icon of one running runtime. It is a task of that runtime. The frame runs on a
// thread of its own and hands each wake-up to the window thread and waits for it; without a display that answers there
// is no window thread, and the task runs its frame alone, ready and without an icon.
#pragma once

#include <QMenu>
#include <QObject>
#include <memory>
#include <string>

#include "desktop/common/dialogs/about_dialog.h"
#include "desktop/companions/common/companion_dialogs.h"
#include "desktop/companions/common/tray_icon.h"
#include "runtime/tasks/frame/task_frame.h"

namespace velmora {

class TPropsForm;

// The icon, its menu and its dialogs; all on the window thread.
class TrayWindow {
public:
    TrayWindow(const TaskFrame& frame, std::string version);
    ~TrayWindow();

    void Start();
    void Configured(const std::string& title);

    // The menu as it opens: with Shift held it also offers the service items.
    QMenu& Menu() { return menu_; }
    void PrepareMenu(bool shiftHeld);
    TTrayIcon2& Icon() { return tray_; }

    void ShowAbout();
    void ShowProperties();
    void AskToStop();
    TPropsForm* OpenProperties() const { return props_; }

private:
    const RootEntry& Entry() const;
    std::filesystem::path DataFolder() const;

    const TaskFrame& frame_;
    std::string version_;
    TTrayIcon2 tray_;
    QMenu menu_;
    std::vector<QAction*> serviceItems_;
    TAboutDialog about_;
    TPropsForm* props_ = nullptr;
    TOneDialogAtATime oneDialog_{tray_};
};

class TrayMonitor : public Task {
public:
    // Without a window the task only follows its runtime.
    TrayMonitor(const TaskFrame& frame, TrayWindow* window);

    bool Registered() override;
    void Configure(const Reload& reload) override;

private:
    const TaskFrame& frame_;
    TrayWindow* window_;
};

// The stop request, as the Exit item sends it; written to the runtime's journal with the user's name.
bool RequestRuntimeStop(const TaskFrame& frame);

// Runs `work` on the window thread and waits for it, or at once where there is none.
void OnWindowThread(const std::function<void()>& work);

}  // namespace velmora
