#include "desktop/iec/fbd/fbd_element.h"

#include "desktop/iec/fbd/fbd_container.h"
#include "desktop/iec/fbd/line_elements.h"
#include "desktop/iec/model/catalogue/template_store.h"
#include "desktop/iec/model/types/type_lookup.h"
#include "platform/base/collation.h"
#include "platform/base/object.h"
#include "platform/components/class_builder.h"

namespace velmora {
namespace {

// Half the side of the square around a pin in which a connection point lies on it.
constexpr int kPinReach = 4;

std::pair<std::string_view, std::string_view> SplitQualified(std::string_view name) {
    const std::size_t dot = name.find('.');
    return {name.substr(0, dot), name.substr(dot + 1)};
}

TCustomUnitTemplate* TemplateOf(TCustomUnitContainer* unit) {
    return unit != nullptr ? unit->Template() : nullptr;
}

TCustomUnitTemplate* CatalogueTemplate(std::string_view name, TUnitClass unitClass, const TProgram* program) {
    TCustomUnitTemplate* const found = GetTemplateStore().FindTemplate(name, program);
    return found != nullptr && found->UnitClass() == unitClass ? found : nullptr;
}

bool IsCatalogueKind(TUnitKind kind) {
    return kind == ukStd || kind == ukVelLib || kind == ukExtLib;
}

// What the catalogue answered while a TCatalogueSearchScope lives, by name without case.
struct TCatalogueAnswer {
    TUnitClass unitClass;
    TUnitKind kind;
    TCustomUnitTemplate* found;
};

std::optional<CaselessMap<std::vector<TCatalogueAnswer>>>& CatalogueAnswers() {
    static std::optional<CaselessMap<std::vector<TCatalogueAnswer>>> answers;
    return answers;
}

TCustomUnitTemplate* CatalogueTemplateByKind(std::string_view name, TUnitClass unitClass, TUnitKind kind) {
    auto& answers = CatalogueAnswers();
    if (!answers) return GetTemplateStore().FindTemplateEx(name, unitClass, kind);
    std::vector<TCatalogueAnswer>& known = answers->try_emplace(std::string{name}).first->second;
    for (const TCatalogueAnswer& answer : known) {
        if (answer.unitClass == unitClass && answer.kind == kind) return answer.found;
    }
    TCustomUnitTemplate* const found = GetTemplateStore().FindTemplateEx(name, unitClass, kind);
    known.push_back({unitClass, kind, found});
    return found;
}

TCustomVar* VarOfClass(const TCustomUnitTemplate* unit, TVarClass varClass, auto find) {
    if (unit == nullptr) return nullptr;
    switch (varClass) {
        case vcGlobal:
        case vcLocal: return find(unit->Locals());
        case vcIn: return find(unit->Inputs());
        case vcOut: return find(unit->Outputs());
        default: return nullptr;
    }
}

std::optional<TRect> PinRect(TIecPinnedElement& element, int pin, FbdPinSide side) {
    const int count = side == FbdPinSide::Input ? element.GetInputCount() : element.GetOutputCount();
    if (pin < 1 || pin > count) return std::nullopt;
    const std::optional<int> dock = element.PinToDock(pin, side);
    if (!dock) return std::nullopt;
    const TPoint point = element.GetDockPoint(*dock) - element.OrigTopLeft();
    return TRect::At(point, {}).Inflated(kPinReach);
}

std::optional<int> PinAt(TIecPinnedElement& element, TPoint point, FbdPinSide side) {
    std::optional<int> found;
    const int count = side == FbdPinSide::Input ? element.GetInputCount() : element.GetOutputCount();
    for (int pin = 1; pin <= count; ++pin) {
        const std::optional<TRect> rect = PinRect(element, pin, side);
        if (rect && rect->Contains(point)) found = pin;
    }
    return found;
}

}  // namespace

TCatalogueSearchScope::TCatalogueSearchScope() : outermost_{!CatalogueAnswers()} {
    if (outermost_) CatalogueAnswers().emplace();
}

TCatalogueSearchScope::~TCatalogueSearchScope() {
    if (outermost_) CatalogueAnswers().reset();
}

FbdElementKind GetElementKind(const TObject* object) {
    const auto* const element = FastCast<const IFbdElement>(object);
    return element != nullptr ? element->ElementKind() : FbdElementKind::None;
}

// TIecElementFace

void TIecElementFace::Clear() {
    *this = TIecElementFace{};
}

void TIecElementFace::SetInputCount(int count) {
    inputPoints.assign(std::max(count, 0), {});
    inputRects.assign(std::max(count, 0), {});
}

void TIecElementFace::SetOutputCount(int count) {
    outputPoints.assign(std::max(count, 0), {});
    outputRects.assign(std::max(count, 0), {});
}

// TIecHintedElement

VELMORA_DESCRIBE(TIecHintedElement) {
    for (const std::string_view name : {"GradientKind", "GradientColor1", "GradientColor2", "DockColor", "DockedColor",
                                        "BorderCurvature", "FillPatternColor", "AutoSize", "Text"}) {
        c.Redeclare(name).Stored(false);
    }
}

// TIecLinkedElement

VELMORA_DESCRIBE(TIecLinkedElement) {}

TIecLinkedElement::TIecLinkedElement() {
    InitAllowedTypeClasses();
}

void TIecLinkedElement::SetShowTypeName(bool show) {
    if (show == showTypeName_) return;
    showTypeName_ = show;
    parentShowTypeName_ = false;
    Invalidate();
    Modified();
}

void TIecLinkedElement::FollowDiagramTypeName() {
    const TFbdContainer* const diagram = FastCast<TFbdContainer>(Parent());
    if (!parentShowTypeName_ || diagram == nullptr) return;
    SetShowTypeName(diagram->ShowTypeName());
    parentShowTypeName_ = true;
}

void TIecLinkedElement::Loaded() {
    Inherited::Loaded();
    FollowDiagramTypeName();
}

void TIecLinkedElement::ParentChanged() {
    Inherited::ParentChanged();
    if (!IsLoading()) FollowDiagramTypeName();
}

TFbdContainer* TIecLinkedElement::Diagram() const {
    return FindFbdContainer(this);
}

TProgram* TIecLinkedElement::DiagramProgram() const {
    const TFbdContainer* const diagram = Diagram();
    return diagram != nullptr ? diagram->Program() : nullptr;
}

TCustomUnitContainer* TIecLinkedElement::Scope() const {
    const TFbdContainer* const diagram = Diagram();
    return diagram != nullptr ? diagram->Scope() : nullptr;
}

TCustomUnitTemplate* TIecLinkedElement::FindBlockTemplate(std::string_view name) const {
    const TProgram* const program = DiagramProgram();
    if (program == nullptr) return nullptr;
    if (TBlock* const block = program->FindBlockByName(name)) return block->Template();
    return CatalogueTemplate(name, ucBlock, program);
}

TCustomUnitTemplate* TIecLinkedElement::FindBlockTemplateByMark(std::string_view mark, TUnitKind kind) const {
    const TProgram* const program = DiagramProgram();
    if (program == nullptr || mark.empty()) return nullptr;
    if (IsCatalogueKind(kind)) return GetTemplateStore().FindTemplateByMark(mark, ucBlock, kind);
    if (kind != ukUser) return nullptr;
    const int index = program->IndexOfBlockMark(mark);
    return index >= 0 ? program->GetBlock(index).Template() : nullptr;
}

TCustomUnitTemplate* TIecLinkedElement::FindBlockTemplateByKind(std::string_view name, TUnitKind kind) const {
    const TProgram* const program = DiagramProgram();
    if (program == nullptr) return nullptr;
    if (IsCatalogueKind(kind)) return CatalogueTemplateByKind(name, ucBlock, kind);
    if (kind != ukUser) return nullptr;
    TBlock* const block = program->FindBlockByName(name);
    return TemplateOf(block);
}

TCustomUnitTemplate* TIecLinkedElement::FindFunctionTemplate(std::string_view name) const {
    const TProgram* const program = DiagramProgram();
    if (program == nullptr) return nullptr;
    if (TFunction* const function = program->FindFunctionByName(name)) return function->Template();
    return CatalogueTemplate(name, ucFunction, program);
}

TCustomUnitTemplate* TIecLinkedElement::FindFunctionTemplateByMark(std::string_view mark, TUnitKind kind) const {
    const TProgram* const program = DiagramProgram();
    if (program == nullptr || mark.empty()) return nullptr;
    if (IsCatalogueKind(kind)) return GetTemplateStore().FindTemplateByMark(mark, ucFunction, kind);
    if (kind != ukUser) return nullptr;
    const int index = program->IndexOfFunctionMark(mark);
    return index >= 0 ? program->GetFunction(index).Template() : nullptr;
}

TCustomUnitTemplate* TIecLinkedElement::FindFunctionTemplateByKind(std::string_view name, TUnitKind kind) const {
    const TProgram* const program = DiagramProgram();
    if (program == nullptr) return nullptr;
    if (IsCatalogueKind(kind)) return CatalogueTemplateByKind(name, ucFunction, kind);
    if (kind != ukUser) return nullptr;
    return TemplateOf(program->FindFunctionByName(name));
}

TCustomConst* TIecLinkedElement::FindConstByName(std::string_view name) const {
    const TFbdContainer* const diagram = Diagram();
    if (name.empty() || diagram == nullptr) return nullptr;
    const TCustomUnitTemplate* const unit = TemplateOf(diagram->Unit());
    const TCustomUnitTemplate* const program = TemplateOf(diagram->Program());
    if (name.find('.') == std::string_view::npos) {
        for (const TCustomUnitTemplate* const scope : {unit, program}) {
            if (scope == nullptr) continue;
            if (TCustomConst* const constant = FindUnitConst(*scope, name)) return constant;
        }
        return GetConstList().FindByName(name);
    }
    const auto [qualifier, rest] = SplitQualified(name);
    if (qualifier.empty() || rest.empty()) return nullptr;
    if (unit != nullptr && EqualsNoCase(qualifier, unit->UnitName())) return FindUnitConst(*unit, rest);
    if (program != nullptr && EqualsNoCase(qualifier, program->UnitName())) return FindUnitConst(*program, rest);
    if (EqualsNoCase(qualifier, "Embedded")) return GetConstList().FindByName(rest);
    return nullptr;
}

TCustomConst* TIecLinkedElement::FindConstByNameAndClass(std::string_view name, TConstClass constClass) const {
    const TFbdContainer* const diagram = Diagram();
    if (diagram == nullptr) return nullptr;
    const std::string bare = NameAfterDot(name);
    switch (constClass) {
        case ccEmbedded: return GetConstList().FindByName(bare);
        case ccGlobal: {
            const TCustomUnitTemplate* const program = TemplateOf(diagram->Program());
            return program != nullptr ? FindUnitConst(*program, bare) : nullptr;
        }
        case ccLocal: {
            // Local to the function or block; a program's own body has none.
            const TCustomUnitTemplate* const unit = TemplateOf(diagram->Unit());
            return unit != nullptr ? FindUnitConst(*unit, bare) : nullptr;
        }
        default: return nullptr;
    }
}

TCustomConst* TIecLinkedElement::FindConstByMarkAndClass(std::string_view mark, TConstClass constClass) const {
    const TFbdContainer* const diagram = Diagram();
    if (diagram == nullptr || mark.empty()) return nullptr;
    switch (constClass) {
        case ccEmbedded: return GetConstList().FindByMark(mark);
        case ccGlobal: {
            const TCustomUnitTemplate* const program = TemplateOf(diagram->Program());
            return program != nullptr ? program->Consts().FindByMark(mark) : nullptr;
        }
        case ccLocal: {
            // Local to the function or block; a program's own body has none.
            const TCustomUnitTemplate* const unit = TemplateOf(diagram->Unit());
            return unit != nullptr ? unit->Consts().FindByMark(mark) : nullptr;
        }
        default: return nullptr;
    }
}

TCustomVar* TIecLinkedElement::FindVarByName(std::string_view name) const {
    return FindVarByNameIn(name, allowedTypeClasses_);
}

TCustomVar* TIecLinkedElement::FindVarByNameIn(std::string_view name, EnumSet<TTypeClass> allowed) const {
    const TFbdContainer* const diagram = Diagram();
    if (name.empty() || diagram == nullptr) return nullptr;
    const TCustomUnitTemplate* const unit = TemplateOf(diagram->Unit());
    const TCustomUnitTemplate* const program = TemplateOf(diagram->Program());
    TCustomVar* found = nullptr;
    if (name.find('.') == std::string_view::npos) {
        for (const TCustomUnitTemplate* const scope : {unit, program}) {
            if (found == nullptr && scope != nullptr) found = FindUnitVar(*scope, name);
        }
    } else {
        const auto [qualifier, rest] = SplitQualified(name);
        if (qualifier.empty() || rest.empty()) return nullptr;
        if (unit != nullptr && EqualsNoCase(qualifier, unit->UnitName())) {
            found = FindUnitVar(*unit, rest);
        } else if (program != nullptr && EqualsNoCase(qualifier, program->UnitName())) {
            found = FindUnitVar(*program, rest);
        }
    }
    return found != nullptr && allowed.Has(found->TypeClass()) ? found : nullptr;
}

TCustomVar* TIecLinkedElement::FindVarByNameAndClass(std::string_view name, TVarClass varClass) const {
    const TFbdContainer* const diagram = Diagram();
    if (diagram == nullptr) return nullptr;
    const std::string bare = NameAfterDot(name);
    // The other classes belong to the function or block; a program's own body has none of them.
    const TCustomUnitContainer* const holder = varClass == vcGlobal ? diagram->Program() : diagram->Unit();
    return VarOfClass(TemplateOf(const_cast<TCustomUnitContainer*>(holder)), varClass,
                      [&](const TVarList& list) { return list.FindByName(bare); });
}

TCustomVar* TIecLinkedElement::FindVarByMarkAndClass(std::string_view mark, TVarClass varClass) const {
    const TFbdContainer* const diagram = Diagram();
    if (diagram == nullptr || mark.empty()) return nullptr;
    // The other classes belong to the function or block; a program's own body has none of them.
    const TCustomUnitContainer* const holder = varClass == vcGlobal ? diagram->Program() : diagram->Unit();
    return VarOfClass(TemplateOf(const_cast<TCustomUnitContainer*>(holder)), varClass,
                      [&](const TVarList& list) { return list.FindByMark(mark); });
}

TDataType* TIecLinkedElement::FindElementType(IecTypeNo typeNo) const {
    const TProgram* const program = DiagramProgram();
    return program != nullptr ? FindTypeByNo(typeNo, program) : FindTypeByNo(typeNo, nullptr);
}

std::string TIecLinkedElement::GetTypeNoText(IecTypeNo typeNo) const {
    const TDataType* const type = FindElementType(typeNo);
    return type != nullptr ? type->GetItemName() : std::to_string(typeNo);
}

// TIecPinnedElement

VELMORA_DESCRIBE(TIecPinnedElement) {
    c.Redeclare("ShowDocks").Default(TShowDocksMode::sdOnlyDocked);
}

TIecPinnedElement::TIecPinnedElement() {
    SetShowDocks(TShowDocksMode::sdOnlyDocked);
}

TIecElementFace& TIecPinnedElement::Face() {
    if (!face_) {
        face_ = NewFace();
        face_->Calculate();
    }
    return *face_;
}

void TIecPinnedElement::UpdateFace() {
    TIecElementFace& face = Face();
    if (face.busy) return;
    face.busy = true;
    face.Calculate();
    face.busy = false;
}

std::optional<int> TIecPinnedElement::PinToDock(int /*pin*/, FbdPinSide /*side*/) const {
    return std::nullopt;
}

void TIecPinnedElement::CreateDocks() {
    ClearDocks();
    for (int dock = 0; dock < GetInputCount() + GetOutputCount(); ++dock) AddDock(TDockKind::Multiple);
}

bool TIecPinnedElement::HasFreshDocks() {
    if (GetDockCount() != GetInputCount() + GetOutputCount()) return false;
    for (int position = 0; position < GetDockCount(); ++position) {
        const TVelCustomDock& dock = *GetDock(position);
        if (dock.Kind() != TDockKind::Multiple || dock.GetLinkCount() > 0) return false;
    }
    return true;
}

void TIecPinnedElement::Loaded() {
    Inherited::Loaded();
    UpdateFace();
}

void TIecPinnedElement::OrigRectChanged() {
    Inherited::OrigRectChanged();
    if (face_ && !face_->busy) UpdateFace();
}

// Free functions

TFbdContainer* FindFbdContainer(const TControl* control) {
    for (TComponent* owner = control != nullptr ? control->Owner() : nullptr; owner != nullptr;
         owner = owner->Owner()) {
        if (auto* const diagram = FastCast<TFbdContainer>(owner)) return diagram;
    }
    return nullptr;
}

std::string NameAfterDot(std::string_view name) {
    const std::size_t dot = name.find('.');
    return std::string{dot == std::string_view::npos ? name : name.substr(dot + 1)};
}

std::optional<TRect> GetInputPinRect(TIecPinnedElement& element, int pin) {
    return PinRect(element, pin, FbdPinSide::Input);
}

std::optional<TRect> GetOutputPinRect(TIecPinnedElement& element, int pin) {
    return PinRect(element, pin, FbdPinSide::Output);
}

std::optional<int> FindInputPinAt(TIecPinnedElement& element, TPoint point) {
    return PinAt(element, point, FbdPinSide::Input);
}

std::optional<int> FindOutputPinAt(TIecPinnedElement& element, TPoint point) {
    return PinAt(element, point, FbdPinSide::Output);
}

std::optional<FbdPinAt> FindPinAt(TIecPinnedElement& element, TPoint point) {
    if (const std::optional<int> pin = FindInputPinAt(element, point)) return FbdPinAt{FbdPinSide::Input, *pin};
    if (const std::optional<int> pin = FindOutputPinAt(element, point)) return FbdPinAt{FbdPinSide::Output, *pin};
    return std::nullopt;
}

bool IsPinUnconnected(TIecPinnedElement& element, int pin, FbdPinSide side) {
    const int count = side == FbdPinSide::Input ? element.GetInputCount() : element.GetOutputCount();
    const std::optional<int> dock = element.PinToDock(pin, side);
    if (pin < 1 || pin > count || !dock) return false;
    const TVelCustomDock* const found = element.GetDock(*dock - 1);
    return found == nullptr || found->GetLinkCount() == 0;
}

FbdLinkRec ResolveLinkAt(const TControl* element, TPoint point, bool self) {
    if (self) return {.kind = FbdPinKind::Junction};
    auto* const pinned = FastCast<TIecPinnedElement>(const_cast<TControl*>(element));
    if (pinned == nullptr) return {};
    const TPoint local = point - pinned->OrigTopLeft();
    FbdLinkRec link{.element = element};
    switch (pinned->ElementKind()) {
        case FbdElementKind::Var:
            if (const std::optional<FbdPinAt> pin = FindPinAt(*pinned, local)) {
                link.kind = pin->side == FbdPinSide::Input ? FbdPinKind::VarInput : FbdPinKind::VarOutput;
                link.pin = pin->pin;
            }
            break;
        case FbdElementKind::Const:
        case FbdElementKind::NamedConst:
            if (const std::optional<int> pin = FindOutputPinAt(*pinned, local)) {
                link.kind = FbdPinKind::ConstOutput;
                link.pin = *pin;
            }
            break;
        case FbdElementKind::Goto:
        case FbdElementKind::Return:
        case FbdElementKind::Function:
        case FbdElementKind::Block:
            if (const std::optional<FbdPinAt> pin = FindPinAt(*pinned, local)) {
                link.kind = pin->side == FbdPinSide::Input ? FbdPinKind::UnitInput : FbdPinKind::UnitOutput;
                link.pin = pin->pin;
            }
            break;
        default: return {};
    }
    return link;
}

bool CanDropVar(const TCustomVar& variable, const TCustomUnitContainer* scope) {
    if (scope == nullptr) return false;
    if (GetOwnerUnit(variable) == scope) return true;
    if (dynamic_cast<const TFunction*>(scope) != nullptr) return false;
    return variable.VarClass() == vcGlobal;
}

bool CanDropConst(const TCustomConst& constant, const TCustomUnitContainer* scope) {
    if (scope == nullptr) return false;
    if (constant.ConstClass() == ccEmbedded || GetOwnerUnit(constant) == scope) return true;
    if (dynamic_cast<const TFunction*>(scope) != nullptr) return false;
    return constant.ConstClass() == ccGlobal;
}

bool CanDropBlock(const TBlock& block, const TCustomUnitContainer* scope) {
    return scope != nullptr && dynamic_cast<const TFunction*>(scope) == nullptr && &block != scope;
}

bool CanDropFunction(const TFunction& function, const TCustomUnitContainer* scope) {
    return &function != scope;
}

bool CanDropTemplate(const TCustomUnitTemplate& unitTemplate, const TCustomUnitContainer* scope) {
    if (scope != nullptr && scope->Template() == &unitTemplate) return false;
    if (unitTemplate.UnitClass() == ucFunction) return true;
    return unitTemplate.UnitClass() == ucBlock && dynamic_cast<const TFunction*>(scope) == nullptr;
}

}  // namespace velmora
