// A condition decides one state of an element from live data: enabled, down, checked, its position and the limits of
// its range. It reads a point field or a scheme variable (a range limit may also be a constant), may mask it to an
// integer, compares it with one or two constants and, for a point, tests the point's status bits. An element owns
// its conditions as published sub-objects; at run time it prepares them once and evaluates them on every refresh.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "desktop/mimic/actions/action_links.h"
#include "desktop/mimic/actions/global_actions.h"
#include "desktop/mimic/scheme/interfaces.h"

namespace velmora {

class TCustomScheme;
class TGetStateActionLink;
class TGlobalCustomGetStateActionItem;

class TVelCustomGetStateExecItem : public TChangePersistent, public IConditionDescription {
    VELMORA_CLASS(TVelCustomGetStateExecItem, TChangePersistent)

    TVelCustomGetStateExecItem();
    ~TVelCustomGetStateExecItem() override;

    TComponent* Owner() const { return owner_; }
    virtual void SetOwner(TComponent* owner) {
        owner_ = owner;
        preparedScheme_ = nullptr;
    }

    TActionType ConditionType() const override { return kind_; }
    std::string ConditionText() const override;
    const std::string& Caption() const { return caption_; }

    bool DisableOwnerOnConfigError() const { return disableOwnerOnConfigError_; }
    void SetDisableOwnerOnConfigError(bool disable) { Change(disableOwnerOnConfigError_, disable); }
    TSchemeDataSourceKind SrcKind() const { return srcKind_; }
    void SetSrcKind(TSchemeDataSourceKind kind) { Change(srcKind_, kind); }
    std::int32_t SrcPointId() const { return srcPointId_; }
    void SetSrcPointId(std::int32_t id) { Change(srcPointId_, id); }
    std::int32_t SrcPointField() const { return srcPointField_; }
    void SetSrcPointField(std::int32_t field) { Change(srcPointField_, field); }
    const std::string& SrcVarName() const { return srcVarName_; }
    void SetSrcVarName(std::string_view name) { Change(srcVarName_, std::string{name}); }
    std::uint32_t IntMask() const { return intMask_; }
    void SetIntMask(std::uint32_t mask) { Change(intMask_, mask); }
    bool UseIntMask() const { return useIntMask_; }
    virtual void SetUseIntMask(bool use);
    TValueCompareType ValueCompareType() const { return valueCompareType_; }
    void SetValueCompareType(TValueCompareType type) { Change(valueCompareType_, type); }
    TStatusCompareType StatusCompareType() const { return statusCompareType_; }
    void SetStatusCompareType(TStatusCompareType type) { Change(statusCompareType_, type); }
    std::uint32_t Statuses() const { return statuses_; }
    void SetStatuses(std::uint32_t statuses) { Change(statuses_, statuses); }
    TBasicType ValueTypeNo() const { return valueTypeNo_; }
    virtual void SetValueTypeNo(TBasicType type);
    const TBasicValue& Value1() const { return value1_; }
    const TBasicValue& Value2() const { return value2_; }
    void SetValue1(const TBasicValue& value) { Change(value1_, value); }
    void SetValue2(const TBasicValue& value) { Change(value2_, value); }
    // What the user sees and types; a text that does not parse is ignored.
    std::string Value1Text() const { return BasicValueToStr(valueTypeNo_, value1_); }
    std::string Value2Text() const { return BasicValueToStr(valueTypeNo_, value2_); }
    void SetValue1Text(std::string_view text) { SetValueText(value1_, text, false); }
    void SetValue2Text(std::string_view text) { SetValueText(value2_, text, false); }

    bool ConfigError() const { return configError_; }
    TGetStateActionLink& Link() const { return *link_; }

    void Assign(const TPersistent& source) override;
    void Changed() override;
    void Reset();
    void DefineProperties(TFiler& filer) override;

    virtual bool Prepare();
    bool Evaluate();
    virtual void Refresh() {}
    std::optional<std::uint32_t> GetSourceStatus();
    virtual std::optional<TTypedValue> ReadSourceValue();
    std::optional<TTypedValue> GetSourceValue();
    bool HasPointStatus() const;
    // The number of the point that the source is: its point, or the point its variable is bound to; 0 for none.
    std::int32_t SourcePointNumber() const;
    std::string GetFullName() const;

    void VarDeleted(std::string_view name);
    void VarsDeleted(const TStringList& names);
    void VarRenamed(std::string_view oldName, std::string_view newName);
    void RemapPointIds(const TStringList& map);

    // The bound source, between two preparations.
    std::int32_t sourcePointIndex = 0;
    TBasicType sourceType = TBasicType::None;
    Ref<TSchemeVar> sourceVar;

protected:
    template <class T>
    friend struct ConditionProperties;

    void InitAs(TActionType kind);
    virtual void ResetDefaults();
    virtual bool BindSource(TCustomScheme& scheme);
    void ApplyIntMask(TTypedValue& value) const;
    bool CompareValue(const TTypedValue& value, std::uint32_t status) const;
    TCustomScheme* Scheme() const;
    void LogError(std::string_view format, const std::string& message) const;

