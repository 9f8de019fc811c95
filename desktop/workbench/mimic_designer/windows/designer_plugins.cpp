#include "desktop/workbench/mimic_designer/windows/designer_plugins.h"

#include "desktop/designer/properties/property_editors.h"
#include "desktop/workbench/mimic_designer/editors/scheme_property_editors.h"
#include "desktop/workbench/mimic_designer/frames/palette_frame_scheme.h"
#include "desktop/workbench/mimic_designer/frames/scheme_inspector.h"
#include "desktop/workbench/mimic_designer/frames/var_list.h"
#include "desktop/workbench/mimic_designer/model/design_scheme.h"
#include "desktop/workbench/mimic_designer/windows/scheme_menus.h"
#include "desktop/workbench/mimic_designer/windows/scheme_window.h"
#include "desktop/workbench/shell/shell_plugins.h"

namespace velmora {
namespace {

// The main window's pages by kind: inspector 3 and 4 are its pages 2 and 3, the scheme palette its page 2.
constexpr std::size_t kSchemeInspectorPage = 2;
constexpr std::size_t kVariableInspectorPage = 3;
constexpr std::size_t kSchemePalettePage = 2;

}  // namespace

void RegisterSchemeDesigner() {
    RegisterDesignSchemeClasses();
    // Without them the inspector would set Left, Top, Width and Height on the control alone: the element would show
    // where its stored original rectangle does not put it, and the change would be no undo step.
    RegisterStandardPropertyEditors();
    RegisterSchemeComponentProperties();
    ShellPlugins& plugins = Plugins();
    plugins.inspectorPages[kSchemeInspectorPage] = [](QWidget* parent) { return new TfrObjectInspectorScheme{parent}; };
    plugins.inspectorPages[kVariableInspectorPage] = [](QWidget* parent) {
        return new TfrObjectInspectorSchemeActionVar{parent};
    };
    plugins.palettePages[kSchemePalettePage] = [](QWidget* parent) { return new TfrElementPaletteScheme{parent}; };
    plugins.panels["SchemeVarsPanel"] = [](QWidget* parent) { return new TfrSchemeVarList{parent}; };
    // The main window's layout and turn tool bars show the scheme menus' actions, which work on any designer.
    const std::pair<std::string_view, std::string_view> kLent[] = {
        {"VisualAlignLeftAction1", "VisualAlignLeftAction1"},
        {"VisualAlignHorzCenterAction1", "VisualAlignHorzCenterAction1"},
        {"VisualAlignRightAction1", "VisualAlignRightAction1"},
        {"VisualAlignTopAction1", "VisualAlignTopAction1"},
        {"VisualAlignVertCenterAction1", "VisualAlignVertCenterAction1"},
        {"VisualAlignBottomAction1", "VisualAlignBottomAction1"},
        {"VisualSameHeightAction1", "VisualSameHeightAction1"},
        {"VisualSameWidthAction1", "VisualSameWidthAction1"},
        {"VisualSameSizeAction1", "VisualSameSizeAction1"},
        {"VisualAlignToGridAction1", "VisualAlignToGridAction1"},
        {"VisualSizeToGridAction1", "VisualSizeToGridAction1"},
        {"VisualBringToFrontAction1", "VisualBringToFrontAction1"},
        {"VisualSendToBackAction1", "VisualSendToBackAction1"},
        {"RotateObjectClockWise", "RotateClockWise"},
        {"RotateObjectCounterClockWise", "RotateCounterClockWise"},
        {"FlipObjectVert", "FlipVert"},
        {"FlipObjectHorz", "FlipHorz"},
    };
    for (const auto& [shown, own] : kLent) {
        plugins.placedActions[std::string{shown}] = [own]() -> QAction* { return SchemeMenus().FindAction(own); };
    }
    plugins.editorActivated.push_back([](QWidget* editor) {
        if (auto* const window = dynamic_cast<TfmCustomSchemeDesigner*>(editor)) window->ActivateDesigner();
    });
}

}  // namespace velmora
