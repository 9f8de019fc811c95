// The inspectors of schemes. The object inspector frame shows the published properties of the selected elements on
// one page and, on the other, the events of the selection with the ordered actions each runs. The variable inspector
// shows the variable that is current in the scheme's variable list. Both follow the active designer window through
// the designers' notifications.
#pragma once

#include <QPointer>
#include <memory>
#include <vector>

#include "desktop/designer/inspector/component_inspector.h"
#include "desktop/designer/model/notify_center.h"
#include "desktop/mimic/actions/action_item.h"
#include "desktop/workbench/shell/frames/inspector_frame.h"

class QToolButton;

namespace velmora {

class TfmCustomSchemeDesigner;
class TVelCustomEventExecutor;
class TVelCustomExecItem;
class TDesignScheme;
class TProgramWatcher;

using TMsComponentObjectInspector = TComponentObjectInspector;

// One event kind of the selection: the executor of that kind of every selected element, in selection order.
struct TExecutorContainer {
    std::uint8_t eventKind = 0;
    std::vector<TVelCustomEventExecutor*> executors;
};

class TMsComponentEventInspector : public TVelObjectInspector {
public:
    explicit TMsComponentEventInspector(QWidget* parent = nullptr);

    const std::vector<TExecutorContainer>& Containers() const { return containers_; }
    TExecutorContainer* CurrentContainer();
    TVelCustomExecItem* CurrentAction();
    // The position of the current action in the first executor of its container that holds it; -1 for none.
    int CurrentPosition();

    void Rebuild() override;
    // For every executor of the current container; the first new one becomes current. One undo step holds them all.
    void AddAction(TActionType kind);
    void DeleteAction();
    // The parameter dialog of the current action row, for the actions of every executor at that place, in one undo
    // step when confirmed. A double click on the row opens it.
    bool EditCurrentAction();
    void MoveAction(bool down);
    bool CanMove(bool down);
    // Whether every executor of the current container takes actions of the kind.
    bool AllowsKind(TActionType kind);

    // An action's parameter written in place is undone from the actions themselves.
    std::unique_ptr<TVelDesignerUndoData> MakeWriteUndoData(IVelDesigner& designer,
                                                            const TVelPropertyEditor& editor) override;

protected:
    void FillProperties() override;

private:
    void BuildContainers();
    // The actions at the current row's place in every executor of its container; empty when no action is current.
    TComponentSelection CurrentActions();
    void MakeCurrent(const TVelCustomExecItem* action, int container);

    std::vector<TExecutorContainer> containers_;
    bool busy_ = false;
};

class TfrObjectInspectorScheme : public TfrObjectInspector {
public:
    explicit TfrObjectInspectorScheme(QWidget* parent = nullptr);
    ~TfrObjectInspectorScheme() override;

    TMsComponentObjectInspector& Properties() { return *properties_; }
    TMsComponentEventInspector& Events() { return *events_; }
    Action& aNew() { return *new_; }
    Action& aDelete() { return *delete_; }
    Action& aUp() { return *up_; }
    Action& aDown() { return *down_; }

    IPropertyInspector* GetInspector() override;
    QWidget* GetEditor() override { return editor_.data(); }
    int GetSortMode() override { return properties_->ViewMode(); }
    void SetSelection(const TObjectList& list) override;
    void SelectionChanged() override;
    void SetEditor(QWidget* editor) override;
    void ShowObjects(const TObjectList& list, bool select) override;
    void SetSortMode(int mode) override { properties_->SetViewMode(mode); }
    void RefreshObjects() override { FillObjectList(); }
    void RefreshSelection() override { FillSelection(); }
    void RefreshValues() override;
    void SetDesigner(TVelDesigner* designer) override;

    void FillObjectList();
    void FillSelection();

protected:
    void FillPopup(QMenu& menu) override;

private:
    void Notify(DesignEvent code, const TDesignNotifyRec& data);
    void UpdateActions();

    TMsComponentObjectInspector* properties_;
    TMsComponentEventInspector* events_;
    Action* new_;
    Action* delete_;
    Action* up_;
    Action* down_;
    std::vector<Action*> addActions_;
    TVelDesigner* designer_ = nullptr;
    QPointer<QWidget> editor_;
    TNotifyLink link_;
};

// The variable inspector's grid: it is given its objects and never takes the designer's selection.
class TGlobalActionObjectInspector : public TComponentObjectInspector {
public:
    using TComponentObjectInspector::TComponentObjectInspector;
    void GetInspectedComponents() override {}
};

class TfrObjectInspectorSchemeActionVar : public TfrObjectInspector {
public:
    explicit TfrObjectInspectorSchemeActionVar(QWidget* parent = nullptr);
    ~TfrObjectInspectorSchemeActionVar() override;

    TGlobalActionObjectInspector& Grid() { return *grid_; }
    IPropertyInspector* GetInspector() override { return grid_; }
    int GetSortMode() override { return grid_->ViewMode(); }
    void SetSortMode(int mode) override { grid_->SetViewMode(mode); }
    void RefreshValues() override { grid_->RefreshValues(); }
    void SetDesigner(TVelDesigner* designer) override;
    void AttachDesignScheme(TComponent* scheme, IVelDesigner* designer);

private:
    void Show(TComponent* variable);

    TGlobalActionObjectInspector* grid_;
    Ref<TDesignScheme> scheme_;
    Owned<TProgramWatcher> watcher_;  // tells when the scheme goes
    TNotifyLink link_;
};

}  // namespace velmora