    // Stored forms, and the values that keep them out of the text.
    std::string StoredValue1() const { return BasicValueToStoredText(valueTypeNo_, value1_); }
    std::string StoredValue2() const { return BasicValueToStoredText(valueTypeNo_, value2_); }
    void SetStoredValue1(std::string_view text) { SetValueText(value1_, text, true); }
    void SetStoredValue2(std::string_view text) { SetValueText(value2_, text, true); }
    std::string DefaultValue1Text() const;
    std::string DefaultValue2Text() const;
    std::uint16_t StoredValueTypeNo() const { return static_cast<std::uint16_t>(valueTypeNo_); }
    void SetStoredValueTypeNo(std::uint16_t type) { SetValueTypeNo(static_cast<TBasicType>(type)); }
    std::uint16_t DefaultValueTypeNo() const { return static_cast<std::uint16_t>(defaultValueTypeNo_); }
    void SetValueText(TBasicValue& value, std::string_view text, bool stored);

    template <class Field, class Value>
    void Change(Field& field, Value&& value) {
        if (field == value) return;
        field = std::forward<Value>(value);
        SetChanged(true);
    }

    TBasicValue value1_;
    TBasicValue value2_;
    TBasicValue defaultValue1_;
    TBasicValue defaultValue2_;
    TBasicType defaultValueTypeNo_ = TBasicType::Lreal;
    TBasicType valueTypeNo_ = TBasicType::Lreal;
    TValueCompareType valueCompareType_ = TValueCompareType::vctAny;
    TStatusCompareType statusCompareType_ = TStatusCompareType::sctAny;
    std::uint32_t statuses_ = 0;
    TSchemeDataSourceKind srcKind_ = TSchemeDataSourceKind::skPoint;
    std::int32_t srcPointId_ = 0;
    std::int32_t srcPointField_ = kFieldValue;
    std::string srcVarName_;
    std::uint32_t intMask_ = 0xFFFFFFFF;
    bool useIntMask_ = false;
    bool configError_ = false;
    bool disableOwnerOnConfigError_ = false;
    bool firstApply_ = true;
    TActionType kind_ = TActionType::atNone;
    Ref<TComponent> owner_;
    Ref<TCustomScheme> preparedScheme_;
    std::unique_ptr<TGetStateActionLink> link_;
    std::string caption_;
};

class TGetEnabledExecItem : public TVelCustomGetStateExecItem {
    VELMORA_CLASS(TGetEnabledExecItem, TVelCustomGetStateExecItem)

    TGetEnabledExecItem() { InitAs(TActionType::atGetEnabled); }
    bool IsEnabled();
    // Sets the owner's Enabled when the owner is a control.
    void Refresh() override;
};

class TGetDownExecItem : public TVelCustomGetStateExecItem {
    VELMORA_CLASS(TGetDownExecItem, TVelCustomGetStateExecItem)

    TGetDownExecItem() { InitAs(TActionType::atGetDown); }
    bool IsDown() { return Evaluate(); }
};

class TGetCheckedExecItem : public TVelCustomGetStateExecItem {
    VELMORA_CLASS(TGetCheckedExecItem, TVelCustomGetStateExecItem)

    TGetCheckedExecItem() { InitAs(TActionType::atGetChecked); }
    bool IsChecked() { return Evaluate(); }
};

// Passes the source value to the owner, through OnApplyValue or the owner's IElementValue.
using TApplyValueEvent = std::function<void(TVelCustomGetStateExecItem& condition, TComponent& owner)>;

class TGetPositionExecItem : public TVelCustomGetStateExecItem {
    VELMORA_CLASS(TGetPositionExecItem, TVelCustomGetStateExecItem)

    TGetPositionExecItem() { InitAs(TActionType::atGetPosition); }
    TApplyValueEvent OnApplyValue;
    void ApplyToOwner();
    void Refresh() override;
};

class TGetMinMaxExecItem : public TVelCustomGetStateExecItem {
    VELMORA_CLASS(TGetMinMaxExecItem, TVelCustomGetStateExecItem)

    TApplyValueEvent OnApplyValue;
    const TBasicValue& Value() const { return value1_; }
    void ApplyToOwner();
    void Refresh() override;
    bool Prepare() override;
    std::optional<TTypedValue> ReadSourceValue() override;
    virtual std::optional<TElementValueKind> GetValueKind() const { return std::nullopt; }
    virtual std::string_view GetErrorFormat() const { return {}; }

protected:
    void ResetDefaults() override;
    bool BindSource(TCustomScheme& scheme) override;
};

class TGetMinExecItem : public TGetMinMaxExecItem {
    VELMORA_CLASS(TGetMinExecItem, TGetMinMaxExecItem)

    static constexpr std::int32_t kEuMinField = 9;
    TGetMinExecItem();
    std::optional<TElementValueKind> GetValueKind() const override { return TElementValueKind::Minimum; }
    std::string_view GetErrorFormat() const override;

protected:
    void ResetDefaults() override;
};

class TGetMaxExecItem : public TGetMinMaxExecItem {
    VELMORA_CLASS(TGetMaxExecItem, TGetMinMaxExecItem)

