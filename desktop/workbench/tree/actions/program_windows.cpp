// The program editor's windows for the programs of the tree: the dialog that picks the programs of one run of
// compile all, the compiler's lines in the output pane with sources that lead to each message's place, and the
// point chooser of the variable list.
#include "desktop/workbench/dialogs/choosers.h"
#include "desktop/workbench/iec_editor/window/compile_all_dialog.h"
#include "desktop/workbench/iec_editor/window/compiler_output.h"
#include "desktop/workbench/tree/actions/tree_plugin.h"
#include "desktop/workbench/tree/programs/program_items.h"

namespace velmora {

void InstallProgramWindows() {
    ProgramTreeServices& services = ProgramServices();
    services.chooseCompileAll = [](TDataTreeItem& list, std::vector<IIecProgramItem*>& chosen, bool& stopOnError) {
        return ShowCompileAllDlg(list, chosen, stopOnError);
    };
    services.writeCompilerMessages = [](std::string_view prefix, int& errors, int& warnings, int& hints) {
        const TCompilerMessageCounts counts = WriteCompilerMessages(prefix);
        errors = counts.errors;
        warnings = counts.warnings;
        hints = counts.hints;
    };
    services.browsePoint = [](TProgramItem& program, std::int32_t& pointId) {
        return BrowsePoint(program.GetServerName(), program.GetProjectGUID(), program.GetProjectName(), pointId);
    };
}

}  // namespace velmora
