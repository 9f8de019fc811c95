#include "desktop/iec/fbd/fbd_container.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "desktop/iec/fbd/cell_index.h"
#include "desktop/iec/fbd/data_elements.h"
#include "desktop/iec/fbd/line_elements.h"
#include "desktop/iec/fbd/unit_elements.h"
#include "platform/base/collation.h"
#include "platform/base/format.h"
#include "platform/base/object.h"
#include "platform/base/scope_exit.h"
#include "platform/base/strings.h"
#include "platform/components/class_builder.h"
#include "platform/components/component_text.h"
#include "platform/controls/graphics/image_list.h"

namespace velmora {
namespace {

// The classes whose elements a diagram holds; any other child is dropped on loading.
constexpr FbdElementKind kPlacedKinds[] = {
    FbdElementKind::Line,   FbdElementKind::Cross,    FbdElementKind::Text,       FbdElementKind::Label,
    FbdElementKind::Var,    FbdElementKind::Const,    FbdElementKind::NamedConst, FbdElementKind::Goto,
    FbdElementKind::Return, FbdElementKind::Function, FbdElementKind::Block,
};

bool IsPlacedElement(const TObject* object) {
    const FbdElementKind kind = GetElementKind(object);
    return std::ranges::find(kPlacedKinds, kind) != std::end(kPlacedKinds);
}

bool OrderPointLess(TIecExecElement* a, TIecExecElement* b) {
    const TPoint pa = a->GetOrderPoint();
    const TPoint pb = b->GetOrderPoint();
    return pa.y != pb.y ? pa.y < pb.y : pa.x < pb.x;
}

bool ExecIndexLess(const TIecExecElement* a, const TIecExecElement* b) {
    return a->ExecIndex() < b->ExecIndex();
}

// Numbers from `first` on; true when any number changed.
bool Number(const std::vector<TIecExecElement*>& elements, int first) {
    bool changed = false;
    for (TIecExecElement* const element : elements) {
        changed |= element->ExecIndex() != first;
        element->SetExecIndex(first++);
    }
    return changed;
}

// The pins and crossings by the cell of their point, so that a line end meets only its neighbours. Pins stay where
// they are while line ends link to them, so each one's hit square is taken once, when it is added.
class TDockIndex {
public:
    static constexpr int kCell = 16;

    struct Entry {
        std::int64_t cell;
        TRect hitRect;
        TVelCustomDock* dock;
        int order;  // of the owner among the diagram's controls
    };

    void Add(TVelCustomDock& dock, int order) {
        const TPoint position = dock.GetPosition();
        const TRect hitRect = dock.GetHitRect();
        reach_ = std::max({reach_, position.x - hitRect.left, hitRect.right - position.x, position.y - hitRect.top,
                           hitRect.bottom - position.y});
        entries_.Add({Key(position), hitRect, &dock, order});
    }
    // After the last Add and before the first At.
    void Seal() { entries_.Seal(); }

    // Those whose hit square holds the point, in the order of their owners; valid until the next call.
    const std::vector<const Entry*>& At(TPoint point) {
        found_.clear();
        // The cells about the point's own that a hit square holding the point can lie in, in the same order.
        const TRect reach = TRect::At(point, {}).Inflated(reach_);
        const auto near = [](int cell, int from, int to) { return FloorDiv(from) <= cell && cell <= FloorDiv(to); };
        for (int dx = -1; dx <= 1; ++dx) {
            if (!near(FloorDiv(point.x) + dx, reach.left, reach.right)) continue;
            for (int dy = -1; dy <= 1; ++dy) {
                if (!near(FloorDiv(point.y) + dy, reach.top, reach.bottom)) continue;
                for (const Entry& entry : entries_.At(Key({point.x + dx * kCell, point.y + dy * kCell}))) {
                    if (entry.hitRect.Contains(point)) found_.push_back(&entry);
                }
            }
        }
        std::ranges::stable_sort(found_, {}, &Entry::order);
        return found_;
    }

private:
    static int FloorDiv(int value) { return CellOfCoordinate(value, kCell); }
    static std::int64_t Key(TPoint point) { return CellKey(FloorDiv(point.x), FloorDiv(point.y)); }

