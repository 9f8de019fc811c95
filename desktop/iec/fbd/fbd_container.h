// The diagram of one unit's body: the design surface that holds its elements, the stored text of the unit, and what
// the compiler reads. It numbers the executable elements, binds the elements to the declarations of its program and
// unit, and keeps them in step when declarations change. The program and the unit are not owned.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/designer/base/element_palette.h"
#include "desktop/designer/elements/design_field.h"
#include "desktop/designer/model/designer_undo_data.h"
#include "desktop/iec/fbd/exec_elements.h"
#include "desktop/iec/model/units/diagram.h"

namespace velmora {

class TIecBlockElement;
class TIecLabelElement;
class TImageList;

VELMORA_ENUM(TFbdExecKind, feAutoTopLeft, feUser);

// How the diagram numbers its executable elements.
class TExecIndexes : public TPersistent {
    VELMORA_CLASS(TExecIndexes, TPersistent)

    explicit TExecIndexes(TFbdContainer* diagram = nullptr) : diagram_{diagram} {}

    TFbdExecKind ExecKind() const { return execKind_; }
    // Renumbers and counts as a modification.
    void SetExecKind(TFbdExecKind kind);
    bool Visible() const { return visible_; }
    // Shows or hides the number of every executable element, as a modification.
    void SetVisible(bool visible);

private:
    TFbdContainer* diagram_;
    TFbdExecKind execKind_ = TFbdExecKind::feAutoTopLeft;
    bool visible_ = true;
};

// The look of the debugger's values on the diagram. The boxes that show them belong to whoever debugs the diagram,
// which follows the changes through OnChange.
// What changed of the online values' look, so that a display redoes only what depends on it.
enum class TExecValuesChange { BackColor, OnTop, Visible, FloatFormat };

class TExecValues : public TPersistent {
    VELMORA_CLASS(TExecValues, TPersistent)

    static constexpr TColor kMoneyGreen = TColor{0xC0DCC0};

    explicit TExecValues(TFbdContainer* diagram = nullptr) : diagram_{diagram} {}

    // Each counts as a modification of the diagram unless it is being read.
    TColor BackColor() const { return backColor_; }
    void SetBackColor(TColor color);
    const std::string& FloatFormat() const { return floatFormat_; }
    void SetFloatFormat(std::string_view format);
    bool OnTop() const { return onTop_; }
    void SetOnTop(bool onTop);
    // Never stored.
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool showConstValues = true;
    bool showVarValues = true;
    bool opaque = true;

    std::function<void(TExecValuesChange)> OnChange;

private:
    void Changed(TExecValuesChange change);

    TFbdContainer* diagram_;
    TColor backColor_ = kMoneyGreen;
    std::string floatFormat_;
    bool onTop_ = true;
    bool visible_ = true;
};

// What a diagram asks of the editor that shows it: an element made from a drop, and an element's change recorded as
// one undo step. A diagram outside an editor has none.
class IFbdDiagramEditor {
public:
    virtual ~IFbdDiagramEditor() = default;

    // A palette item dropped at a point of the diagram's pixels.
    virtual void InsertDroppedElement(TFbdContainer& diagram, TPoint point, TElementItem& item) = 0;
    // The element as it is before the change; null when the diagram keeps no undo steps.
    virtual std::unique_ptr<TVelDesignerUndoData> ElementChanging(TFbdContainer& diagram, TControl& element) = 0;
    virtual void ElementChanged(TFbdContainer& diagram, const TVelDesignerUndoData& snapshot) = 0;
    // Brings the element into sight without selecting it.
    virtual void ShowElement(TFbdContainer& diagram, TComponent& element) = 0;
};

class TFbdContainer : public TVelDesignField, public IVelParamsTool, public IUnitDiagram {
    VELMORA_CLASS(TFbdContainer, TVelDesignField)

    TFbdContainer();

