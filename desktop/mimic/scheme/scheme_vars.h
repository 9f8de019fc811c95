// Input and local variables of a scheme, the call parameters with which a show-scheme action binds the input
// variables of the scheme it opens, and the vocabularies that actions and conditions share.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/designer/model/change_component.h"
#include "desktop/mimic/values/basic_value.h"
#include "platform/base/ident_map.h"
#include "platform/components/collection.h"
#include "platform/components/type_info.h"

namespace velmora {

class TCustomScheme;

VELMORA_ENUM(TSchemeVarDataType, vdtEmpty, vdtLink, vdtConst);
VELMORA_ENUM(TSchemeDataSourceKind, skEmpty, skPoint, skVar, skConst, skEdit);
using TSchemeDataDestKind = TSchemeDataSourceKind;  // skEmpty .. skVar
using TCallParamKind = TSchemeDataSourceKind;       // skPoint .. skConst
VELMORA_ENUM(TSetValueType, vtPulse, vtLevel);
VELMORA_ENUM(TSetStatusType, stSet, stClear);
VELMORA_ENUM(TConfirmIcon, ciQuestion, ciInfo, ciWarning, ciError);
VELMORA_ENUM(TCompareType, ctAny, ctEQ, ctNE, ctLT, ctLE, ctGT, ctGE, ctIn, ctStatus, ctNotStatus, ctMask);
using TAniCompareValueType = TCompareType;  // ctAny .. ctIn
VELMORA_ENUM(TAniCompareStatusType, cstAny, cstAnySelected, cstAnyNonSelected, cstAllSelected, cstAllNonSelected);
VELMORA_ENUM(TValueCompareType, vctAny, vctEqual, vctNotEqual, vctLessThan, vctLessOrEqual, vctGreaterThan,
             vctGreaterOrEqual, vctInterval);
VELMORA_ENUM(TStatusCompareType, sctAny, sctAnySelected, sctAnyNonSelected, sctAllSelected, sctAllNonSelected);
VELMORA_ENUM(TSchemeExchangeObjectType, seoUnknown, seoInfo, seoVar, seoAction, seoScheme);

using TSchemeDataKinds = EnumSet<TSchemeDataSourceKind>;

class TSchemeVar : public TChangeComponent {
    VELMORA_CLASS(TSchemeVar, TChangeComponent)

    const std::string& Descript() const { return descript_; }
    void SetDescript(std::string_view descript) { Change(descript_, std::string{descript}); }
    std::int32_t PointId() const { return pointId_; }
    void SetPointId(std::int32_t id);
    TSchemeVarDataType VarDataType() const { return varDataType_; }
    void SetVarDataType(TSchemeVarDataType type) { Change(varDataType_, type); }
    std::int32_t VarId() const { return varId_; }
    void SetVarId(std::int32_t id) { Change(varId_, id); }
    const std::string& VarName() const { return Name(); }
    // Renames the component: an invalid or duplicate name throws and changes nothing.
    void SetVarName(std::string_view name);
    TBasicType ValueType() const { return valueType_; }
    void SetValueType(TBasicType type);
    const TBasicValue& Value() const { return value_; }
    void SetValue(const TBasicValue& value);
    // What the user sees and types.
    std::string GetValueStr() const;
    void SetValueStr(std::string_view text);

    void Assign(const TPersistent& source) override;

    // Written by the operator station when it binds the scheme.
    struct Binding {
        std::int32_t pointNumber = 0;
        std::uint16_t word = 0;
        TSchemeVarDataType kind = TSchemeVarDataType::vdtEmpty;
    };
    Binding binding;

    TComponent* GetParentComponent() const override { return Owner(); }

private:
    std::uint16_t StoredValueType() const { return static_cast<std::uint16_t>(valueType_); }
    void SetStoredValueType(std::uint16_t type);
    std::string StoredValue() const;
    void SetStoredValue(std::string_view text);

    std::string descript_;
    std::int32_t pointId_ = 0;
    TSchemeVarDataType varDataType_ = TSchemeVarDataType::vdtLink;
    std::int32_t varId_ = 0;
    TBasicType valueType_ = TBasicType::Lreal;
    TBasicValue value_;
};

class TSchemeVarList : public TChangeComponent {
    VELMORA_CLASS(TSchemeVarList, TChangeComponent)

    // The scheme binds it to its NextVarId; without one new variables get id 0.
    std::function<std::int32_t()> NextVarId;

    int Count() const { return static_cast<int>(vars_.size()); }
    TSchemeVar& GetVar(int index) const;
    const std::vector<TSchemeVar*>& Vars() const { return vars_; }
    int AddVar(std::string_view name);
    TSchemeVar& NewVar();
    void Delete(int index);
    void Remove(TSchemeVar& var);
    void Clear();
    void Move(int from, int to);
    int IndexOfName(std::string_view name) const;
    int IndexOf(const TSchemeVar* var) const;
    int IndexOfVarId(std::int32_t id) const;
    bool Exists(std::string_view name) const { return IndexOfName(name) >= 0; }
    void GetNames(TStringList& names, bool sorted) const;
    void Assign(const TPersistent& source) override;
    void Changed() override;

    void GetChildren(TComponentList& children, const TComponent* root) override;
    TComponent* GetChildOwner() override { return this; }
    void SetChildOrder(TComponent& child, int order) override;

protected:
    void Notification(TComponent& component, TOperation operation) override;

private:
    std::string GeneratedName();
    void CheckVarIndex(int index) const;

