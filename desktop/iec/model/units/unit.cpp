#include "desktop/iec/model/units/unit.h"

#include "desktop/iec/model/language/source_format.h"
#include "desktop/iec/model/units/diagram.h"
#include "desktop/iec/model/units/program.h"
#include "desktop/iec/model/units/program_text.h"
#include "platform/base/format.h"
#include "platform/base/scope_exit.h"
#include "platform/components/class_builder.h"

namespace velmora {
namespace {

std::string_view HeaderKeyword(TUnitClass unitClass) {
    if (unitClass == ucFunction) return "FUNCTION";
    return unitClass == ucBlock ? "FUNCTION_BLOCK" : "PROGRAM";
}

template <class Unit>
void PublishCompilerParams(ClassBuilder<Unit>& c) {
    c.Field("CompilerParams", &Unit::CompilerParams).Default(kDefaultCompilerParams);
    c.Field("InheritedCompilerParams", &Unit::InheritedCompilerParams).Default(false);
}

}  // namespace

VELMORA_DESCRIBE(TCustomUnitContainer) {
    c.Property("UnitMark", &TCustomUnitContainer::GetUnitMark, &TCustomUnitContainer::SetUnitMark);
    c.Object("SourceText", &TCustomUnitContainer::SourceText, &TCustomUnitContainer::SetSourceText);
}

void TCustomUnitContainer::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TCustomUnitContainer*>(&source);
    if (other == nullptr || other == this) return;
    Clear();
    SetLangType(other->LangType());
    SetDescript(other->Descript());
    CompilerParams = other->CompilerParams;
    InheritedCompilerParams = other->InheritedCompilerParams;
    if (other->template_ && other->unitClass_ == unitClass_) {
        if (!template_) other->template_->Class().CreateComponent(this);
        template_->Assign(*other->template_);
    }
    SetSourceText(other->source_);
}

void TCustomUnitContainer::Clear() {
    if (template_) template_->ClearLists();
    source_.Clear();
    SetChanged(true);
}

void TCustomUnitContainer::SetTemplate(TCustomUnitTemplate& unitTemplate) {
    if (&unitTemplate == template_ || unitTemplate.UnitClass() != unitClass_) return;
    InsertComponent(unitTemplate);
    SetChanged(true);
}

std::string TCustomUnitContainer::GetUnitMark() const {
    return template_ ? template_->UnitMark() : std::string{};
}

void TCustomUnitContainer::SetUnitMark(std::string_view mark) {
    if (template_) template_->SetUnitMark(mark);
}

std::string TCustomUnitContainer::GetProgramName() const {
    return template_ ? template_->UnitName() : std::string{};
}

void TCustomUnitContainer::SetProgramName(std::string_view name) {
    if (!template_ || template_->UnitName() == name) return;
    RenameInSource(name);
    template_->SetUnitName(name);
}

std::string TCustomUnitContainer::GetNamePath() const {
    const TProgram* const program = GetOwnerProgram(*this);
    return program != nullptr ? program->GetProgramName() + '.' + GetProgramName() : GetProgramName();
}

std::int32_t TCustomUnitContainer::GetUnitId() const {
    return template_ ? template_->UnitId() : 0;
}

std::uint8_t TCustomUnitContainer::GetStateFlags() const {
    return template_ ? template_->stateFlags : 0;
}

void TCustomUnitContainer::SetStateFlags(std::uint8_t flags) {
    if (template_) template_->stateFlags = flags;
}

void TCustomUnitContainer::SetSourceText(const TStringList& lines) {
    source_.SetLines(lines.Lines());
    SetChanged(true);
}

std::string TCustomUnitContainer::GetStText() const {
    return LangType() == IecLangType::St ? source_.Text() : std::string{};
}

void TCustomUnitContainer::SetStSourceText(std::string_view text) {
    if (LangType() != IecLangType::St) return;
    source_.SetText(text);
    SetChanged(true);
}

void TCustomUnitContainer::SetFbdSourceText(std::string_view text) {
    if (LangType() != IecLangType::Fbd || text == source_.Text()) return;
    source_.SetText(text);
    SetChanged(true);
}

bool TCustomUnitContainer::UpgradeSource() {
    const bool renumbered = template_ && template_->RenumberTypes();
    if (LangType() == IecLangType::Fbd) UpgradeDiagram();
    return renumbered;
}

void TCustomUnitContainer::TemplateChanged() {
    if (auto* const program = dynamic_cast<TProgram*>(Owner())) program->UpdateUnitEntry(*this);
}

void TCustomUnitContainer::SetChanged(bool value) {
    Inherited::SetChanged(value);
    if (!value && template_) template_->SetChanged(false);
}

void TCustomUnitContainer::GetChildren(TComponentList& children, const TComponent*) {
    if (template_) children.push_back(template_);
}

void TCustomUnitContainer::Done() {
    FreeAndNilObject(diagram_);
}

void TCustomUnitContainer::Loaded() {
    Inherited::Loaded();
    // Two pasted units of one name could not join the same program.
    if (unitClass_ != ucProgram) SetName({});
}

void TCustomUnitContainer::Notification(TComponent& component, TOperation operation) {
    const auto* const unitTemplate = dynamic_cast<TCustomUnitTemplate*>(&component);
    if (unitTemplate == nullptr || unitTemplate->UnitClass() != unitClass_) return;
    NoticeChild(template_, component, operation);
    if (!IsDestroying()) TemplateChanged();
}

void TCustomUnitContainer::RenameInSource(std::string_view name) {
    if (LangType() == IecLangType::St) ReplaceUnitNameInSource(source_, HeaderKeyword(unitClass_), name);
}

void TCustomUnitContainer::UpgradeDiagram() {
    if (!DiagramUpgrader()) {
        throw Exception{
            Format("Диаграмма %s сохранена в старом формате и не может быть преобразована"_cp, GetNamePath())};
    }
    BeginSourceConversion(kCurrentSourceFormatVersion);
    BeginElementRefsUpdate();
    const ScopeExit leaveModes{[] {
        EndElementRefsUpdate();
        EndSourceConversion();
    }};
    SetFbdSourceText(DiagramUpgrader()(*this));
}

VELMORA_DESCRIBE(TFunction) {
    PublishCompilerParams(c);
}

TFunction::TFunction() : TCustomUnitContainer{TContainerType::ctFunction, ucFunction, "Функция"_cp} {}

void TFunction::UpdateResultType() {
    if (TCustomUnitTemplate* const unit = Template())
        unit->SetResultType(unit->FnDataTypeNo(), unit->FnDataTypeClass());
}

bool TFunction::ClearPointLinks(bool report) {
    if (Template() == nullptr) return false;
    bool cleared = false;
    for (TCustomDeclaration* const declaration : Template()->Declarations())
        cleared |= declaration->ClearPointLinks(report);
    return cleared;
}

VELMORA_DESCRIBE(TBlock) {
    PublishCompilerParams(c);
}

TBlock::TBlock() : TCustomUnitContainer{TContainerType::ctBlock, ucBlock, "Функциональный блок"_cp} {}

TCustomUnitContainer* GetOwnerUnit(const TComponent& component) {
    return component.FindOwner<TCustomUnitContainer>();
}

TProgram* GetOwnerProgram(const TComponent& component) {
    return component.FindOwner<TProgram>();
}

}  // namespace velmora
