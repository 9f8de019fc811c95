#include "desktop/mimic/scheme/scheme_vars.h"

#include <algorithm>
#include <cstring>

#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/scheme/scheme.h"
#include "platform/base/sequence.h"
#include "platform/base/string_list.h"
#include "platform/components/class_builder.h"
#include "platform/components/filer.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::string_view kUnknownCaption = "(неизвестно)"_cp;

constexpr TIdentMapEntry kSourceKinds[] = {
    {0, "Нет"_cp}, {1, "Точка"_cp}, {2, "Переменная"_cp}, {3, "Константа"_cp}, {4, "Строка ввода"_cp}};
constexpr TIdentMapEntry kVarDataTypes[] = {{0, "нет"_cp}, {1, "Ссылка"_cp}, {2, "Константа"_cp}};
constexpr TIdentMapEntry kSetStatusTypes[] = {{0, "Установить биты"_cp}, {1, "Сбросить биты"_cp}};
constexpr TIdentMapEntry kSetValueTypes[] = {{0, "Импульс"_cp}, {1, "Уровень"_cp}};
constexpr std::string_view kStatusCompare[] = {"Любой статус"_cp, "Любой из указанных"_cp, "Любой кроме указанных"_cp,
                                               "Все указанные"_cp, "Все кроме указанных"_cp};
constexpr std::string_view kStatusCompareShort[] = {"Любой"_cp, "Любой из"_cp, "Любой кроме"_cp, "Все из"_cp,
                                                    "Все кроме"_cp};
constexpr std::string_view kValueCompare[] = {
    "Любое значение"_cp,   "Равно"_cp,  "Не равно"_cp,         "Меньше"_cp,
    "Меньше или равно"_cp, "Больше"_cp, "Больше или равно"_cp, "В интервале"_cp};
constexpr std::string_view kValueCompareShort[] = {"Любое"_cp, "=", "<>", "<", "<=", ">", ">=", "-"};
constexpr std::string_view kStatusCompareTail[] = {"Содержит статус"_cp, "Не содержит статус"_cp, "Содержит маску"_cp};

template <std::size_t N>
std::string Caption(const std::string_view (&captions)[N], int value) {
    return value >= 0 && value < static_cast<int>(N) ? std::string{captions[value]} : std::string{};
}

std::string MapCaption(TIdentMap map, int value) {
    return IntToIdentDef(value, kUnknownCaption, map);
}

// Latin letters ignore case, all others must match exactly.
bool SameCaption(std::string_view a, std::string_view b) {
    return EqualsNoCaseAscii(a, b);
}

TObject* AsObject(int value) {
    return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(value));
}

void AppendRow(std::string& block, const TSchemeCallParamRec& row) {
    const auto* const bytes = reinterpret_cast<const char*>(&row);
    block.append(bytes, sizeof row);
}

}  // namespace

VELMORA_DESCRIBE(TSchemeVar) {
    c.Property("Descript", &TSchemeVar::Descript, &TSchemeVar::SetDescript);
    c.Property("PointId", &TSchemeVar::PointId, &TSchemeVar::SetPointId).NoDefault();
    c.Property("VarDataType", &TSchemeVar::VarDataType, &TSchemeVar::SetVarDataType)
        .Default(TSchemeVarDataType::vdtLink);
    c.Property("VarId", &TSchemeVar::VarId, &TSchemeVar::SetVarId).NoDefault();
    c.Property("VarName", &TSchemeVar::VarName, &TSchemeVar::SetVarName);
    c.Property("ValueType", &TSchemeVar::StoredValueType, &TSchemeVar::SetStoredValueType).NoDefault();
    c.Property("ValueStr", &TSchemeVar::StoredValue, &TSchemeVar::SetStoredValue);
}

void TSchemeVar::SetPointId(std::int32_t id) {
    if (IsLoading()) {
        pointId_ = id;
    } else {
        Change(pointId_, id);
    }
}

void TSchemeVar::SetVarName(std::string_view name) {
    if (name == Name()) return;
    SetName(name);
    SetChanged(true);
}

void TSchemeVar::SetValueType(TBasicType type) {
    if (IsLoading()) {
        valueType_ = type;
        value_ = GetBasicTypeDefault(type);
        return;
    }
    if (type == valueType_ || !IsBasicTypeSupported(static_cast<int>(type))) return;
    value_ = ConvertBasicValueDef(valueType_, type, value_);
    valueType_ = type;
    SetChanged(true);
}

