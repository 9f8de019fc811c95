#include "desktop/workbench/iec_editor/debug/frames/debug_grid_layouts.h"

#include <QDockWidget>
#include <utility>
#include <vector>

#include "desktop/workbench/iec_editor/debug/frames/debug_service_frame.h"
#include "desktop/workbench/iec_editor/debug/frames/debug_vars_frame.h"
#include "desktop/workbench/iec_editor/window/editor_window.h"
#include "desktop/workbench/shell/main_form.h"
#include "desktop/workbench/shell/shell_plugins.h"
#include "platform/base/ini_file.h"

namespace velmora {
namespace {

struct GridLayout {
    const char* section;
    const char* value;
    TGridView* grid;
};

// The values are numbered by the panels' pages; the watch panel's fourth and fifth keep none.
std::vector<GridLayout> GridLayouts(TfrDebugVars* vars, TfrDebugService* service) {
    std::vector<GridLayout> layouts;
    if (vars != nullptr) {
        TDebugWatchGrids& grids = vars->Grids();
        const std::pair<const char*, TGridView*> kVars[] = {{"ColumnLayout1", &grids.GlobalVars()},
                                                            {"ColumnLayout2", &grids.LocalVars()},
                                                            {"ColumnLayout3", &grids.Arrays()},
                                                            {"ColumnLayout6", &grids.Points()},
                                                            {"ColumnLayout7", &grids.Dboper()}};
        for (const auto& [value, grid] : kVars) layouts.push_back({"DebugVarsPanel", value, grid});
    }
    if (service != nullptr) {
        const std::pair<const char*, TGridView*> kService[] = {{"ColumnLayout1", &service->BreakPointGrid()},
                                                               {"ColumnLayout2", &service->CallStackGrid()},
                                                               {"ColumnLayout3", &service->ParamStackGrid()},
                                                               {"ColumnLayout4", &service->MachineStateGrid()}};
        for (const auto& [value, grid] : kService) layouts.push_back({"DebugServicePanel", value, grid});
    }
    return layouts;
}

template <class Frame>
Frame* PanelFrame(const char* name) {
    TMainForm* const window = TMainForm::Instance();
    QDockWidget* const panel = window != nullptr ? window->Panel(name) : nullptr;
    return panel != nullptr ? dynamic_cast<Frame*>(panel->widget()) : nullptr;
}

}  // namespace

void LoadDebugGridLayouts(const TCustomIniFile& settings, TfrDebugVars* vars, TfrDebugService* service) {
    for (const GridLayout& layout : GridLayouts(vars, service)) {
        layout.grid->Columns().SetWidthsText(settings.ReadString(layout.section, layout.value));
    }
}

void SaveDebugGridLayouts(TCustomIniFile& settings, TfrDebugVars* vars, TfrDebugService* service) {
    for (const GridLayout& layout : GridLayouts(vars, service)) {
        settings.WriteString(layout.section, layout.value, layout.grid->Columns().GetWidthsText());
    }
}

void RegisterDebugGridLayouts() {
    ShellPlugins& plugins = Plugins();
    plugins.loadSettings.emplace_back([](const TCustomIniFile& settings) {
        LoadDebugGridLayouts(settings, PanelFrame<TfrDebugVars>("DebugVarsPanel"),
                             PanelFrame<TfrDebugService>("DebugServicePanel"));
    });
    plugins.saveSettings.emplace_back([](TCustomIniFile& settings) {
        SaveDebugGridLayouts(settings, PanelFrame<TfrDebugVars>("DebugVarsPanel"),
                             PanelFrame<TfrDebugService>("DebugServicePanel"));
    });
}

}  // namespace velmora
