#include "desktop/workbench/iec_editor/window/editor_plugin.h"

#include <QCoreApplication>

#include "desktop/iec/compiler/fbd/fbd_language.h"
#include "desktop/iec/model/language_model.h"
#include "desktop/workbench/iec_editor/debug/frames/array_values.h"
#include "desktop/workbench/iec_editor/debug/frames/debug_grid_layouts.h"
#include "desktop/workbench/iec_editor/debug/frames/debug_service_frame.h"
#include "desktop/workbench/iec_editor/debug/frames/debug_vars_frame.h"
#include "desktop/workbench/iec_editor/declarations/structure_frame.h"
#include "desktop/workbench/iec_editor/declarations/unit_list_actions.h"
#include "desktop/workbench/iec_editor/declarations/unit_params_dialog.h"
#include "desktop/workbench/iec_editor/declarations/variables_panel.h"
#include "desktop/workbench/iec_editor/fbd/fbd_inspector.h"
#include "desktop/workbench/iec_editor/fbd/fbd_page.h"
#include "desktop/workbench/iec_editor/fbd/fbd_registrations.h"
#include "desktop/workbench/iec_editor/fbd/fbd_verbs.h"
#include "desktop/workbench/iec_editor/window/editor_window.h"
#include "desktop/workbench/iec_editor/window/notify_codes.h"
#include "desktop/workbench/iec_editor/window/palette/palette_frame_iec.h"
#include "desktop/workbench/iec_editor/window/st_text_view.h"
#include "desktop/workbench/shell/shell_plugins.h"

namespace velmora {
namespace {

constexpr std::size_t kIecPalettePage = 1;    // the toolbox page of every program editor page
constexpr std::size_t kIecInspectorPage = 1;  // the properties of a diagram's elements

// The main window's compile and debug tool bars, and its layout tool bar's spacing, show the unit list's actions.
void PlaceToolbarActions(ShellPlugins& plugins) {
    const std::pair<std::string_view, std::string_view> kPlaced[] = {
        {"IecCompileAll1", "IecProgramItemsCompileAllAction1"},
        {"IecCompile1", "IecCompileAction1"},
        {"IecSyntaxCheck1", "IecCheckSyntaxAction1"},
        {"IecDebugRun1", "IecLinesRunAction1"},
        {"IecDebugStop1", "IecLinesStopAction1"},
        {"IecDebugLine1", "IecLineDebugAction2"},
        {"IecDebugStepIn1", "IecLinesStepInAction1"},
        {"IecDebugStepOver1", "IecLinesStepOverAction1"},
        {"IecHorzSpacing1", "VisualSpacingHorzAction1"},
        {"IecVertSpacing1", "VisualSpacingVertAction1"},
    };
    for (const auto& [shown, own] : kPlaced) {
        plugins.placedActions[std::string{shown}] = [own]() -> QAction* {
            return UnitListActions() != nullptr ? UnitListActions()->FindAction(own) : nullptr;
        };
    }
}

}  // namespace

void StartIecEditor(QObject& owner) {
    if (UnitListActions() == nullptr) SetUnitListActions(new TdmUnitListActions{&owner});
    InstallStTextView();
    RegisterFbdLanguage();  // diagrams are compiled for checks and debugging
    InstallFbdPageView();
    RegisterFbdDesignTime();
    RegisterFbdElementVerbs();
    ShellPlugins& plugins = Plugins();
    plugins.inspectorPages[kIecInspectorPage] = [](QWidget* parent) { return new TfrObjectInstectorFBD{parent}; };
    plugins.editorActivated.push_back(&IecEditorActivated);
    plugins.panels["IecStructPanel"] = [](QWidget* parent) { return new TfrStructUnitsTypes{parent}; };
    plugins.panels["IecVarsPanel"] = [](QWidget* parent) { return new TfrVarsIEC{parent}; };
    plugins.panels["DebugVarsPanel"] = [](QWidget* parent) { return new TfrDebugVars{parent}; };
    plugins.panels["DebugServicePanel"] = [](QWidget* parent) { return new TfrDebugService{parent}; };
    RegisterDebugGridLayouts();
    PlaceToolbarActions(plugins);
    SetArrayValuesDialog(
        [](TCustomVar& variable, const TDataType& type) { return EditArrayInitValues(variable, type); });
    plugins.palettePages[kIecPalettePage] = [](QWidget* parent) {
        InitLanguageModel();  // the library pages come from the catalogue, which the first program would make
        auto* const palette = new TfrElementPaletteIEC{parent};
        palette->Loaded();
        return palette;
    };
}

void RegisterIecEditor() {
    if (QCoreApplication* const application = QCoreApplication::instance()) StartIecEditor(*application);
}

void IecEditorActivated(QWidget* editor) {
    auto* const window = dynamic_cast<TfmCustomIecEditor*>(editor);
    if (window == nullptr) {  // another editor, or none: the palette and the panels let go of the program
        NotifyUnits(nullptr, nullptr, UnitNotifyCode::ActiveEditorChanged);
        return;
    }
    window->ActivateEditorNotifyLink();
    NotifyUnits(nullptr, window, UnitNotifyCode::ActiveEditorChanged);
    NotifyUnits(nullptr, nullptr, UnitNotifyCode::DebugModeChanged, window->IsDebugging() ? 1 : 0);
}

}  // namespace velmora
