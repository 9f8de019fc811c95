// The dialog in which the runtime loader, started with neither its start nor its stop option, lets the user pick one
// node of one project to run on this computer. A node that already runs here is refused.
#pragma once

#include "desktop/common/browse/browse_dialogs.h"
#include "runtime/admin/common/startup_project.h"

namespace velmora {

class TSelectProjectDialog : public TBrowseNodeDialog {
public:
    explicit TSelectProjectDialog(QWidget* parent = nullptr);

    // The OK command: accepted unless the chosen node runs already.
    void OpenActionExecute();
    bool CloseQuery() override;
};

// Whether a runtime of that project's node runs on this computer. GUIDs are compared as they are, with case.
bool NodeRunsHere(std::string_view projectGuid, int nodeId);

// The chosen node, cut to the record's fields.
void FillStartupProject(StartupProject& project, const project_tree::TNodeItem& node);

}  // namespace velmora