void TSchemeVar::SetStoredValueType(std::uint16_t type) {
    SetValueType(static_cast<TBasicType>(type));
}

void TSchemeVar::SetValue(const TBasicValue& value) {
    if (IsBasicTypeSupported(static_cast<int>(valueType_)) && CompareBasicValues(valueType_, value_, value) == 0) {
        return;
    }
    value_ = value;
    SetChanged(true);
}

std::string TSchemeVar::GetValueStr() const {
    return BasicValueToStrChecked(valueType_, value_).value_or("");
}

void TSchemeVar::SetValueStr(std::string_view text) {
    if (const auto value = StrToBasicValue(valueType_, text)) {
        value_ = *value;
        SetChanged(true);
    }
}

std::string TSchemeVar::StoredValue() const {
    if (!BasicValueToStrChecked(valueType_, value_)) return {};
    return BasicValueToStoredText(valueType_, value_);
}

void TSchemeVar::SetStoredValue(std::string_view text) {
    if (const auto value = StoredTextToBasicValue(valueType_, text)) {
        value_ = *value;
        SetChanged(true);
    }
}

void TSchemeVar::Assign(const TPersistent& source) {
    const auto* const var = dynamic_cast<const TSchemeVar*>(&source);
    if (var == nullptr) return Inherited::Assign(source);
    valueType_ = var->valueType_;
    value_ = var->value_;
    pointId_ = var->pointId_;
    varDataType_ = var->varDataType_;
    SetChanged(true);
}

VELMORA_DESCRIBE(TSchemeVarList) {}
VELMORA_DESCRIBE(TSchemeInVarList) {}
VELMORA_DESCRIBE(TSchemeLocalVarList) {}

void TSchemeVarList::CheckVarIndex(int index) const {
    if (index < 0 || index >= Count()) {
        throw EListError{Format("Недопустимый индекс переменной (%d)"_cp, index)};
    }
}

TSchemeVar& TSchemeVarList::GetVar(int index) const {
    CheckVarIndex(index);
    return *vars_[index];
}

std::string TSchemeVarList::GeneratedName() {
    TCustomScheme* const scheme = FindOwnerScheme(this);
    if (!IsDesignTime() || scheme == nullptr) return {};
    return scheme->UniqueName("SchemeVar");
}

TSchemeVar& TSchemeVarList::NewVar() {
    TSchemeVar& var = *New<TSchemeVar>(this);
    var.SetName(GeneratedName());
    var.SetVarId(NextVarId ? NextVarId() : 0);
    return var;
}

int TSchemeVarList::AddVar(std::string_view name) {
    TSchemeVar& var = NewVar();
    var.SetVarName(name);
    SetChanged(true);
    return IndexOf(&var);
}

void TSchemeVarList::Delete(int index) {
    CheckVarIndex(index);
    vars_[index]->Free();
    SetChanged(true);
}

void TSchemeVarList::Remove(TSchemeVar& var) {
    if (const int index = IndexOf(&var); index >= 0) Delete(index);
}

void TSchemeVarList::Clear() {
    while (!vars_.empty()) vars_.back()->Free();
    SetChanged(true);
}

void TSchemeVarList::Move(int from, int to) {
    CheckVarIndex(from);
    CheckVarIndex(to);
    MoveElement(vars_, from, to);
    SetChanged(true);
}

int TSchemeVarList::IndexOfName(std::string_view name) const {
    const auto found =
        std::ranges::find_if(vars_, [&](const TSchemeVar* var) { return EqualsNoCase(var->Name(), name); });
    return found != vars_.end() ? static_cast<int>(found - vars_.begin()) : -1;
}

int TSchemeVarList::IndexOf(const TSchemeVar* var) const {
    return IndexOfElement(vars_, const_cast<TSchemeVar*>(var));
}

int TSchemeVarList::IndexOfVarId(std::int32_t id) const {
    const auto found = std::ranges::find(vars_, id, &TSchemeVar::VarId);
    return found != vars_.end() ? static_cast<int>(found - vars_.begin()) : -1;
}

void TSchemeVarList::GetNames(TStringList& names, bool sorted) const {
    names.Clear();
    for (TSchemeVar* const var : vars_) names.Add(var->Name(), var);
    if (sorted) names.Sort();
}

