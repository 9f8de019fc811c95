// The operator desktop: one main window per monitor, as many as the task's monitor count, with their placement and
// scheme saved under the node's key when the program ends and restored at the first configuration load.
#pragma once

#include <set>
#include <string>

#include "platform/components/component.h"

namespace velmora {

class TMsMainForm;

class TMsDesktop : public TComponent {
    VELMORA_CLASS(TMsDesktop, TComponent)

    const std::string& DesktopKey() const { return desktopKey_; }
    int MonitorCount() const { return monitorCount_; }

    void LoadDesktop();
    void SaveDesktop();
    void SetMonitorCount(int count);
    void SyncWindowsToMonitors();
    void UpdateOpenWindows();

protected:
    void Init() override;

private:
    bool AddMainWindow(int& count, std::set<int>& usedMonitors);

    std::string desktopKey_;
    int monitorCount_ = 1;
};

int MonitorCountOfScreen();

}  // namespace velmora