    TCellIndex<Entry> entries_;
    int reach_ = 0;  // how far from its dock's point the widest hit square reaches
    std::vector<const Entry*> found_;
};

}  // namespace

// TExecIndexes and TExecValues

VELMORA_DESCRIBE(TExecIndexes) {
    c.Property("ExecKind", &TExecIndexes::ExecKind, &TExecIndexes::SetExecKind).Default(TFbdExecKind::feAutoTopLeft);
    c.Property("Visible", &TExecIndexes::Visible, &TExecIndexes::SetVisible).Default(true);
}

void TExecIndexes::SetExecKind(TFbdExecKind kind) {
    if (kind == execKind_) return;
    execKind_ = kind;
    if (diagram_ == nullptr || diagram_->IsReading() || diagram_->IsLoading()) return;
    // One repaint for the whole renumbering, not one for every number that changes.
    diagram_->BeginUpdate();
    diagram_->UpdateExecOrder();
    diagram_->EndUpdate();
    diagram_->SetModified(true);
}

void TExecIndexes::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (diagram_ == nullptr || diagram_->IsReading()) return;
    diagram_->BeginUpdate();
    for (TIecExecElement* const element : diagram_->CollectExecElements(false)) element->SetShowExecIndex(visible);
    diagram_->EndUpdate();
    diagram_->SetModified(true);
}

VELMORA_DESCRIBE(TExecValues) {
    c.Property("BackColor", &TExecValues::BackColor, &TExecValues::SetBackColor).Default(kMoneyGreen);
    c.Property("FloatFormat", &TExecValues::FloatFormat, &TExecValues::SetFloatFormat);
    c.Property("OnTop", &TExecValues::OnTop, &TExecValues::SetOnTop).Default(true);
    c.Property("Visible", &TExecValues::Visible, &TExecValues::SetVisible).Stored(false);
}

// Visibility is not stored, so switching it is no change of the diagram.
void TExecValues::Changed(TExecValuesChange change) {
    if (OnChange) OnChange(change);
    const bool modifies = change != TExecValuesChange::Visible;
    if (modifies && diagram_ != nullptr && !diagram_->IsReading() && !diagram_->IsLoading()) {
        diagram_->SetModified(true);
    }
}

void TExecValues::SetBackColor(TColor color) {
    if (color == backColor_) return;
    backColor_ = color;
    Changed(TExecValuesChange::BackColor);
}

void TExecValues::SetFloatFormat(std::string_view format) {
    if (format == floatFormat_) return;
    floatFormat_ = format;
    Changed(TExecValuesChange::FloatFormat);
}

void TExecValues::SetOnTop(bool onTop) {
    if (onTop == onTop_) return;
    onTop_ = onTop;
    Changed(TExecValuesChange::OnTop);
}

void TExecValues::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    Changed(TExecValuesChange::Visible);
}

// TFbdContainer

VELMORA_DESCRIBE(TFbdContainer) {
    for (const std::string_view name : {"Left", "Top"}) c.Redeclare(name).Stored(false);
    for (const std::string_view name : {"Width", "Height", "ReadOnly"}) c.Redeclare(name).NoDefault();
    c.Object("ExecIndexes", [](TFbdContainer& d) -> TExecIndexes& { return d.ExecIndexes(); });
    c.Object("ExecValues", [](TFbdContainer& d) -> TExecValues& { return d.ExecValues(); });
    c.Property("ShowTypeName", &TFbdContainer::ShowTypeName, &TFbdContainer::SetShowTypeName).Default(true);
}

TFbdContainer::TFbdContainer() {
    SetParentShowHint(false);
    SetShowHint(false);
    SetParentFont(false);
}

void TFbdContainer::SetShowTypeName(bool show) {
    if (show == showTypeName_) return;
    showTypeName_ = show;
    if (IsReading()) return;
    ForEach<TIecLinkedElement>([](TIecLinkedElement& element) { element.FollowDiagramTypeName(); });
    SetModified(true);
}

template <class Element, class Action>
void TFbdContainer::ForEach(Action action) const {
    for (TControl* const control : TControlList{Controls()}) {
        if (auto* const element = FastCast<Element>(control)) action(*element);
    }
}

