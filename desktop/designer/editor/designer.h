// The designer of one design surface. It sees the surface's mouse and keys before any element does (it is the
// surface's IDesignInput for the design surface and its dots), keeps the selection, turns input into gestures
// (selecting, moving, sizing, node editing, rubber bands, drawing new elements), carries out the editing commands
// and records each of them as one step of its undo journal. Hosts make one per open document, assign the surface
// and connect the events; editors, the inspector and the palette reach it through IVelDesigner.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/base/element_palette.h"
#include "desktop/designer/editor/component_container.h"
#include "desktop/designer/editor/component_editor.h"
#include "desktop/designer/editor/selection_frame.h"
#include "desktop/designer/elements/design_field.h"
#include "desktop/designer/elements/primitives.h"
#include "platform/components/reader.h"
#include "platform/controls/design_input.h"
#include "platform/controls/overlay.h"

namespace velmora {

class TBaseUndoRedo;

// The gesture in progress.
enum class TDesignDragMode : std::uint8_t {
    None = 0,
    RubberBand,
    Move,
    Size,  // by a dot: a side, a corner or a node
    CreateRect,
    DrawPolyline,
    DrawPolygon,
    ExtendLine
};
enum class TDragPhase : std::uint8_t { None = 0, Pressed, Dragging, Finished };

struct TDesignDragState {
    TDesignDragMode mode = TDesignDragMode::None;
    TDragPhase phase = TDragPhase::None;
    TPoint startPoint;  // surface pixels
    TPoint lastPoint;
    TRect dragRect;
    TSelectionDotKind dotKind = TSelectionDotKind::None;
    int nodeIndex = -1;
    bool ctrlDown = false;
};

// How InsertComponents places what it is given.
enum class TInsertMode { Duplicate = 0, Paste = 1, DragCopy = 2 };

// What the host's paste handler reads: the objects, and the references that they left unresolved among themselves.
struct TPastedComponents {
    std::vector<Owned<TComponent>> components;
    std::vector<TUnresolvedReference> unresolved;
};

// Old name to the copy that now has it, or keeps it.
using TComponentNameMap = CaselessMap<TComponent*>;

enum class TComponentEventCode {
    Pasted = 0,
    Duplicated = 1,
    Created = 2,
    Deleted = 3,
    UndoDeleteRestored = 5,
    UndoInsertRemoved = 6,
    UndoChangeRestored = 7
};

class TVelDesigner : public TCustomVelDesigner, public IDesignInput {
public:
    static constexpr int kUndoCapacity = 10000;

    TVelDesigner();
    ~TVelDesigner() override;
    TVelDesigner(const TVelDesigner&) = delete;
    TVelDesigner& operator=(const TVelDesigner&) = delete;

    // Raises the selection lock for a scope: changes inside are announced once, by whoever ends it.
    class [[nodiscard]] SelectionChangeLock {
    public:
        explicit SelectionChangeLock(TVelDesigner& designer) : designer_{designer} {
            designer.LockSelectionChange(true);
        }
        SelectionChangeLock(const SelectionChangeLock&) = delete;
        SelectionChangeLock& operator=(const SelectionChangeLock&) = delete;
        ~SelectionChangeLock() { designer_.LockSelectionChange(false); }

    private:
        TVelDesigner& designer_;
    };

