// The scheme designer in a window of its own, for trying it before the project tree can open schemes: the schemes
// and templates of a host project in editor tabs, the palette, the inspectors and the variable list around them.
#pragma once

#include <QMainWindow>

#include "desktop/workbench/mimic_designer/host/host_project.h"

class QTabWidget;

namespace velmora {

class TfmCustomSchemeDesigner;
class TfrElementPaletteScheme;
class TfrObjectInspectorScheme;
class TfrObjectInspectorSchemeActionVar;
class TfrSchemeVarList;

class SchemeDesignerHost : public QMainWindow {
public:
    explicit SchemeDesignerHost(HostProject& project);
    ~SchemeDesignerHost() override;

    // Shows the open window of the scheme, or opens one.
    TfmCustomSchemeDesigner* Open(std::int32_t schemeId);
    // False when the window stays (Cancel, or a save that failed).
    bool CloseTab(int index);
    TfmCustomSchemeDesigner* Window(int index) const;
    QTabWidget& Tabs() { return *tabs_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void Activate(int index);

    HostProject& project_;
    QTabWidget* tabs_;
    TfrElementPaletteScheme* palette_;
    TfrObjectInspectorScheme* inspector_;
    TfrObjectInspectorSchemeActionVar* varInspector_;
    TfrSchemeVarList* vars_;
};

}  // namespace velmora