    std::vector<TSchemeVar*> vars_;
};

class TSchemeInVarList : public TSchemeVarList {
    VELMORA_CLASS(TSchemeInVarList, TSchemeVarList)
};

class TSchemeLocalVarList : public TSchemeVarList {
    VELMORA_CLASS(TSchemeLocalVarList, TSchemeVarList)
};

// One row of the call-parameter block that travels with a show-scheme request, 21 bytes as stored.
struct [[gnu::packed]] TSchemeCallParamRec {
    std::int32_t linkId = 0;  // VarId of the called scheme's input variable
    std::uint8_t kind = 0;    // 0 nothing, 1 point link, 3 constant
    std::int32_t pointId = 0;
    std::uint8_t ignored = 0;
    std::uint8_t reserved = 0;
    std::uint16_t valueType = 0;
    std::array<std::uint8_t, 8> value{};

    TBasicValue Value() const { return {value}; }
    void SetValue(const TBasicValue& basic) { value = basic.bytes; }
};
static_assert(sizeof(TSchemeCallParamRec) == 21);

inline constexpr std::uint8_t kCallParamPoint = 1;
inline constexpr std::uint8_t kCallParamConst = 3;

class TShowSchemeParameter : public TCollectionItem {
    VELMORA_CLASS(TShowSchemeParameter, TCollectionItem)

    bool Ignored() const { return ignored_; }
    void SetIgnored(bool ignored) { Change(ignored_, ignored); }
    TCallParamKind Kind() const { return kind_; }
    void SetKind(TCallParamKind kind);
    std::int32_t LinkId() const { return linkId_; }
    const std::string& LinkName() const { return linkName_; }
    TSchemeVarDataType LinkType() const { return linkType_; }
    void SetLink(std::int32_t id, std::string_view name, TSchemeVarDataType type);
    void ClearLink();
    const std::string& ParamName() const { return paramName_; }
    void SetParamName(std::string_view name) { Change(paramName_, std::string{name}); }
    std::int32_t PointId() const { return pointId_; }
    void SetPointId(std::int32_t id) { Change(pointId_, id); }
    std::int32_t VarId() const { return varId_; }
    void SetVarId(std::int32_t id) { Change(varId_, id); }
    TBasicType ValueType() const { return valueType_; }
    void SetValueType(TBasicType type);
    const TBasicValue& Value() const { return value_; }
    void SetValue(TBasicType type, const TBasicValue& value);
    std::string GetValueStr() const;
    void SetValueStr(std::string_view text);

    void Assign(const TPersistent& source) override;

private:
    friend struct ShowSchemeParameterAccess;
    template <class Field, class Value>
    void Change(Field& field, Value&& value) {
        if (field == value) return;
        field = std::forward<Value>(value);
        Changed();
    }

    bool ignored_ = false;
    TCallParamKind kind_ = TCallParamKind::skPoint;
    std::int32_t linkId_ = 0;
    std::string linkName_;
    TSchemeVarDataType linkType_ = TSchemeVarDataType::vdtEmpty;
    std::string paramName_;
    std::int32_t pointId_ = 0;
    TBasicType valueType_ = TBasicType::Lreal;
    TBasicValue value_;
    std::int32_t varId_ = 0;
};

class TShowSchemeParameters : public TCollectionOf<TShowSchemeParameter> {
    VELMORA_CLASS(TShowSchemeParameters, TCollection)

    explicit TShowSchemeParameters(TPersistent* owner = nullptr) : TCollectionOf{owner} {}

    TShowSchemeParameter& GetItem(int index) const;
    int IndexOfParamName(std::string_view name) const;
    int IndexOfLinkName(std::string_view name) const;
    int CountLinkId(std::int32_t id) const;
    void Move(int from, int to);
    void ClearLinks();
    // Empty outside run mode or without a scheme above the owner.
    std::string BuildCallBlock() const;

    // The caption settings of older texts, kept for the owner to take over.
    bool legacyCaptionRead = false;
    bool legacyCustomCaption = false;
    std::string legacyCaption;

protected:
    void Update(TCollectionItem* item) override;

private:
    void CheckItemIndex(int index) const;
};

// What kinds of objects a copied block holds.
class TSchemeExchangeInfo : public TComponent {
    VELMORA_CLASS(TSchemeExchangeInfo, TComponent)

    std::vector<int> objectTypes{static_cast<int>(TSchemeExchangeObjectType::seoInfo)};

    void DefineProperties(TFiler& filer) override;
};

// Captions of the enumerations; "(неизвестно)" or "" for a value without one.
std::string SourceKindToText(TSchemeDataSourceKind kind, bool withEdit = true);
std::string DestKindToText(TSchemeDataDestKind kind);
std::string VarDataTypeToText(TSchemeVarDataType type);
std::string SetStatusTypeToText(TSetStatusType type);
std::string SetValueTypeToText(TSetValueType type);
std::string StatusCompareTypeToText(TStatusCompareType type, bool shortForm = false);
std::string ValueCompareTypeToText(TValueCompareType type, bool shortForm = false);
std::string CompareTypeToText(TCompareType type, bool shortForm = false);
std::optional<TSchemeDataSourceKind> IdentToSourceKind(std::string_view caption);
TSchemeVarDataType IdentToVarDataType(std::string_view caption);
void GetVarDataTypeNames(TStringList& names);
void GetStatusCompareTypeNames(TStringList& names);
void GetValueCompareTypeNames(TStringList& names);

}  // namespace velmora