void TSchemeVarList::Assign(const TPersistent& source) {
    const auto* const list = dynamic_cast<const TSchemeVarList*>(&source);
    if (list == nullptr) return Inherited::Assign(source);
    BeginUpdate();
    Clear();
    for (const TSchemeVar* const var : list->vars_) {
        TSchemeVar& copy = *New<TSchemeVar>(this);
        copy.SetName(GeneratedName());
        copy.Assign(*var);
    }
    SetChanged(true);
    EndUpdate();
}

void TSchemeVarList::Changed() {
    Inherited::Changed();
    NotifySchemeModified(this);
}

void TSchemeVarList::GetChildren(TComponentList& children, const TComponent*) {
    children.insert(children.end(), vars_.begin(), vars_.end());
}

void TSchemeVarList::SetChildOrder(TComponent& child, int order) {
    const int index = IndexOfElement(vars_, dynamic_cast<TSchemeVar*>(&child));
    if (index >= 0 && order >= 0 && order < Count()) MoveElement(vars_, index, order);
}

void TSchemeVarList::Notification(TComponent& component, TOperation operation) {
    Inherited::Notification(component, operation);
    auto* const var = dynamic_cast<TSchemeVar*>(&component);
    if (var == nullptr || var->Owner() != this) return;
    if (operation == TOperation::opInsert) {
        vars_.push_back(var);
    } else if (const int index = IndexOf(var); index >= 0) {
        vars_.erase(vars_.begin() + index);
    }
}

VELMORA_DESCRIBE(TShowSchemeParameter) {
    c.Property("Ignored", &TShowSchemeParameter::Ignored, &TShowSchemeParameter::SetIgnored).Default(false);
    c.Property("Kind", &TShowSchemeParameter::Kind, &TShowSchemeParameter::SetKind).NoDefault();
    c.Field("LinkId", &TShowSchemeParameter::linkId_).Default(0);
    c.Field("LinkName", &TShowSchemeParameter::linkName_);
    c.Field("LinkType", &TShowSchemeParameter::linkType_).Default(TSchemeVarDataType::vdtEmpty);
    c.Property("ParamName", &TShowSchemeParameter::ParamName, &TShowSchemeParameter::SetParamName);
    c.Property("PointId", &TShowSchemeParameter::PointId, &TShowSchemeParameter::SetPointId).Default(0);
    c.Property(
         "ValueType", [](const TShowSchemeParameter& p) { return static_cast<std::uint16_t>(p.ValueType()); },
         [](TShowSchemeParameter& p, std::uint16_t type) { p.SetValueType(static_cast<TBasicType>(type)); })
        .Default(3);
    c.Property(
        "ValueStr",
        [](const TShowSchemeParameter& p) {
            return BasicValueToStrChecked(p.ValueType(), p.Value()) ? BasicValueToStoredText(p.ValueType(), p.Value())
                                                                    : std::string{};
        },
        [](TShowSchemeParameter& p, const std::string& text) {
            if (const auto value = StoredTextToBasicValue(p.ValueType(), text)) p.SetValue(p.ValueType(), *value);
        });
    c.Property("VarId", &TShowSchemeParameter::VarId, &TShowSchemeParameter::SetVarId).Default(0);
}

void TShowSchemeParameter::SetKind(TCallParamKind kind) {
    if (static_cast<int>(kind) > static_cast<int>(TSchemeDataSourceKind::skConst)) return;
    Change(kind_, kind);
}

void TShowSchemeParameter::SetLink(std::int32_t id, std::string_view name, TSchemeVarDataType type) {
    if (id == linkId_ && EqualsNoCase(name, linkName_) && type == linkType_) return;
    linkId_ = id;
    linkName_ = name;
    linkType_ = type;
    Changed();
}

void TShowSchemeParameter::ClearLink() {
    linkId_ = 0;
    linkName_.clear();
    linkType_ = TSchemeVarDataType::vdtEmpty;
}

void TShowSchemeParameter::SetValueType(TBasicType type) {
    if (!IsBasicTypeSupported(static_cast<int>(type)) || type == valueType_) return;
    valueType_ = type;
    value_ = GetBasicTypeDefault(type);
    Changed();
}