    using Handler = std::function<void(TVelDesigner& sender)>;
    Handler OnSelectionChange;
    Handler OnKeySelect;
    Handler OnEndCreate;
    Handler OnModified;
    Handler OnActivate;  // a press has given the design surface the focus
    // Subject is the element for Created, the names for Deleted, else nothing.
    std::function<void(TVelDesigner& sender, TComponent* subject, const TStringList* names, TComponentEventCode code)>
        OnComponentEvent;
    std::function<void(TVelDesigner& sender, const TComponentSelection& list, std::string& error, bool& failed)> OnCopy;
    std::function<void(TVelDesigner& sender, TPastedComponents& pasted, std::string& error, bool& failed)> OnPaste;
    std::function<void(TVelDesigner& sender, bool& result)> OnCanPaste;
    std::function<void(TVelDesigner& sender, bool& result)> OnCanUndo;
    std::function<void(TVelDesigner& sender, TComponent& component, std::string& text, bool& allowed)> OnCanDelete;
    // The host fills the menu; `onVerb` runs the verb of that index of the selection's editor (made again).
    std::function<void(TVelDesigner& sender, TVelComponentEditor* editor, TMenuItems& menu,
                       const std::function<void(int index)>& onVerb)>
        OnContextMenu;
    std::function<void(TVelDesigner& sender, bool begin)> OnBatch;
    std::function<void(TVelDesigner& sender, TPoint point)> OnMouseMove;
    std::function<void(TVelDesigner& sender, TRect& rect)> OnGetVisibleRect;
    std::function<void(TVelDesigner& sender, TPoint point)> OnDockClick;
    std::function<void(TVelDesigner& sender, TVelDesignerUndoData& data, DesignerUndoKind kind, bool stored)>
        OnUndoData;

    // The surface; the designer becomes the IDesignInput of the surface that shows it when it is shown.
    TVelDesignField* Root() const { return root_; }
    void SetRoot(TVelDesignField* root);
    // What the palette has picked; null when not creating.
    TElementItem* CreationItem() const { return creationItem_; }
    void SetCreationItem(TElementItem* item) { creationItem_ = item; }
    const TDesignDragState& Drag() const { return drag_; }
    TVelSelectionFrame& SelectionFrame() { return frame_; }
    const std::vector<Ref<TComponentContainer>>& Containers() const { return containers_; }
    // Parallel to the selection: the component, or null when one of its parents is selected too.
    const TComponentSelection& TopLevel() const { return topLevel_; }
    bool IsSelected(const TComponent* component) const { return selected_.contains(component); }

    // IVelDesigner and the form designer's part of it.
    void Modified() override;
    TComponent* GetComponent(std::string_view name) override;
    std::string GetComponentName(TComponent& component) override;
    TComponent* CreateComponent(const ClassInfo& componentClass, TComponent* parent, const TRect& rect) override;
    bool IsSourceReadOnly() override { return root_ != nullptr && root_->ReadOnly(); }
    void EditComponent(TComponent& component) override;
    void CopySelection() override;
    void CutSelection() override;
    bool CanPaste() override;
    void PasteSelection() override;
    void DeleteSelection() override { DeleteSelection(false); }
    void ClearSelection() override { SelectAll(false); }
    void NoSelection() override { SelectAll(false); }
    std::string UniqueName(std::string_view baseName) override;
    TComponent* GetRoot() override { return root_; }
    bool CanDeleteComponent(TComponent& component, std::string& reason) override;
    void UpdateDots() override { frame_.UpdateDots(); }
    TPoint GetLastMousePos() override { return lastMousePos_; }
    void DeleteElements(bool confirm) override;
    void DeleteNodes(bool confirm) override;
    bool IsRootSelected() override;
    void DoComponentEvent(TComponent& component, int code) override;
    TComponent* FindComponentByClass(const ClassInfo& componentClass) override;
    TControl* GetControl(TComponent* component) override;
    TCustomVelDesignField* GetDesignField() override { return root_; }
    const TComponentSelection* GetSelection() override { return &selection_; }
    void GetSelectionTo(TComponentSelection& list) override;
    void ContinueLine() override;
    bool CanContinueLine() override;
    void InsertNodeAtContextPoint() override;
    bool IsContextElementSelected() override;
    int GetPopupKind() override { return popupKind_; }
    TPoint GetPopupPoint() override { return popupPoint_; }
    void RestoreDocks(int mode) override;
    void SelectComponent(TComponent* component) override;
    void SetSelection(const TComponentSelection& list) override;
    int GetSelectionCount() override { return static_cast<int>(selection_.size()); }
    void DoUndoEvent(TVelDesignerUndoData& data, int kind, bool stored) override;
    std::unique_ptr<TVelDesignerUndoData> MakeSelectionUndoData() override;
    std::unique_ptr<TVelDesignerUndoData> MakeChangeUndoData(const TComponentSelection& list) override;
    std::unique_ptr<TVelDesignerUndoData> MakeInsertUndoData(TComponent& component) override;
    void StoreUndoData(const TVelDesignerUndoData& data) override;

