#include "desktop/workbench/iec_editor/window/editor_plugin.h"

#include <QCoreApplication>

#include "desktop/workbench/iec_editor/declarations/unit_list_actions.h"
#include "desktop/workbench/iec_editor/window/editor_window.h"
#include "desktop/workbench/iec_editor/window/notify_codes.h"
#include "desktop/workbench/iec_editor/window/st_text_view.h"
#include "desktop/workbench/shell/shell_plugins.h"

namespace velmora {

void StartIecEditor(QObject& owner) {
    if (UnitListActions() == nullptr) SetUnitListActions(new TdmUnitListActions{&owner});
    InstallStTextView();
    Plugins().editorActivated.push_back(&IecEditorActivated);
}

void RegisterIecEditor() {
    if (QCoreApplication* const application = QCoreApplication::instance()) StartIecEditor(*application);
}

void IecEditorActivated(QWidget* editor) {
    auto* const window = dynamic_cast<TfmCustomIecEditor*>(editor);
    if (window == nullptr) return;
    window->ActivateEditorNotifyLink();
    NotifyUnits(nullptr, window, UnitNotifyCode::ActiveEditorChanged);
    NotifyUnits(nullptr, nullptr, UnitNotifyCode::DebugModeChanged, window->IsDebugging() ? 1 : 0);
}

}  // namespace velmora