void TShowSchemeParameter::SetValue(TBasicType type, const TBasicValue& value) {
    if (type == valueType_ && IsBasicTypeSupported(static_cast<int>(type)) &&
        CompareBasicValues(type, value_, value) == 0) {
        return;
    }
    valueType_ = type;
    value_ = value;
    Changed();
}

std::string TShowSchemeParameter::GetValueStr() const {
    return BasicValueToStrChecked(valueType_, value_).value_or("");
}

void TShowSchemeParameter::SetValueStr(std::string_view text) {
    if (const auto value = StrToBasicValue(valueType_, text)) SetValue(valueType_, *value);
}

void TShowSchemeParameter::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TShowSchemeParameter*>(&source);
    if (other == nullptr) return Inherited::Assign(source);
    ignored_ = other->ignored_;
    kind_ = other->kind_;
    linkId_ = other->linkId_;
    linkName_ = other->linkName_;
    linkType_ = other->linkType_;
    paramName_ = other->paramName_;
    pointId_ = other->pointId_;
    valueType_ = other->valueType_;
    value_ = other->value_;
    varId_ = other->varId_;
    Changed();
}

VELMORA_DESCRIBE(TShowSchemeParameters) {}

void TShowSchemeParameters::CheckItemIndex(int index) const {
    if (index < 0 || index >= Count()) {
        throw EListError{Format("Недопустимый индекс параметра вызова мнемосхемы (%d)"_cp, index)};
    }
}

TShowSchemeParameter& TShowSchemeParameters::GetItem(int index) const {
    CheckItemIndex(index);
    return (*this)[index];
}

int TShowSchemeParameters::IndexOfParamName(std::string_view name) const {
    for (int i = 0; i < Count(); ++i) {
        if (EqualsNoCase((*this)[i].ParamName(), name)) return i;
    }
    return -1;
}

int TShowSchemeParameters::IndexOfLinkName(std::string_view name) const {
    for (int i = 0; i < Count(); ++i) {
        if (EqualsNoCase((*this)[i].LinkName(), name)) return i;
    }
    return -1;
}

int TShowSchemeParameters::CountLinkId(std::int32_t id) const {
    int count = 0;
    for (const TShowSchemeParameter& parameter : Items()) count += parameter.LinkId() == id ? 1 : 0;
    return count;
}

void TShowSchemeParameters::Move(int from, int to) {
    CheckItemIndex(from);
    CheckItemIndex(to);
    Item(from).SetIndex(to);
}

void TShowSchemeParameters::ClearLinks() {
    for (TShowSchemeParameter& parameter : Items()) parameter.ClearLink();
}

void TShowSchemeParameters::Update(TCollectionItem*) {
    if (auto* const owner = dynamic_cast<TComponent*>(Owner())) NotifySchemeModified(owner);
}

std::string TShowSchemeParameters::BuildCallBlock() const {
    auto* const owner = dynamic_cast<TComponent*>(Owner());
    if (!IsRunTime() || owner == nullptr) return {};
    std::string block;
    TCustomScheme* const scheme = FindOwnerScheme(owner);
    for (const TShowSchemeParameter& parameter : Items()) {
        TSchemeCallParamRec row;
        if (scheme != nullptr) {
            switch (parameter.Kind()) {
                case TSchemeDataSourceKind::skPoint:
                    row.kind = kCallParamPoint;
                    row.linkId = parameter.LinkId();
                    row.pointId = parameter.PointId();
                    break;
                case TSchemeDataSourceKind::skConst:
                    row.kind = kCallParamConst;
                    row.linkId = parameter.LinkId();
                    row.valueType = static_cast<std::uint16_t>(parameter.ValueType());
                    row.SetValue(parameter.Value());
                    break;
                case TSchemeDataSourceKind::skVar:
                    if (TSchemeVar* const var =
                            parameter.VarId() >= 0 ? scheme->FindVarById(parameter.VarId()) : nullptr) {
                        if (var->binding.kind == TSchemeVarDataType::vdtLink) {
                            row.kind = kCallParamPoint;
                            row.linkId = parameter.LinkId();
                            row.pointId = var->PointId();
                        } else if (var->binding.kind == TSchemeVarDataType::vdtConst) {
                            row.kind = kCallParamConst;
                            row.linkId = parameter.LinkId();
                            row.valueType = static_cast<std::uint16_t>(var->ValueType());
                            row.SetValue(var->Value());
                        }
                    }
                    break;
                default: break;
            }
            row.ignored = parameter.Ignored() ? 1 : 0;
        }
        AppendRow(block, row);
    }
    return block;
}

