#include "desktop/iec/model/units/unit_template.h"

#include <algorithm>

#include "desktop/iec/model/language/source_format.h"
#include "desktop/iec/model/units/unit.h"
#include "platform/base/collation.h"
#include "platform/base/format.h"
#include "platform/components/class_builder.h"
#include "platform/components/update_bracket.h"

namespace velmora {
namespace {

void AddParameters(TVarList& list, TVarClass varClass, const std::vector<TLibParamDecl>& parameters) {
    for (const TLibParamDecl& parameter : parameters) {
        TCustomVar& variable = list.GetItem(list.AddVar(parameter.name, varClass, parameter.typeNo));
        variable.InitValue().SetValue(parameter.defaultValue);
        variable.SetPinParam(parameter.pinFlags);
    }
}

}  // namespace

VELMORA_DESCRIBE(TCustomUnitTemplate) {}

VELMORA_DESCRIBE(TUnitTemplate) {
    using Self = TUnitTemplate;
    const auto font = [](Self& self) -> TFont& { return self.Font(); };
    c.Property("InputExtend", &Self::InputExtend, &Self::SetInputExtend).Default(false);
    c.Property("InVarMin", &Self::InVarMin, &Self::SetInVarMin).Default(0);
    c.Property("UnitClass", &Self::UnitClass);
    c.Property("UnitDescript", &Self::UnitDescript, &Self::SetUnitDescript);
    c.Property("UnitId", &Self::UnitId, &Self::SetUnitId).Default(0);
    c.Property("UnitKind", &Self::UnitKind, &Self::SetUnitKind);
    c.Property("UnitMark", &Self::UnitMark, &Self::SetUnitMark);
    c.Property("UnitName", &Self::UnitName, &Self::SetUnitName);
    c.Property("Color", &Self::Color, &Self::SetColor).Default(clWhite);
    c.Object("Font", font, [](Self& self, const TFont& other) { self.Font().Assign(other); });
    c.Property("FrameColor", &Self::FrameColor, &Self::SetFrameColor).Default(clBlack);
    c.Property("UnitHeight", &Self::UnitHeight, &Self::SetUnitHeight).Default(kDefaultHeight);
    c.Property("ShowVarNames", &Self::ShowVarNames, &Self::SetShowVarNames).Default(true);
    c.Property("UnitWidth", &Self::UnitWidth, &Self::SetUnitWidth).Default(kDefaultWidth);
}

VELMORA_DESCRIBE(TFunctionTemplate) {
    using Self = TFunctionTemplate;
    const auto setTypeNo = [](Self& self, IecTypeNo typeNo) { self.resultTypeNo_ = typeNo; };
    const auto ignoreClass = [](Self&, TTypeClass) {};  // it follows the first output
    c.Property("FnDataTypeNo", &Self::FnDataTypeNo, setTypeNo).Default(kLrealType);
    c.Property("FnDataTypeClass", &Self::FnDataTypeClass, ignoreClass).Default(tcBasic);
}

VELMORA_DESCRIBE(TBlockTemplate) {}
VELMORA_DESCRIBE(TProgramTemplate) {}

TFontData UnitFaceFont() {
    return {.name = "Tahoma", .height = -11, .color = clBlack, .charset = TFontCharset::Russian};
}

TCustomUnitTemplate::TCustomUnitTemplate(TUnitClass unitClass, TUnitKind kind)
    : unitClass_{unitClass}, unitKind_{kind} {
    ReplaceObjectMark({});
    font_.SetData(UnitFaceFont());
}

void TCustomUnitTemplate::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TCustomUnitTemplate*>(&source);
    if (other == nullptr || other == this || !other->InheritsFrom(Class())) return;
    WithUpdate(*this, [&] {
        unitId_ = other->unitId_;
        texts_ = other->texts_;
        unitClass_ = other->unitClass_;
        unitKind_ = other->unitKind_;
        inputExtend_ = other->inputExtend_;
        inVarMin_ = other->inVarMin_;
        inVarMax_ = other->inVarMax_;
        overloadGroup_ = other->overloadGroup_;
        Inputs().Assign(other->Inputs());
        Outputs().Assign(other->Outputs());
        Locals().Assign(other->Locals());
        Consts().Assign(other->Consts());
        SetResultType(other->resultTypeNo_, other->FnDataTypeClass());
        FillFace({other->width_, other->height_, other->color_, other->frameColor_, other->showVarNames_,
                  other->font_.Data()});
        SetUnitMark(other->UnitMark());
        SetUnitName(other->UnitName());
    });
}