    static constexpr std::int32_t kEuMaxField = 10;
    static constexpr double kDefaultMaximum = 100.0;
    TGetMaxExecItem();
    std::optional<TElementValueKind> GetValueKind() const override { return TElementValueKind::Maximum; }
    std::string_view GetErrorFormat() const override;

protected:
    void ResetDefaults() override;
};

// The text of a live value: in the format, else in the point's display format, else as plain text; integers in
// hexadecimal when asked. A DATE_AND_TIME is shown in local time, and a value that the format refuses as "?".
std::string FormatLiveValue(TBasicType type, TBasicValue value, std::string_view format, bool showHex);

// The lines that describe a condition's bound source in an element's run-time hint.
void AddConditionSourceHint(TCustomScheme* scheme, TVelCustomGetStateExecItem& condition, TStringList& lines);

// Scheme-wide condition items.
class TGlobalCustomGetStateActionItem : public TVelGlobalActionItem, public IConditionDescription {
    VELMORA_CLASS(TGlobalCustomGetStateActionItem, TVelGlobalActionItem)

    TActionType ConditionType() const override { return ActionType(); }
    std::string ConditionText() const override;

    const TBasicValue& Value1() const { return value1_; }
    const TBasicValue& Value2() const { return value2_; }
    void SetValue1(const TBasicValue& value) { Change(value1_, value); }
    void SetValue2(const TBasicValue& value) { Change(value2_, value); }
    TBasicType ValueType() const { return valueType_; }
    void SetValueType(TBasicType type);
    TValueCompareType ValueCompareType() const { return valueCompareType_; }
    void SetValueCompareType(TValueCompareType type) { Change(valueCompareType_, type); }
    TStatusCompareType StatusCompareType() const { return statusCompareType_; }
    void SetStatusCompareType(TStatusCompareType type) { Change(statusCompareType_, type); }
    std::uint32_t Statuses() const { return statuses_; }
    void SetStatuses(std::uint32_t statuses) { Change(statuses_, statuses); }
    std::uint32_t IntMask() const { return intMask_; }
    void SetIntMask(std::uint32_t mask) { Change(intMask_, mask); }
    bool UseIntMask() const { return useIntMask_; }
    void SetUseIntMask(bool use) { Change(useIntMask_, use); }

    void ResetProperties() override;
    TSchemeDataKinds GetSrcKinds() const override;
    void AddUsedVarNames(TStringList& names) override;
    void Assign(const TPersistent& source) override;
    void DefineProperties(TFiler& filer) override;

protected:
    template <class T>
    friend struct ConditionProperties;
    void InitAs(TActionType type);
    std::string StoredValue1() const { return BasicValueToStoredText(valueType_, value1_); }
    std::string StoredValue2() const { return BasicValueToStoredText(valueType_, value2_); }
    void SetStoredValue1(std::string_view text);
    void SetStoredValue2(std::string_view text);
    std::uint16_t StoredValueType() const { return static_cast<std::uint16_t>(valueType_); }
    void SetStoredValueType(std::uint16_t type) { SetValueType(static_cast<TBasicType>(type)); }

private:
    TBasicValue value1_;
    TBasicValue value2_;
    TBasicType valueType_ = TBasicType::Lreal;
    TValueCompareType valueCompareType_ = TValueCompareType::vctAny;
    TStatusCompareType statusCompareType_ = TStatusCompareType::sctAny;
    std::uint32_t statuses_ = 0;
    std::uint32_t intMask_ = 0xFFFFFFFF;
    bool useIntMask_ = false;
};

#define VELMORA_GLOBAL_CONDITION(Name)                       \
    class Name : public TGlobalCustomGetStateActionItem {    \
        VELMORA_CLASS(Name, TGlobalCustomGetStateActionItem) \
                                                             \
    protected:                                               \
        void Init() override;                                \
    }
VELMORA_GLOBAL_CONDITION(TGlobalGetEnabledActionItem);
VELMORA_GLOBAL_CONDITION(TGlobalGetDownActionItem);
VELMORA_GLOBAL_CONDITION(TGlobalGetCheckedActionItem);
VELMORA_GLOBAL_CONDITION(TGlobalGetPositionActionItem);
VELMORA_GLOBAL_CONDITION(TGlobalGetMaxActionItem);
#undef VELMORA_GLOBAL_CONDITION

// A condition's link to a global condition item.
class TGetStateActionLink : public TGlobalActionLink {
public:
    static constexpr std::uint32_t kAllLinked = 0x060288F0;

    explicit TGetStateActionLink(TVelCustomGetStateExecItem& condition);

    TVelCustomGetStateExecItem& condition;
    void UpdateLinked() override;
    void ApplyGlobal(bool onlyLinked) override;
    void GlobalChanged() override;

private:
    TGlobalCustomGetStateActionItem* Global() const;
    bool copying_ = false;
};

}  // namespace velmora
