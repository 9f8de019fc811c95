#include "desktop/iec/model/units/program.h"

#include <limits>

#include "desktop/iec/model/catalogue/template_store.h"
#include "desktop/iec/model/language/identifiers.h"
#include "desktop/iec/model/language/source_format.h"
#include "desktop/iec/model/language_model.h"
#include "platform/base/guid.h"
#include "platform/base/strings.h"
#include "platform/components/class_builder.h"

namespace velmora {
namespace {

bool IsFunction(const TCustomUnitContainer& unit) {
    return unit.ContainerType() == TContainerType::ctFunction;
}

template <class Unit>
Owned<Unit> NewUserUnit(TLibUnitDecl declaration, std::string_view name, IecTypeNo unitId) {
    declaration.unitId = unitId;
    declaration.unitName = name.substr(0, kMaxUnitNameLength);
    declaration.unitMark = CreateGUIDText();
    declaration.unitKind = ukUser;
    auto unit = NewOwned<Unit>();
    unit->SetTemplate(*NewUnitTemplate(declaration, {}).Detach());
    return unit;
}

}  // namespace

TCustomUnitContainer& TUnitIndex::operator[](int index) const {
    return static_cast<TCustomUnitContainer&>(*names_.Object(index));
}

int TUnitIndex::IndexOfName(std::string_view name) const {
    return Trim(name).empty() ? -1 : names_.IndexOf(Trim(name));
}

int TUnitIndex::IndexOfMark(std::string_view mark) const {
    return Trim(mark).empty() ? -1 : marks_.IndexOf(Trim(mark));
}

int TUnitIndex::IndexOfId(int unitId) const {
    for (int index = 0; index < Count(); ++index) {
        if ((*this)[index].GetUnitId() == unitId) return index;
    }
    return -1;
}

TCustomUnitContainer* TUnitIndex::FindByName(std::string_view name) const {
    const int index = names_.IndexOf(name);
    return index < 0 ? nullptr : &(*this)[index];
}

void TUnitIndex::Add(TCustomUnitContainer& unit) {
    names_.Add(unit.GetProgramName(), &unit);
    marks_.Add(unit.GetUnitMark());
}

void TUnitIndex::Remove(const TCustomUnitContainer& unit) {
    const int index = IndexOfUnit(&unit);
    if (index < 0) return;
    names_.Delete(index);
    marks_.Delete(index);
}

void TUnitIndex::Refile(const TCustomUnitContainer& unit) {
    const int index = IndexOfUnit(&unit);
    if (index < 0) return;
    names_.Put(index, unit.GetProgramName());
    marks_.Put(index, unit.GetUnitMark());
}

void TUnitIndex::Move(int from, int to) {
    names_.Move(from, to);
    marks_.Move(from, to);
}

VELMORA_DESCRIBE(TProgram) {
    c.Field("CompilerParams", &TProgram::CompilerParams).Default(kDefaultCompilerParams);
    c.Field("SourceFormatVersion", &TProgram::SourceFormatVersion).Default(0);
    c.Field("SourceVersion", &TProgram::SourceVersion);
    c.Field("SourceBuild", &TProgram::SourceBuild);
    c.Property("ProgramName", &TProgram::GetProgramName, &TProgram::SetProgramName);
}

TProgram::TProgram() : TCustomUnitContainer{TContainerType::ctPrograms, ucProgram, {}} {
    InitLanguageModel();
    SetName("Program");
}

TFunction* TProgram::FindFunctionByName(std::string_view name) const {
    return static_cast<TFunction*>(functions_.FindByName(name));
}

TBlock* TProgram::FindBlockByName(std::string_view name) const {
    return static_cast<TBlock*>(blocks_.FindByName(name));
}

TBlock* TProgram::FindBlockById(int unitId) {
    return dynamic_cast<TBlock*>(FindUnitById(unitId));
}

std::vector<TCustomUnitContainer*> TProgram::Units() const {
    std::vector<TCustomUnitContainer*> units;
    for (const TUnitIndex* const list : {&functions_, &blocks_}) {
        for (int index = 0; index < list->Count(); ++index) units.push_back(&(*list)[index]);
    }
    return units;
}

TCustomUnitContainer* TProgram::FindUnitById(int unitId) {
    if (GetUnitId() == unitId) return this;
    for (const TUnitIndex* const list : {&functions_, &blocks_}) {
        if (const int index = list->IndexOfId(unitId); index >= 0) return &(*list)[index];
    }
    return nullptr;
}

TCustomUnitContainer* TProgram::FindUnitByName(std::string_view name) {
    if (EqualsNoCase(name, GetProgramName())) return this;
    TCustomUnitContainer* const function = functions_.FindByName(name);
    return function != nullptr ? function : blocks_.FindByName(name);
}

void TProgram::UpdateUnitEntry(const TCustomUnitContainer& unit) {
    TUnitIndex* const index = IndexFor(unit);
    if (index == nullptr) return;
    index->Refile(unit);
    const auto kind = IsFunction(unit) ? TemplatePageKind::UserFunctions : TemplatePageKind::UserBlocks;
    TTemplatePage* const page = GetTemplateStore().FindPage(kind, this);
    if (page != nullptr && unit.Template() != nullptr) page->RenameTemplate(*unit.Template());
}

void TProgram::PublishUnitTemplates() {
    for (int index = 0; index < blocks_.Count(); ++index) Publish(blocks_[index]);
    for (int index = 0; index < functions_.Count(); ++index) Publish(functions_[index]);
}

void TProgram::UnpublishUnitTemplates() {
    GetTemplateStore().RemovePagesOf(*this);
}

void TProgram::BuildDebugArrays() {
    for (TCustomUnitTemplate* const unit : Templates()) unit->BuildDebugArrays();
}

void TProgram::ClearDebugArrays() {
    for (const TCustomUnitTemplate* const unit : Templates()) unit->ArrayPool().Clear();
}

bool TProgram::UpgradeSource() {
    bool changed = Inherited::UpgradeSource();
    for (TCustomUnitContainer* const unit : Units()) changed |= unit->UpgradeSource();
    return changed;
}

void TProgram::SetChanged(bool value) {
    if (value && !IsLoading() && !IsDestroying()) {
        SourceVersion = SourceVersion == std::numeric_limits<std::int32_t>::max() ? 0 : SourceVersion + 1;
    }
    Inherited::SetChanged(value);
    if (value) return;
    for (TCustomUnitContainer* const unit : Units()) unit->SetChanged(false);
}

void TProgram::GetChildren(TComponentList& children, const TComponent* root) {
    Inherited::GetChildren(children, root);
    for (TCustomUnitContainer* const unit : Units()) children.push_back(unit);
}

void TProgram::Init() {
    New<TProgramTemplate>(this);
}

void TProgram::Done() {
    UnpublishUnitTemplates();
    Inherited::Done();
}

// The conversions run while the program still counts as loading, so that a load is exactly one change.
void TProgram::Loaded() {
    if (Types().UpgradeLegacyTypes()) SetStateFlag(kStateTypesConverted);
    for (const TDataType* const type : Types().Items()) {
        if (type->AsUnit()) type->AsUnit()->SetUnitKind(ukUser);
    }
    for (const int version : GetNewerSourceFormatVersions(SourceFormatVersion)) {
        if (version == kCurrentSourceFormatVersion && UpgradeSource()) SetStateFlag(kStateSourceUpgraded);
    }
    SourceFormatVersion = kCurrentSourceFormatVersion;
    Inherited::Loaded();
    SetChanged(true);
}

void TProgram::Notification(TComponent& component, TOperation operation) {
    Inherited::Notification(component, operation);
    // The reader frees a child that it cannot name, which may have replaced the template already.
    if (Template() == nullptr && !IsDestroying()) New<TProgramTemplate>(this);

    TUnitIndex* const index = IndexFor(component);
    if (index == nullptr) return;
    auto& unit = static_cast<TCustomUnitContainer&>(component);
    if (operation == TOperation::opInsert) {
        index->Add(unit);
    } else {
        index->Remove(unit);
    }
}

TUnitIndex* TProgram::IndexFor(const TComponent& unit) {
    if (dynamic_cast<const TFunction*>(&unit) != nullptr) return &functions_;
    return dynamic_cast<const TBlock*>(&unit) != nullptr ? &blocks_ : nullptr;
}

int TProgram::AddUnit(const TUnitIndex& index, TCustomUnitContainer& unit) {
    if (const int existing = index.IndexOfUnit(&unit); existing >= 0) return existing;
    InsertComponent(unit);
    Publish(unit);
    if (const TCustomUnitTemplate* const added = unit.Template()) {
        const auto addType = IsFunction(unit) ? &TTypeList::AddFunctionType : &TTypeList::AddBlockType;
        (Types().*addType)(static_cast<IecTypeNo>(added->UnitId()), added->UnitName(), added->UnitKind());
    }
    SetChanged(true);
    return -1;
}

void TProgram::DeleteUnit(const TUnitIndex& index, TCustomUnitContainer& unit) {
    if (index.IndexOfUnit(&unit) < 0) return;
    Types().DeleteTypeNo(static_cast<IecTypeNo>(unit.GetUnitId()));
    unit.Free();
    SetChanged(true);
}

void TProgram::Publish(const TCustomUnitContainer& unit) const {
    (IsFunction(unit) ? GetUserFunctionsPage(*this) : GetUserBlocksPage(*this)).AddTemplate(unit.Template());
}

std::vector<TCustomUnitTemplate*> TProgram::Templates() const {
    std::vector templates{Template()};
    for (const TCustomUnitContainer* const unit : Units()) {
        if (unit->Template() != nullptr) templates.push_back(unit->Template());
    }
    return templates;
}

TFunction& CreateUserFunction(TProgram& program, std::string_view name, IecTypeNo unitId) {
    const TLibUnitDecl declaration{.unitClass = ucFunction,
                                   .resultTypeNo = kLrealType,
                                   .resultTypeClass = tcBasic,
                                   .outputs = {{.name = "Result", .typeNo = kLrealType}}};
    TFunction& function = *NewUserUnit<TFunction>(declaration, name, unitId).Detach();
    program.AddFunction(function);
    return function;
}

TBlock& CreateUserBlock(TProgram& program, std::string_view name, IecTypeNo unitId) {
    TBlock& block = *NewUserUnit<TBlock>({.unitClass = ucBlock}, name, unitId).Detach();
    program.AddBlock(block);
    return block;
}

void RenameUnitType(const TCustomUnitContainer& program, IecTypeNo typeNo, std::string_view name) {
    if (program.Template() == nullptr) return;
    if (TDataType* const type = program.Template()->Types().FindByTypeNo(typeNo)) type->SetTypeName(name);
}

}  // namespace velmora
