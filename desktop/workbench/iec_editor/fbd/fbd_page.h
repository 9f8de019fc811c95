// The diagram page of the program editor window: a unit's function block diagram on a design scroll box, edited
// through a designer. The page reads the diagram from the unit's source text and stores it back, answers the
// designer's questions (clipboard, undo, names, the execution order kept in undo steps), serves the window's common
// and layout commands, zooms, and carries out what the diagram and its elements ask of their editor: elements made
// from drops, element changes recorded as undo steps, and new variables and constants wired to free pins.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "desktop/designer/editor/designer.h"
#include "desktop/designer/elements/element_roots.h"
#include "desktop/iec/fbd/fbd_container.h"
#include "desktop/workbench/iec_editor/fbd/exec_values.h"
#include "desktop/workbench/iec_editor/window/page_view.h"

class QKeyEvent;
class QWheelEvent;

namespace velmora {

class ControlHost;

// The designer of a diagram page, which the editor's notifications carry as an object.
class TFbdDesigner final : public TVelDesigner, public TObject {};

class TFbdPageView final : public IIecPageView,
                           public IVisualToolTarget,
                           public IVelFlipTool,
                           public IFbdDiagramEditor {
public:
    // Throws when the unit's text is no diagram; nothing made for the page is left then.
    TFbdPageView(QWidget& host, TCustomUnitContainer& unit, bool readOnly, TFbdViewEvents events);
    ~TFbdPageView() override;
    TFbdPageView(const TFbdPageView&) = delete;
    TFbdPageView& operator=(const TFbdPageView&) = delete;

    TFbdContainer& Diagram() const { return *diagram_; }
    TFbdDesigner& PageDesigner() { return designer_; }
    TDesignScrollBox& ScrollBox() const { return *box_; }
    ControlHost& Surface() const { return *surface_; }
    TCustomUnitContainer& Unit() const { return unit_; }

    // +1 the next step in, -1 the next out, 0 back to 100%.
    void Zoom(int step);
    void SetScale(double scale);
    void UpdateScrollRanges();
    void ScrollIntoView(const std::vector<TComponent*>& list);
    // The point of the pixels on the surface, in the diagram's unscaled units.
    TPoint Unscaled(TPoint point) const;

    // IIecPageView
    QWidget& Widget() override;
    IecLangType Language() const override { return IecLangType::Fbd; }
    void Store(TCustomUnitContainer& unit) override;
    void SetReadOnly(bool readOnly) override;
    bool HasFocus() override;
    void Focus() override;
    bool CanUndo() override;
    bool CanExecuteCommand(TCommonActionType command) override;
    void ExecuteCommand(TCommonActionType command) override;
    std::string PositionText() override { return position_; }
    bool PositionImage() override { return true; }
    void ShowMessagePlace(int line, int column, std::string_view elementPath) override;
    void UnitRenamed(TCustomUnitContainer& /*unit*/) override {}
    void InsertPaletteItem(const TElementItem& item) override;
    IVisualToolTarget* VisualTools() override { return this; }
    TObject* Designer() override { return static_cast<TObject*>(&designer_); }
    int ItemCount() override { return diagram_->ComponentCount(); }
    int SelectedCount() override { return designer_.IsRootSelected() ? 0 : designer_.GetSelectionCount(); }
    void DeclarationsChanged(const TUnitChangeRecord& record) override;
    void UnitRemoved(TCustomUnitContainer& unit) override;
    void TypeChanged(const TypeChangeNotice& notice) override;
    void UnitNotification(TObject* sender, TObject* object, UnitNotifyCode code, const std::any& argument) override;
    void KeyPressed(QKeyEvent& event) override;
    void WheelTurned(QWheelEvent& event) override;
    // While debugging: the marks of the elements and the value boxes of each stop.
    void SetExecInfo(TExecInfo* info) override;
    void SetExecPoints(int current, int viewed) override;
    void ClearExecPosition() override;
    void SetBreakpointMark(int key, bool on) override;
    void RefreshExecValues() override;
    TFbdDebugDisplay& DebugDisplay() { return *debug_; }

    // IVisualToolTarget
    bool CanExecute(TVisualCommand command) override;
    void Execute(TVisualCommand command) override;
    bool GetSnapToGrid() override { return diagram_->GetSnapToGrid(); }
    bool Supports(TVisualCommand command) override;

    // IVelFlipTool
    bool CanFlip(TFlipType flip) override { return designer_.CanFlip(flip); }
    bool CanRotate(TRotateType rotate) override { return designer_.CanRotate(rotate); }
    void Flip(TFlipType flip) override;
    void Rotate(TRotateType rotate) override;

    // IFbdDiagramEditor
    void InsertDroppedElement(TFbdContainer& diagram, TPoint point, TElementItem& item) override;
    std::unique_ptr<TVelDesignerUndoData> ElementChanging(TFbdContainer& diagram, TControl& element) override;
    void ElementChanged(TFbdContainer& diagram, const TVelDesignerUndoData& snapshot) override;
    void ShowElement(TFbdContainer& diagram, TComponent& element) override;

    // Notifications 90 and 91: new variables or constants wired to the free pins of an element.
    void LinkFreePins(const TFreePinRequest& request, bool constants);

private:
    class InputFilter;

    void BindDesigner();
    void Notify(UnitNotifyCode code, TObject* object = nullptr, const std::any& argument = {});
    void Activated();
    void SelectionChanged();
    void Modification();
    void ComponentEvent(TComponent* subject, TComponentEventCode code);
    void UndoData(TVelDesignerUndoData& data, DesignerUndoKind kind, bool stored);
    void Undo();
    void Paste();
    void Duplicate();
    void InsertCopies(TPastedComponents& copies);
    void Copy(const TComponentSelection& list, std::string& error, bool& failed);
    void ContextMenu(TVelComponentEditor* editor, TMenuItems& menu, const std::function<void(int)>& onVerb);
    bool Arrangeable();
    bool UserOrder() const;
    void RenumberUserOrder(const std::vector<TComponent*>& added);
    void NameNewLabel(TComponent& label);
    void ShowMenuAtCentre();
    // Every selected executable element.
    void ToggleBreakPoints();
    bool FilterKey(QKeyEvent& event);

    TCustomUnitContainer& unit_;
    TFbdViewEvents events_;
    Owned<TDesignScrollBox> box_;
    Owned<TFbdContainer> diagram_;
    std::unique_ptr<TFbdDebugDisplay> debug_;
    TFbdDesigner designer_;
    ControlHost* surface_ = nullptr;
    std::unique_ptr<InputFilter> filter_;
    std::string position_;
    bool readOnly_ = false;
};

// Makes diagram pages of every window from now on.
void InstallFbdPageView();

}  // namespace velmora