void TFbdContainer::SetBreakPointImages(TImageList* images) {
    if (images == breakPointImages_.Get()) return;
    if (breakPointImages_) breakPointImages_->UnregisterChanges(*this);
    breakPointImages_ = images;
    if (images != nullptr) images->RegisterChanges(*this, [this] { UpdateMarkBitmaps(); });
    UpdateMarkBitmaps();
}

void TFbdContainer::UpdateMarkBitmaps() {
    // An element that has drawn no breakpoint yet makes its picture when it first does.
    ForEach<TIecExecElement>([](TIecExecElement& element) {
        if (!element.MarkBitmap().Empty()) element.UpdateMarkBitmap();
    });
}

std::vector<TIecExecElement*> TFbdContainer::CollectExecElements(bool sorted) const {
    std::vector<TIecExecElement*> elements;
    ForEach<TIecExecElement>([&](TIecExecElement& element) { elements.push_back(&element); });
    if (sorted) std::ranges::stable_sort(elements, ExecIndexLess);
    return elements;
}

// The sorts keep the order of the controls among equals, and the automatic order compares unscaled points: the zoom
// at saving never changes what runs first.
void TFbdContainer::UpdateExecOrder(const std::vector<TIecExecElement*>* added) {
    std::vector<TIecExecElement*> elements = CollectExecElements(false);
    bool changed = false;
    if (execIndexes_.ExecKind() == TFbdExecKind::feAutoTopLeft) {
        std::ranges::stable_sort(elements, OrderPointLess);
        changed = Number(elements, 1);
    } else if (added != nullptr && !added->empty()) {
        const auto isAdded = [added](TIecExecElement* e) { return std::ranges::find(*added, e) != added->end(); };
        std::vector<TIecExecElement*> fresh;
        std::ranges::copy_if(elements, std::back_inserter(fresh), isAdded);
        std::erase_if(elements, isAdded);
        std::ranges::stable_sort(elements, ExecIndexLess);
        std::ranges::stable_sort(fresh, ExecIndexLess);
        changed = Number(elements, 1);
        changed |= Number(fresh, static_cast<int>(elements.size()) + 1);
    } else {
        std::ranges::stable_sort(elements, ExecIndexLess);
        changed = Number(elements, 1);
    }
    if (changed) SetModified(true);
}

bool TFbdContainer::SetElementExecIndex(TIecExecElement& element, int index) {
    if (execIndexes_.ExecKind() != TFbdExecKind::feUser || index == element.ExecIndex()) return false;
    std::vector<TIecExecElement*> elements = CollectExecElements(true);
    if (index < 1 || index > std::ssize(elements)) return false;
    const auto target = std::ranges::find_if(elements, [index](auto* e) { return e->ExecIndex() == index; });
    const auto from = std::ranges::find(elements, &element);
    if (target == elements.end() || from == elements.end()) return false;
    const auto to = target - elements.begin();
    if (from - elements.begin() != to) {
        elements.erase(from);
        elements.insert(elements.begin() + to, &element);
    }
    Number(elements, 1);
    return true;
}

bool TFbdContainer::DeleteShortLines() {
    bool deleted = false;
    ForEach<TIecLineElement>([&](TIecLineElement& line) {
        if (line.GetNodeCount() >= 2) return;
        line.Free();
        deleted = true;
    });
    return deleted;
}

bool TFbdContainer::HandlesVar(const TCustomVar& variable) const {
    const TVarClass varClass = variable.VarClass();
    if (varClass != vcLocal && varClass != vcIn && varClass != vcOut) return true;
    return GetOwnerUnit(variable) == Scope();
}

bool TFbdContainer::HandlesConst(const TCustomConst& constant) const {
    return constant.ConstClass() != ccLocal || GetOwnerUnit(constant) == Scope();
}

void TFbdContainer::ConstDeleted(const TCustomConst& constant) {
    if (!HandlesConst(constant)) return;
    ForEach<TIecNamedConstElement>([&](TIecNamedConstElement& element) {
        if (element.RefersTo(constant.ConstName(), constant.ConstClass())) element.SetConstName({});
    });
}