    TProgram* Program() const { return program_; }
    TCustomUnitContainer* Unit() const { return unit_; }
    virtual void SetProgram(TProgram* program) { program_ = program; }
    virtual void SetUnit(TCustomUnitContainer* unit) { unit_ = unit; }
    // The unit, else the program.
    TCustomUnitContainer* Scope() const { return unit_ != nullptr ? unit_.Get() : program_.Get(); }

    // Gives the name and the number of the point that declarations store by its id; false when there is none.
    std::function<bool(std::int32_t pointId, std::string& name, std::int32_t& number)> OnGetPointName;
    // The hint line of a declaration bound to a point: "point, поле field, доступ access".
    std::string DescribePointBinding(std::int32_t pointId, std::int32_t field, IecPointAccess access) const;

    // What a list or a palette drags: the object itself unless the editor knows better.
    std::function<TObject*(TObject& dragged)> OnDraggedObject;
    TObject* DraggedObject(TObject& dragged) const;
    // A declaration, a unit or a palette item that may land on the diagram; never while it is read-only.
    bool AcceptsDrop(TObject& dragged);

    IFbdDiagramEditor* Editor() const { return editor_; }
    void SetEditor(IFbdDiagramEditor* editor) { editor_ = editor; }

    TExecIndexes& ExecIndexes() { return execIndexes_; }
    const TExecIndexes& ExecIndexes() const { return execIndexes_; }
    TExecValues& ExecValues() { return execValues_; }
    bool ShowTypeName() const { return showTypeName_; }
    void SetShowTypeName(bool show);

    // Numbers the executable elements 1..n by the order kind; new elements go last in user order.
    void UpdateExecOrder(const std::vector<TIecExecElement*>* added = nullptr);
    std::vector<TIecExecElement*> CollectExecElements(bool sorted) const;
    // In user order only: moves the element to the place of the one that holds `index`.
    bool SetElementExecIndex(TIecExecElement& element, int index);
    // Frees the lines with fewer than two nodes.
    bool DeleteShortLines();

    // Reactions to declarations that changed while the diagram is open.
    void ConstDeleted(const TCustomConst& constant);
    void ConstRenamed(const TCustomConst& constant, std::string_view oldName);
    void ConstChanged(const TCustomConst& constant);
    void VarDeleted(const TCustomVar& variable);
    void VarRenamed(const TCustomVar& variable, std::string_view oldName);
    void VarChanged(const TCustomVar& variable);
    void VarKindChanged(const TCustomVar& variable, TTypeClass oldTypeClass, IecTypeNo oldTypeNo);
    void TypeChanged(const TypeChangeNotice& notice);
    void UnitDeclarationChanged(const TCustomUnitTemplate& unitTemplate);
    void UnitDeleted(const TCustomUnitTemplate& unitTemplate);

    // Raised when an executable element's breakpoint is set or cleared.
    std::function<void(TIecExecElement& element)> OnBreakPointChanged;
    // The three marks of a breakpoint: set, where the run stopped, and where no code runs. Not owned.
    TImageList* BreakPointImages() const { return breakPointImages_; }
    void SetBreakPointImages(TImageList* images);

    // IUnitDiagram
    TProgram* DiagramProgram() const override { return program_; }
    TCustomUnitContainer* DiagramUnit() const override { return unit_; }
    bool HasLabel(std::string_view name) const override;

    // IVelParamsTool
    TElementParamKinds GetParamKinds() override;
    TElementParamKinds GetParamKinds2() override;
    bool GetParam(std::any& /*value*/, TElementParamKinds /*kind*/) override { return false; }
    bool SetParam(const std::any& /*value*/, TElementParamKinds /*kind*/) override { return false; }

protected:
    void Loaded() override;
    void Notification(TComponent& component, TOperation operation) override;
    // A drop becomes an element through the editor.
    bool DragOver(TObject& dragged, TPoint position) override;
    void DragDrop(TObject& dragged, TPoint position) override;

private:
    // The topmost element under a point of the diagram, lines and crossings passed over; null when there is none.
    TControl* DropTargetAt(TPoint position);
    template <class Element, class Action>
    void ForEach(Action action) const;
    bool HandlesVar(const TCustomVar& variable) const;
    bool HandlesConst(const TCustomConst& constant) const;