    void CancelDrag() override;
    bool HasEditableSelection() override { return CanModifySelection(); }
    bool CanCopy() override { return CanModifySelection() && !IsSourceReadOnly(); }
    bool CanCut() override { return CanCopy(); }
    bool CanDelete() override;
    bool GetSelectionDesignFlag() override;
    bool CanUndo() override;
    void DuplicateSelection() override;

    // Names, by the component tree under the root.
    void GetComponentNames(const ClassInfo& componentClass, const std::function<void(const std::string&)>& proc);
    void GetObjectNames(const ClassInfo& componentClass, const std::function<void(const std::string&)>& proc) {
        GetComponentNames(componentClass, proc);
    }
    TComponent* GetObject(std::string_view name);
    // Of a component that the root owns; else empty.
    std::string GetObjectName(const TComponent& component) const;
    std::string GetRootClassName() const { return root_ ? std::string{root_->ClassName()} : std::string{}; }
    // Every rename is accepted.
    void ValidateRename(TComponent& /*component*/, std::string_view /*oldName*/, std::string_view /*newName*/) {}
    // The keys and buttons down now, as CurrentShiftState tells; without it, those of the last input event.
    TShiftState GetShiftState() override { return CurrentShiftState ? CurrentShiftState() : shift_; }
    std::function<TShiftState()> CurrentShiftState;
    // Names that inserted components must not take besides those under the root, such as a template's.
    std::function<bool(std::string_view name)> IsNameTaken;
    // The extent that the scroll box should offer: from the origin over the surface's own controls, and 200 units
    // more.
    TSize GetScrollRanges();
    // What of the surface is visible; the host narrows it to its scroll box.
    TRect GetVisibleRect();

    // Selection.
    void SelectAll(bool all);
    void SetSelected(TComponent& component, bool on, bool showDots);
    void SelectInRect(const TRect& rect, TShiftState modifiers);
    void LockSelectionChange(bool lock);
    bool CanModifySelection();
    void ShowDots() { frame_.ShowDots(); }
    // Tab and Shift+Tab.
    void SelectNextInTreeOrder(bool forward);
    void SelectNeighbour(TKey arrow);
    void CreateComponentContainers(const std::function<bool(TComponent&)>& admit = {});
    TComponentContainer* GetContainer(TComponent& component, bool create);
    // The parent of a control; the root for anything else.
    TWinControl* GetParentControl(TComponent& component);
    // Grid snapping of a point in surface pixels, when it is active (Alt inverts the surface's setting).
    void SnapScreenPoint(TPoint& point);
    bool SnapActive() const;
    void ShowContextMenu(TPoint screenPoint, int kind);

    // The keyboard, as a host forwards it; MoveMode 1 is arrow navigation.
    void KeyDown(TKey key, int moveMode);