void TFbdContainer::ConstRenamed(const TCustomConst& constant, std::string_view oldName) {
    if (!HandlesConst(constant)) return;
    ForEach<TIecNamedConstElement>([&](TIecNamedConstElement& element) {
        if (element.RefersTo(oldName, constant.ConstClass())) element.BindConst(constant);
    });
}

void TFbdContainer::ConstChanged(const TCustomConst& constant) {
    if (!HandlesConst(constant)) return;
    ForEach<TIecNamedConstElement>([&](TIecNamedConstElement& element) {
        if (element.RefersTo(constant.ConstName(), constant.ConstClass())) element.Refresh();
    });
}

void TFbdContainer::VarDeleted(const TCustomVar& variable) {
    if (!HandlesVar(variable)) return;
    ForEach<TIecVarElement>([&](TIecVarElement& element) {
        if (element.RefersTo(variable.VarName(), variable.VarClass())) element.SetVarName({});
    });
    ForEach<TIecBlockElement>([&](TIecBlockElement& element) {
        if (element.RefersToInstance(variable.VarName(), variable.VarClass())) element.SetBlockVarName({});
    });
}

void TFbdContainer::VarRenamed(const TCustomVar& variable, std::string_view oldName) {
    if (!HandlesVar(variable)) return;
    if (variable.TypeClass() == tcBlock) {
        ForEach<TIecBlockElement>([&](TIecBlockElement& element) {
            if (!element.RefersToInstance(oldName, variable.VarClass())) return;
            element.ClearInstance();
            AssignBlockVarElementName(element, variable.VarName(), variable.VarClass());
        });
        return;
    }
    ForEach<TIecVarElement>([&](TIecVarElement& element) {
        if (element.RefersTo(oldName, variable.VarClass())) element.BindVar(variable);
    });
}

void TFbdContainer::VarChanged(const TCustomVar& variable) {
    if (!HandlesVar(variable)) return;
    ForEach<TIecVarElement>([&](TIecVarElement& element) {
        if (element.RefersTo(variable.VarName(), variable.VarClass())) element.Refresh();
    });
}

void TFbdContainer::VarKindChanged(const TCustomVar& variable, TTypeClass oldTypeClass, IecTypeNo oldTypeNo) {
    if (!HandlesVar(variable)) return;
    const bool wasInstance = oldTypeClass == tcBlock;
    const bool isInstance = variable.TypeClass() == tcBlock;
    ForEach<TIecVarElement>([&](TIecVarElement& element) {
        if (element.RefersTo(variable.VarName(), variable.VarClass())) element.Invalidate();
    });
    if (wasInstance && !isInstance) {
        ForEach<TIecBlockElement>([&](TIecBlockElement& element) {
            if (element.RefersToInstance(variable.VarName(), variable.VarClass())) element.SetBlockVarName({});
        });
    } else if (!wasInstance && isInstance) {
        ForEach<TIecVarElement>([&](TIecVarElement& element) {
            if (element.RefersTo(variable.VarName(), variable.VarClass())) element.SetVarName({});
        });
    } else if (isInstance && oldTypeNo != variable.TypeNo()) {
        ForEach<TIecBlockElement>([&](TIecBlockElement& element) {
            if (!element.RefersToInstance(variable.VarName(), variable.VarClass())) return;
            element.SetBlockVarName({});
            element.SetBlockVarName(variable.VarName());
        });
    } else {
        VarChanged(variable);
    }
}

void TFbdContainer::TypeChanged(const TypeChangeNotice& notice) {
    if (notice.type == nullptr || notice.kind == TTypeChangeKind::InitValueChanged) return;
    const IecTypeNo typeNo = notice.type->TypeNo();
    const bool reread = notice.kind != TTypeChangeKind::Renamed;
    ForEach<TIecNamedConstElement>([&](TIecNamedConstElement& element) {
        if (element.TypeNo() != typeNo || element.ConstName().empty()) return;
        reread ? element.Refresh() : element.Invalidate();
    });
    ForEach<TIecVarElement>([&](TIecVarElement& element) {
        if (element.TypeNo() != typeNo || element.VarName().empty()) return;
        reread ? element.Refresh() : element.Invalidate();
    });
}