    Ref<TProgram> program_;
    Ref<TCustomUnitContainer> unit_;
    // Every executable element draws its marks again.
    void UpdateMarkBitmaps();

    IFbdDiagramEditor* editor_ = nullptr;
    Ref<TImageList> breakPointImages_;
    TExecIndexes execIndexes_{this};
    TExecValues execValues_{this};
    bool showTypeName_ = true;
};

// The FBD command kinds: bit numbers of the 64-bit mask.
namespace fbd_command {
inline constexpr int kExecOrder = 32;
inline constexpr int kShowExecIndexes = 33;
inline constexpr int kShowDebugValues = 34;
inline constexpr int kChooseVar = 35;
inline constexpr int kVarDeclaration = 36;
inline constexpr int kConstNameValue = 37;
inline constexpr int kConstDeclaration = 38;
inline constexpr int kLabelName = 39;
inline constexpr int kLinkConst = 40;
inline constexpr int kLinkVar = 41;
inline constexpr int kBreakPoint = 42;
inline constexpr int kChooseLabel = 43;
inline constexpr int kShowLabel = 44;
inline constexpr int kChooseFunction = 45;
inline constexpr int kPinNegation = 46;
inline constexpr int kInputCount = 47;
inline constexpr int kFunctionDeclaration = 48;
inline constexpr int kBlockDeclaration = 49;
inline constexpr int kFunctionSource = 50;
inline constexpr int kBlockSource = 51;
inline constexpr int kUnitParameters = 52;
inline constexpr int kChooseBlockVar = 53;
inline constexpr int kChooseBlock = 54;
inline constexpr int kBlockVarDeclaration = 55;
inline constexpr int kLinkFreePinVar = 56;
inline constexpr int kLinkFreePinConst = 57;
constexpr TElementParamKinds Bit(int bit) {
    return TElementParamKinds{1} << bit;
}
}  // namespace fbd_command

// The first label of that name, ignoring case.
TIecLabelElement* FindLabelElement(const TFbdContainer& diagram, std::string_view name);
bool DiagramHasLabel(const TFbdContainer& diagram, std::string_view name);

// Makes every element's docks anew and links the line ends that lie on them; docks are found by point.
void UpdateDiagramDocking(TFbdContainer& diagram);
// Binds every element that the reference lists hold, in the order of the lists.
void UpdateElementRefs();

// Brackets a change of an element made by a drop or a command, so that the editor records it as one undo step. The
// snapshot is null when the element is on no diagram of an editor; EndElementChange then does nothing.
std::unique_ptr<TVelDesignerUndoData> BeginElementChange(TControl& element);
void EndElementChange(TControl& element, std::unique_ptr<TVelDesignerUndoData> snapshot);
// The change between the two.
template <class Change>
void ChangeElementAsOneStep(TControl& element, Change change) {
    std::unique_ptr<TVelDesignerUndoData> snapshot = BeginElementChange(element);
    change();
    EndElementChange(element, std::move(snapshot));
}

// The stored text and back. Reading skips what it cannot read, and a child of a class that no diagram holds; the
// root must be a diagram.
Owned<TFbdContainer> FbdContainerFromText(std::string_view text);
std::string FbdContainerToText(TFbdContainer& diagram);
// Reads, binds to the program and the unit (null for the program's own body), docks and numbers.
Owned<TFbdContainer> LoadFbdDiagram(std::string_view text, TProgram& program, TCustomUnitContainer* unit);

// The body of a new unit: "FbdProgram", "FbdFunction" or "FbdBlock".
std::string EmptyFbdBody(TUnitClass unitClass);

// Registers the element classes for reading.
void RegisterFbdClasses();

}  // namespace velmora