    // Commands.
    bool CanAlignToGrid() { return CanCopy(); }
    bool CanBringToFront() { return CanCopy(); }
    bool CanSendToBack() { return CanCopy(); }
    bool CanFlip(TFlipType kind);
    bool CanRotate(TRotateType kind);
    void AlignSelection(int kind);
    void MakeSameSize(int kind);
    void SpaceEqually(int kind);
    void AlignToGrid();
    void SizeToGrid();
    void ChangeZOrder(bool toBack);
    void FlipSelection(TFlipType kind);
    void RotateSelection(TRotateType kind);
    void DeleteSelection(bool confirm);
    void SizeSelectionBy(int dw, int dh);
    void MoveSelectionBy(int dx, int dy);
    // Inserts what a host read, placing, naming and selecting it like a paste.
    void PasteComponents(TPastedComponents& pasted, TComponentNameMap* nameMap = nullptr);
    // Point in original units.
    void InsertComponentAt(TPoint point, bool asPaste);
    TComponent* CreateCurrentComponent(TComponent* parent, const TRect& rect);
    TComponent* CreateComponentAt(const ClassInfo& componentClass, TComponent* parent, int left, int top, int width,
                                  int height);
    void DeleteComponentByName(std::string_view name);
    void DeleteComponentsByNames(const TStringList& names);
    void EditSelected();

    // Undo.
    void SetUndoFileName(const std::string& name);
    TBaseUndoRedo* UndoJournal() const { return undo_.get(); }
    DesignerUndoKind Undo();
    void SaveUndo(DesignerUndoKind kind, const TComponentSelection& list);
    void SaveComponentUndo(DesignerUndoKind kind, TComponent& component) { SaveUndo(kind, {&component}); }
    void SaveSelectionUndo(DesignerUndoKind kind) { SaveUndo(kind, selection_); }

    // IDesignInput
    bool DesignMouseDown(TControl& target, const TMouseEvent& event) override;
    bool DesignMouseMove(TControl& target, const TMouseEvent& event) override;
    bool DesignMouseUp(TControl& target, const TMouseEvent& event) override;
    void DesignCaptureLost() override;
    bool DesignContextPopup(TControl& target, std::optional<TPoint> position) override;
    std::optional<TCursor> DesignCursor(TControl& target, TPoint position) override;
    bool DesignKeyDown(const TKeyEvent& event) override;

private:
    friend class TVelSelectionFrame;
    friend class TVelElementSelectionFrame;

    // Selection bookkeeping.
    void ClearSelectionList();
    // The lists, flags and frames of a selection of these members, in this order.
    void ReplaceSelection(const TComponentSelection& next);
    bool ReplaceSelectionList(const TComponentSelection& next);
    void RenewSelection();
    void AddToSelection(TComponent& component);
    void RemoveFromSelection(TComponent& component);
    void SetSelectedFlags();
    void RebuildFrame(bool keepNodeSelection, bool showDots);
    void FireSelectionChange();
    void NormalizeSelection();
    void RebuildTopLevel();
    void SelectRootIfEmpty();
    bool HasSelectedParent(const TComponent& component) const;
    static TComponent* ComponentOf(TControl& control);
    TControl* ControlOf(TComponent& component);
    std::vector<TControl*> TreeOrder();

    // Gestures.
    bool Owns(TControl& target) const;
    TPoint ToSurface(const TControl& control, TPoint point) const;
    TControl* FindControlAt(TWinControl& container, TPoint surfacePoint, bool skipDots);
    TControl* ControlUnder(TPoint surfacePoint);
    bool DockAt(TPoint point, bool lineEnd);
    void LeftDown(TControl& target, TPoint point, TShiftState shift);
    void ElementPress(TControl& element, TPoint point);
    void DotPress(TVelSelectionDot& dot, bool ctrl);
    // A press there would start from a dock of the dot's element rather than size it.
    bool DockUnderDot(TVelSelectionDot& dot, TPoint point, TShiftState shift);
    void DockUnderDotPress(TVelSelectionDot& dot, TPoint point, TShiftState shift);
    void StartMove(TControl& element, TPoint point);
    void StartNodeDrag(TControl& element, int node, TPoint point);
    void StartCreation(TControl* target, TPoint point);
    void BeginDrag(TDesignDragMode mode, TWinControl& capture, TPoint point);
    void MoveTo(TPoint point, TShiftState shift);
    void LeftUp(TPoint point, TShiftState shift);
    void DoubleClick(TPoint point);
    void RightDown(TPoint point);
    void RightUp(TPoint point, TPoint screenPoint);
    void EscapeGesture();
    void ResetDrag();
    void NodeAwareToggle(TControl& control, TPoint point);
    void ConstrainToAxis(TPoint& point, TPoint reference, TShiftState shift) const;
    TPoint SnapOffset(TPoint offset) const;
    void KeepInsideCapture(TPoint& point) const;
    void DrawRubberBand(bool draw);
    void DrawNodeOutline(bool draw);
    void ReleaseCapture();
    void FinishDrawing();
    void ApplyDragCopy();
    void EndDragGesture(bool copy);
    void ApplyMoveCommand();
    void ApplySizeCommand();
    void KeyboardMove(int dx, int dy);
    void StartLineExtension(TControl& line, bool atEnd);