void TFbdContainer::UnitDeclarationChanged(const TCustomUnitTemplate& unitTemplate) {
    ForEach<TIecUnitElement>([&](TIecUnitElement& element) {
        if (element.Template() == &unitTemplate) element.RefreshFromTemplate();
    });
}

void TFbdContainer::UnitDeleted(const TCustomUnitTemplate& unitTemplate) {
    ForEach<TIecUnitElement>([&](TIecUnitElement& element) {
        if (element.Template() == &unitTemplate) element.SetTemplate(nullptr);
    });
}

bool TFbdContainer::HasLabel(std::string_view name) const {
    return DiagramHasLabel(*this, name);
}

TElementParamKinds TFbdContainer::GetParamKinds() {
    using namespace fbd_command;
    return Bit(kExecOrder) | Bit(kShowExecIndexes) | Bit(kShowDebugValues);
}

TElementParamKinds TFbdContainer::GetParamKinds2() {
    return fbd_command::Bit(fbd_command::kExecOrder);
}

void TFbdContainer::Loaded() {
    for (TComponent* const component : TComponentList{Components()}) {
        if (FastCast<TControl>(component) != nullptr && !IsPlacedElement(component)) component->Free();
    }
    Inherited::Loaded();
}

// A label that goes takes the jumps' target with it, unless the whole diagram goes.
void TFbdContainer::Notification(TComponent& component, TOperation operation) {
    Inherited::Notification(component, operation);
    if (operation != TOperation::opRemove || IsDestroying()) return;
    const auto* const label = FastCast<TIecLabelElement>(&component);
    if (label == nullptr || label->LabelName().empty()) return;
    ForEach<TIecGotoElement>([&](TIecGotoElement& jump) {
        if (EqualsNoCase(jump.LabelName(), label->LabelName())) jump.SetLabelName({});
    });
}

// Free functions

TIecLabelElement* FindLabelElement(const TFbdContainer& diagram, std::string_view name) {
    for (TControl* const control : diagram.Controls()) {
        auto* const label = FastCast<TIecLabelElement>(control);
        if (label != nullptr && EqualsNoCase(label->LabelName(), name)) return label;
    }
    return nullptr;
}

bool DiagramHasLabel(const TFbdContainer& diagram, std::string_view name) {
    return FindLabelElement(diagram, Trim(name)) != nullptr;
}

// A line end takes the first pin or crossing under it, as linking each element in turn would; an end that is
// linked takes no other. A call has made its docks already when it took its unit.
void UpdateDiagramDocking(TFbdContainer& diagram) {
    TDockIndex pins;
    std::vector<TVelCustomDock*> ends;
    int order = 0;
    for (TControl* const control : diagram.Controls()) {
        ++order;
        auto* const tool = FastCast<IVelDockTool>(control);
        if (tool == nullptr) continue;
        auto* const pinned = FastCast<TIecPinnedElement>(control);
        if (pinned == nullptr || !pinned->HasFreshDocks()) tool->CreateDocks();
        for (int position = 0; position < tool->GetDockCount(); ++position) {
            TVelCustomDock& dock = *tool->GetDock(position);
            if (dock.Kind() == TDockKind::Single) {
                ends.push_back(&dock);
            } else {
                pins.Add(dock, order);
            }
        }
    }
    pins.Seal();
    for (TVelCustomDock* const end : ends) {
        for (const TDockIndex::Entry* const pin : pins.At(end->GetPosition())) {
            if (&pin->dock->Owner() != &end->Owner() && end->OwnerTool().TryLinkDock(end->Index(), *pin->dock)) break;
        }
    }
}

void UpdateElementRefs() {
    const TCatalogueSearchScope searches;
    const auto each = [](const THashedStringList& list, auto action) {
        for (int i = 0; i < list.Count(); ++i) action(list.Object(i));
    };
    each(GetConstElementRefs(), [](TObject* object) {
        if (auto* const element = FastCast<TIecNamedConstElement>(object)) element->Resolve();
    });
    each(GetVarElementRefs(), [](TObject* object) {
        if (auto* const variable = FastCast<TIecVarElement>(object)) variable->Resolve();
        if (auto* const block = FastCast<TIecBlockElement>(object)) block->ResolveAfterLoad();
    });
    each(GetUnitElementRefs(), [](TObject* object) {
        if (auto* const call = FastCast<TIecUnitElement>(object)) call->ResolveAfterLoad();
    });
    // Bound once: a later diagram of the same update must not resolve these again.
    GetConstElementRefs().Clear();
    GetVarElementRefs().Clear();
    GetUnitElementRefs().Clear();
}

