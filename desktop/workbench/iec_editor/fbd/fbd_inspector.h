// The inspector beside the program editor: the published properties of the selected elements of the active FBD
// diagram, grouped by category, and the diagram's objects in the selector above. It follows the active editor window
// and its diagram page through the unit notifications.
#pragma once

#include <QPointer>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "desktop/designer/inspector/component_inspector.h"
#include "desktop/iec/model/editing/notifications.h"
#include "desktop/workbench/shell/frames/inspector_frame.h"

namespace velmora {

class TComponent;
class TVelDesigner;
class TfmCustomIecEditor;

class TfrObjectInstectorFBD : public TfrObjectInspector {
public:
    explicit TfrObjectInstectorFBD(QWidget* parent = nullptr);
    ~TfrObjectInstectorFBD() override;

    TComponentObjectInspector& Grid() { return *grid_; }
    TVelDesigner* Designer() const { return designer_; }

    IPropertyInspector* GetInspector() override { return grid_; }
    QWidget* GetEditor() override;
    int GetSortMode() override { return grid_->ViewMode(); }
    void SetSelection(const TObjectList& list) override;
    void SelectionChanged() override;
    void SetEditor(QWidget* editor) override;
    void ShowObjects(const TObjectList& list, bool select) override;
    void SetSortMode(int mode) override { grid_->SetViewMode(mode); }
    void RefreshObjects() override { FillObjectList(); }
    void RefreshSelection() override { SelectionToInspector(); }
    // The values again; the rows anew when the shown elements are no longer the selection, as after a delete.
    void RefreshValues() override;
    void SetDesigner(TVelDesigner* designer) override;

    // The diagram and its elements; filled again only when elements came or went, or were renamed.
    void FillObjectList();
    void SelectionToInspector();

private:
    void UnitNotification(TObject* object, int code, const std::any& argument);
    void SelectionMoved();
    // The selector shows the entry of the one object shown, none for several; its own choice is not fired.
    void SyncObjectBox(const TComponentSelection& shown);

    TComponentObjectInspector* grid_;
    TVelDesigner* designer_ = nullptr;
    QPointer<QWidget> editor_;
    std::unordered_map<const TComponent*, int> entries_;  // the selector's row of each object
    TUnitNotifyLink link_;
};

}  // namespace velmora
