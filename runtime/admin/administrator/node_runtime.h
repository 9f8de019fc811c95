// The life of a node on the administrator's main thread: start-up, the main loop and shutdown.
// The MAIN record is CONFIG from a LOAD until its switch-in is complete or it has failed; one load runs at a time.
#pragma once

#include "runtime/admin/administrator/change_watch.h"
#include "runtime/admin/administrator/loader_link.h"
#include "runtime/admin/administrator/switch_in.h"
#include "runtime/admin/administrator/work_cycle.h"

namespace velmora {

class NodeRuntime {
public:
    // `reportTitle` heads what start-up reports on standard error.
    NodeRuntime(const AdminSettings& settings, RootEntry& root, std::string reportTitle);

    // Returns once the node has been shut down: true after a STOP, false when it could not be started.
    bool Run();

private:
    bool StartUp();
    bool RegisterMain();
    bool LoadFirstConfiguration();
    bool AwaitFirstReply(CfgCommand& reply);
    bool AttachSegments();
    bool OpenSegments();
    bool RegisterCycle();
    bool SwitchInFirstConfiguration();
    void ShutDown();

    void ServeEvents();
    void OnMainEvents();
    void OnCycleEvents();
    void OnLoaderEvent();

    bool RequestLoad();
    bool SendLoad();
    bool LoaderRuns();
    bool ServePendingLoad();
    void FinishLoad(const CfgCommand& reply);
    void ContinueSwitchIn();
    void DoHousekeeping();

    const AdminSettings& settings_;
    RootEntry& root_;
    const std::string reportTitle_;

    ShmHandle work_;
    ShmHandle conf_;
    OwnRecord main_{"MAIN"};
    OwnRecord cycle_{"CYCLE"};
    StopRequest stop_{main_};
    TaskGuard guard_{settings_, root_, work_, cycle_};
    TaskProcesses processes_{settings_, root_, main_, cycle_, stop_, guard_};
    LoaderLink loader_{root_.admId};
    Retention retention_{work_};
    Diagnostics diagnostics_{work_};
    HintTimer hint_{work_, cycle_};
    SwitchIn switchIn_{work_, conf_, cycle_, processes_, guard_, hint_, retention_, diagnostics_};
    WorkCycle workCycle_;
    ChangeWatch watch_;
    bool lastLoadFailed_ = false;
};

}  // namespace velmora