std::unique_ptr<TVelDesignerUndoData> BeginElementChange(TControl& element) {
    TFbdContainer* const diagram = FindFbdContainer(&element);
    if (diagram == nullptr || diagram->Editor() == nullptr) return nullptr;
    return diagram->Editor()->ElementChanging(*diagram, element);
}

void EndElementChange(TControl& element, std::unique_ptr<TVelDesignerUndoData> snapshot) {
    TFbdContainer* const diagram = FindFbdContainer(&element);
    if (snapshot == nullptr || diagram == nullptr || diagram->Editor() == nullptr) return;
    diagram->Editor()->ElementChanged(*diagram, *snapshot);
}

// The class that the text's first object names.
std::string_view RootClassName(std::string_view text) {
    const std::string_view head = text.substr(0, text.find_first_of("\r\n"));
    const std::size_t colon = head.find(':');
    return colon == std::string_view::npos ? std::string_view{} : Trim(head.substr(colon + 1));
}

namespace {

// The elements that a failed read made go with their diagram: no reference list may keep them for a later binding.
void ForgetElementRefs(const TFbdContainer& diagram) {
    const std::unordered_set<const TObject*> elements{diagram.Components().begin(), diagram.Components().end()};
    for (THashedStringList* const list : {&GetConstElementRefs(), &GetVarElementRefs(), &GetUnitElementRefs()}) {
        for (int i = list->Count() - 1; i >= 0; --i) {
            if (elements.contains(list->Object(i))) list->Delete(i);
        }
    }
}

}  // namespace

Owned<TFbdContainer> FbdContainerFromText(std::string_view text) {
    const std::string_view rootClass = RootClassName(TrimLeft(text));
    if (!EqualsNoCase(rootClass, TFbdContainer::StaticClass().Name())) {
        throw Exception{Format("Диаграмма FBD не может иметь корень класса %s"_cp, rootClass)};
    }
    Owned<TFbdContainer> diagram = NewOwned<TFbdContainer>();
    // Hidden while it fills, so that no element asks a surface to repaint. A long diagram is read an element at a
    // time: its text as a whole tree would take several times the room of its elements.
    diagram->SetVisible(false);
    try {
        ReadLongComponentText(text, *diagram);
    } catch (...) {
        ForgetElementRefs(*diagram);
        throw;
    }
    diagram->SetVisible(true);
    return diagram;
}

std::string FbdContainerToText(TFbdContainer& diagram) {
    return ComponentToText(diagram);
}

Owned<TFbdContainer> LoadFbdDiagram(std::string_view text, TProgram& program, TCustomUnitContainer* unit) {
    BeginElementRefsUpdate();
    const ScopeExit endUpdate{[] { EndElementRefsUpdate(); }};
    Owned<TFbdContainer> diagram = FbdContainerFromText(text);
    diagram->SetVisible(false);
    diagram->SetProgram(&program);
    if (unit != nullptr && unit != &program) diagram->SetUnit(unit);
    UpdateElementRefs();
    UpdateDiagramDocking(*diagram);
    diagram->UpdateExecOrder();
    diagram->SetVisible(true);
    return diagram;
}

std::string EmptyFbdBody(TUnitClass unitClass) {
    const std::string_view root = unitClass == ucFunction ? "FbdFunction"
                                  : unitClass == ucBlock  ? "FbdBlock"
                                                          : "FbdProgram";
    return Format("object %s: TFbdContainer\r\n  Options = [dfoShowGrid, dfoSnapToGrid]\r\nend\r\n", root);
}

void RegisterFbdClasses() {
    RegisterClasses<TFbdContainer, TIecLineElement, TIecLineCrossElement, TIecTextElement, TIecLabelElement,
                    TIecVarElement, TIecConstElement, TIecNamedConstElement, TIecGotoElement, TIecReturnElement,
                    TIecFunctionElement, TIecBlockElement>();
}

}  // namespace velmora