void TCustomUnitTemplate::FillFromDecl(const TLibUnitDecl& declaration, const TLibUnitTexts& texts) {
    unitId_ = declaration.unitId;
    texts_ = texts;
    unitClass_ = declaration.unitClass;
    unitKind_ = declaration.unitKind;
    inputExtend_ = declaration.inputExtend;
    inVarMin_ = declaration.inVarMin;
    inVarMax_ = declaration.inVarMax;
    overloadGroup_ = declaration.group;
    SetUnitName(declaration.unitName);
    SetUnitMark(declaration.unitMark);
    SetResultType(declaration.resultTypeNo, declaration.resultTypeClass);
    AddParameters(Inputs(), vcIn, declaration.inputs);
    AddParameters(Outputs(), vcOut, declaration.outputs);
    AddParameters(Locals(), vcLocal, declaration.locals);
}

void TCustomUnitTemplate::FillFace(const TLibUnitLook& look) {
    SetUnitWidth(look.unitWidth);
    SetUnitHeight(look.unitHeight);
    SetColor(look.color);
    SetFrameColor(look.frameColor);
    SetShowVarNames(look.showVarNames);
    font_.SetData(look.font);
}

void TCustomUnitTemplate::SetObjectMark(std::string_view mark) {
    ReplaceObjectMark(mark);
    MarkChanged();
}

void TCustomUnitTemplate::SetResultType(IecTypeNo typeNo, TTypeClass typeClass) {
    resultTypeNo_ = typeNo;
    resultTypeClass_ = typeClass;
}

namespace {

// A new input is named after the count of inputs, or the next number that no input has: ADD's inputs begin at IN1,
// so its third would be a second IN2.
std::string NewInputName(const TVarList& inputs) {
    for (int number = inputs.GetCount();; ++number) {
        const std::string name = Format("%s%d", VarClassBaseName(vcIn), number);
        if (std::ranges::none_of(inputs.Items(),
                                 [&](const TCustomVar* input) { return EqualsNoCase(input->VarName(), name); })) {
            return name;
        }
    }
}

}  // namespace

void TCustomUnitTemplate::SetInputCount(int count, const TCustomVar& prototype) {
    TVarList& inputs = Inputs();
    WithUpdate(*this, [&] {
        while (inputs.GetCount() < count) {
            const int index = inputs.AddVar(NewInputName(inputs), vcIn, prototype.TypeNo());
            if (index < 0) break;
            inputs.GetItem(index).InitValue().Assign(prototype.InitValue());
        }
        while (inputs.GetCount() > std::max(count, 0)) inputs.Delete(inputs.GetCount() - 1);
    });
}

std::vector<TCustomVar*> TCustomUnitTemplate::Variables() const {
    std::vector<TCustomVar*> variables;
    for (const TVarList* const list : {&Inputs(), &Outputs(), &Locals()}) {
        std::ranges::copy(list->Items(), std::back_inserter(variables));
    }
    return variables;
}

std::vector<TCustomDeclaration*> TCustomUnitTemplate::Declarations() const {
    std::vector<TCustomDeclaration*> declarations;
    std::ranges::copy(Variables(), std::back_inserter(declarations));
    std::ranges::copy(Consts().Items(), std::back_inserter(declarations));
    return declarations;
}

bool TCustomUnitTemplate::NameInUse(std::string_view name) const {
    return Types().ContainsName(name) || FindUnitVar(*this, name) != nullptr || Consts().ContainsName(name);
}

void TCustomUnitTemplate::ClearLists() {
    Inputs().Clear();
    Outputs().Clear();
    Locals().Clear();
    Consts().Clear();
}

void TCustomUnitTemplate::BuildDebugArrays() {
    ArrayPool().Clear();
    for (const TCustomVar* const variable : Variables()) {
        const TDataType* const type = variable->TypeClass() == tcArray ? variable->FindType() : nullptr;
        if (type != nullptr) variable->InitValue().SetPoolId(ArrayPool().AddArray(*type, &variable->InitValue()));
    }
}