VELMORA_DESCRIBE(TSchemeExchangeInfo) {}

void TSchemeExchangeInfo::DefineProperties(TFiler& filer) {
    Inherited::DefineProperties(filer);
    const TypeInfo& type = DescribeType(TypeTag<TSchemeExchangeObjectType>{});
    const auto read = [&](const TValueNode& list) {
        objectTypes.clear();
        try {
            for (const TValueNode& name : list.AsList()) {
                const auto found = LookupIdent(name.AsString(), type.names);
                objectTypes.push_back(found ? *found : -1);
            }
        } catch (const Exception&) {
        }
    };
    const auto write = [&] {
        TValueNode list = TValueNode::List({});
        for (const int value : objectTypes) list.elements.push_back(TValueNode::String(OrdinalToText(type, value)));
        return list;
    };
    filer.DefineProperty("ObjectTypes", read, write, !objectTypes.empty());
}

std::string SourceKindToText(TSchemeDataSourceKind kind, bool withEdit) {
    if (!withEdit && kind == TSchemeDataSourceKind::skEdit) return std::string{kUnknownCaption};
    return MapCaption(kSourceKinds, static_cast<int>(kind));
}

std::string DestKindToText(TSchemeDataDestKind kind) {
    if (static_cast<int>(kind) > static_cast<int>(TSchemeDataSourceKind::skVar)) return std::string{kUnknownCaption};
    return MapCaption(kSourceKinds, static_cast<int>(kind));
}

std::string VarDataTypeToText(TSchemeVarDataType type) {
    return MapCaption(kVarDataTypes, static_cast<int>(type));
}

std::string SetStatusTypeToText(TSetStatusType type) {
    return MapCaption(kSetStatusTypes, static_cast<int>(type));
}

std::string SetValueTypeToText(TSetValueType type) {
    return MapCaption(kSetValueTypes, static_cast<int>(type));
}

std::string StatusCompareTypeToText(TStatusCompareType type, bool shortForm) {
    return shortForm ? Caption(kStatusCompareShort, static_cast<int>(type))
                     : Caption(kStatusCompare, static_cast<int>(type));
}

std::string ValueCompareTypeToText(TValueCompareType type, bool shortForm) {
    return shortForm ? Caption(kValueCompareShort, static_cast<int>(type))
                     : Caption(kValueCompare, static_cast<int>(type));
}

std::string CompareTypeToText(TCompareType type, bool shortForm) {
    const int value = static_cast<int>(type);
    if (value >= static_cast<int>(TCompareType::ctStatus)) {
        return Caption(kStatusCompareTail, value - static_cast<int>(TCompareType::ctStatus));
    }
    return ValueCompareTypeToText(static_cast<TValueCompareType>(value), shortForm);
}

std::optional<TSchemeDataSourceKind> IdentToSourceKind(std::string_view caption) {
    for (const TIdentMapEntry& entry : kSourceKinds) {
        if (SameCaption(entry.name, caption)) return static_cast<TSchemeDataSourceKind>(entry.value);
    }
    return std::nullopt;
}

TSchemeVarDataType IdentToVarDataType(std::string_view caption) {
    for (const TIdentMapEntry& entry : kVarDataTypes) {
        if (!SameCaption(entry.name, caption)) continue;
        return entry.value == 0 ? TSchemeVarDataType::vdtLink : static_cast<TSchemeVarDataType>(entry.value);
    }
    return TSchemeVarDataType::vdtLink;
}

void GetVarDataTypeNames(TStringList& names) {
    for (const TSchemeVarDataType type : {TSchemeVarDataType::vdtLink, TSchemeVarDataType::vdtConst}) {
        names.Add(VarDataTypeToText(type), AsObject(static_cast<int>(type)));
    }
}

void GetStatusCompareTypeNames(TStringList& names) {
    names.Clear();
    for (int type = 0; type < static_cast<int>(std::size(kStatusCompare)); ++type) {
        names.Add(kStatusCompare[type], AsObject(type));
    }
}

void GetValueCompareTypeNames(TStringList& names) {
    names.Clear();
    for (int type = 0; type < static_cast<int>(std::size(kValueCompare)); ++type) {
        names.Add(kValueCompare[type], AsObject(type));
    }
}

}  // namespace velmora