    // Commands.
    std::vector<TControl*> WorkingList(bool withContainers);
    void TurnSelection(const std::function<void(IVelFlipTool& tool)>& turn);
    void InsertComponents(std::vector<TComponent*> list, TInsertMode mode, TComponentNameMap* nameMap, int dx, int dy,
                          std::vector<TUnresolvedReference>* unresolved = nullptr);
    void InsertComponentsInto(std::vector<TComponent*> list, TInsertMode mode, TComponentNameMap* nameMap, int dx,
                              int dy, std::vector<TUnresolvedReference>* unresolved);
    TWinControl& InsertTarget(TInsertMode mode);
    void NameInsertedComponents(const std::vector<TComponent*>& list, TComponentNameMap* nameMap);
    void ResolveReferences(const std::vector<TComponent*>& inserted, const TComponentNameMap* nameMap,
                           std::vector<TUnresolvedReference>* unresolved);
    void Adopt(TComponent& component, TWinControl& parent);
    void DeleteComponent(TComponent& component);
    std::vector<Owned<TComponent>> CloneSelection(std::vector<TUnresolvedReference>& unresolved);
    void AfterGeometryChange();

    // Undo records.
    std::unique_ptr<TVelDesignerUndoData> MakeUndoData(DesignerUndoKind kind, const TComponentSelection& list);
    void ReplayInserted(TVelDesignerUndoData& data);
    void ReplayDeleted(TVelDesignerUndoData& data);
    void ReplayChanged(TVelDesignerUndoData& data);
    void ReplayOrder(TVelDesignerUndoData& data);
    void FireComponentEvent(TComponent* subject, const TStringList* names, TComponentEventCode code);

    Ref<TVelDesignField> root_;
    TDesignDragState drag_;
    TComponentSelection topLevel_;
    TVelSelectionFrame frame_{*this};
    std::vector<Ref<TComponentContainer>> containers_;
    TComponentSelection selection_;
    std::unordered_set<const TComponent*> selected_;
    Ref<TWinControl> captureControl_;
    TNodeElement nodeOutline_;
    std::optional<TOverlayShape> shownNodeOutline_;
    std::optional<TOverlayShape> shownRubberBand_;
    std::unique_ptr<TBaseUndoRedo> undo_;
    // The records of the last step of each kind, to size the next one ahead.
    struct TRecordBlockSize {
        std::size_t bytes = 0;
        std::size_t records = 0;
    };
    std::array<TRecordBlockSize, 5> lastRecordBlocks_{};
    std::string undoFileName_;
    int selectionLock_ = 0;
    TElementItem* creationItem_ = nullptr;
    Ref<TControl> contextElement_;
    TPoint contextPoint_;
    Ref<TControl> extendedLine_;
    int extendedLineNodes_ = 0;
    int extendAt_ = 0;  // 1 after the last node, 2 before the first
    int popupKind_ = 0;
    TPoint popupPoint_;
    TPoint lastMousePos_;
    TShiftState shift_;  // of the last input event
};

}  // namespace velmora