bool TCustomUnitTemplate::RenumberTypes() {
    bool changed = false;
    for (TCustomDeclaration* const declaration : Declarations()) changed |= declaration->RenumberType();
    return changed;
}

void TCustomUnitTemplate::SetChanged(bool value) {
    Inherited::SetChanged(value);
    if (value) return;
    for (TComponent* const component : Components()) {
        if (auto* const part = dynamic_cast<TChangeComponent*>(component)) part->SetChanged(false);
    }
}

void TCustomUnitTemplate::GetChildren(TComponentList& children, const TComponent*) {
    for (THashedList* const list :
         std::initializer_list<THashedList*>{&Types(), &Locals(), &Consts(), &Inputs(), &Outputs()}) {
        if (list->GetCount() > 0) children.push_back(list);
    }
}

void TCustomUnitTemplate::Notification(TComponent& component, TOperation operation) {
    inputs_.Notice(component, operation);
    outputs_.Notice(component, operation);
    locals_.Notice(component, operation);
    consts_.Notice(component, operation);
    types_.Notice(component, operation);
    group_.Notice(component, operation);
    pool_.Notice(component, operation);
}

void TCustomUnitTemplate::MarkChanged() {
    NameChanged();
}

void TCustomUnitTemplate::NameChanged() {
    if (auto* const unit = dynamic_cast<TCustomUnitContainer*>(Owner())) unit->TemplateChanged();
}

IecTypeNo TFunctionTemplate::FnDataTypeNo() const {
    return Outputs().GetCount() > 0 ? Outputs().GetItem(0).TypeNo() : resultTypeNo_;
}

TTypeClass TFunctionTemplate::FnDataTypeClass() const {
    return Outputs().GetCount() > 0 ? Outputs().GetItem(0).TypeClass() : resultTypeClass_;
}

bool TFunctionTemplate::RenumberTypes() {
    const IecTypeNo old = std::exchange(resultTypeNo_, ConvertOldTypeNo(resultTypeNo_));
    return Inherited::RenumberTypes() || old != resultTypeNo_;
}

Owned<TCustomUnitTemplate> NewUnitTemplate(const TLibUnitDecl& declaration, const TLibUnitLook& look,
                                           const TLibUnitTexts& texts) {
    Owned<TCustomUnitTemplate> unit;
    if (declaration.unitClass == ucFunction) unit = NewOwned<TFunctionTemplate>();
    if (declaration.unitClass == ucBlock) unit = NewOwned<TBlockTemplate>();
    if (!unit) throw Exception{Format("Единица исполнения неизвестного типа (%s)"_cp, declaration.unitName)};
    unit->FillFromDecl(declaration, texts);
    unit->FillFace(look);
    return unit;
}

TCustomUnitTemplate* GetOwnerTemplate(const TComponent& component) {
    return component.FindOwner<TCustomUnitTemplate>();
}

TCustomVar* FindUnitVar(const TCustomUnitTemplate& unit, std::string_view name) {
    for (const TVarList* const list : {&unit.Inputs(), &unit.Outputs(), &unit.Locals()}) {
        if (TCustomVar* const variable = list->FindByName(name)) return variable;
    }
    return nullptr;
}

TCustomConst* FindUnitConst(const TCustomUnitTemplate& unit, std::string_view name) {
    return unit.Consts().FindByName(name);
}

bool IsLibOrUserBlock(const TCustomUnitTemplate& unit) {
    return unit.UnitClass() == ucBlock && (unit.UnitKind() == ukLib || unit.UnitKind() == ukUser);
}

bool UnitReadsPoints(const TCustomUnitTemplate& unit) {
    return unit.Inputs().HasReadPoints() || unit.Outputs().HasReadPoints() || unit.Locals().HasReadPoints() ||
           unit.Consts().HasReadPoints();
}

bool UnitWritesPoints(const TCustomUnitTemplate& unit) {
    return unit.Inputs().HasWritePoints() || unit.Outputs().HasWritePoints() || unit.Locals().HasWritePoints();
}

}  // namespace velmora
