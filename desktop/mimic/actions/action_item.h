// An action item is one step of what an element does when an event fires, or, in the scheme's global list, a
// scheme-wide template of such a step. This is their common data: the type, the source and destination, and the
// notices that keep the names of variables and the ids of points in step.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "desktop/designer/model/change_component.h"
#include "desktop/mimic/scheme/interfaces.h"
#include "desktop/mimic/scheme/scheme_vars.h"
#include "platform/base/enum_set.h"
#include "platform/controls/stock/edit.h"

namespace velmora {

class TCustomScheme;

enum class TActionType : std::uint8_t {
    atNone = 0,
    atSendValue = 1,
    atSendPosition = 2,
    atSendCheckValue = 3,
    atSendUncheckValue = 4,
    atSendStatus = 5,
    atGotoScheme = 6,
    atShowSchemePopup = 7,
    atShowSchemeModal = 8,
    atCloseScheme = 9,
    atPassword = 10,
    atUserLogon = 11,
    atUserLogoff = 12,
    atConfirmation = 13,
    atGetEnabled = 14,
    atGetDown = 15,
    atGetChecked = 16,
    atGetAnimationValue = 17,
    atGetViewValue = 18,
    atGetPosition = 19,
    atGetMin = 20,
    atGetMax = 21,
    atShowPopup = 22,
    atPrintScheme = 23,
    atExit = 24,
    atRunProgram = 25,
    atOpenFile = 26,
    atPlayConditions = 27,
    atExecConditions = 28,
};
using TActionTypes = EnumSet<TActionType>;

// "" for atNone, "(неизвестно)" for a value without a caption.
std::string ActionTypeToText(TActionType type);

inline constexpr std::int32_t kFieldValue = 44;
inline constexpr std::int32_t kFieldStatus = 43;

class TVelCustomActionItem : public TChangeComponent, public ISchemeObjectNotify, public IUsedSchemeVars {
    VELMORA_CLASS(TVelCustomActionItem, TChangeComponent)

    TActionType ActionType() const { return actionType_; }

    const std::string& ActionDescript() const { return actionDescript_; }
    void SetActionDescript(std::string_view text) { Change(actionDescript_, std::string{text}); }
    TSchemeDataSourceKind SrcKind() const { return srcKind_; }
    void SetSrcKind(TSchemeDataSourceKind kind);
    std::int32_t SrcPointId() const { return srcPointId_; }
    void SetSrcPointId(std::int32_t id) { Change(srcPointId_, id); }
    std::int32_t SrcPointField() const { return srcPointField_; }
    void SetSrcPointField(std::int32_t field) { Change(srcPointField_, field); }
    const std::string& SrcVarName() const { return srcVarName_; }
    void SetSrcVarName(std::string_view name) { Change(srcVarName_, std::string{name}); }
    TBasicType SrcValueTypeNo() const { return srcValueTypeNo_; }
    void SetSrcValueTypeNo(TBasicType type);
    const TBasicValue& SrcValue() const { return srcValue_; }
    void SetSrcValue(const TBasicValue& value) { Change(srcValue_, value); }
    // What the user sees and types; a text that does not parse throws and changes nothing.
    std::string GetSrcValueText() const;
    void SetSrcValueText(std::string_view text);
    TCustomEdit* SrcEdit() const { return srcEdit_; }
    void SetSrcEdit(TCustomEdit* edit);
    TSchemeDataDestKind DstKind() const { return dstKind_; }
    void SetDstKind(TSchemeDataDestKind kind);
    std::int32_t DstPointId() const { return dstPointId_; }
    void SetDstPointId(std::int32_t id) { Change(dstPointId_, id); }
    std::int32_t DstPointField() const { return dstPointField_; }
    const std::string& DstVarName() const { return dstVarName_; }
    void SetDstVarName(std::string_view name) { Change(dstVarName_, std::string{name}); }
    bool StopOnError() const { return stopOnError_; }
    void SetStopOnError(bool stop) { Change(stopOnError_, stop); }

    virtual void ResetProperties();
    void RestoreDefaults();
    virtual TSchemeDataKinds GetSrcKinds() const { return {}; }
    virtual TSchemeDataKinds GetDstKinds() const { return {}; }
    void AddUsedVarNames(TStringList& /*names*/) override {}

    void VarDeleted(std::string_view name) override { VarRenamed(name, {}); }
    void VarsDeleted(const TStringList& names) override;
    void VarRenamed(std::string_view oldName, std::string_view newName) override;
    void RemapPointIds(const TStringList& map) override;

    void Assign(const TPersistent& source) override;
    // The scheme's unit name and the names of the owners down to this item, joined by dots.
    std::string GetFullName() const;

    // Filled by Prepare, cleared at its start.
    struct Resolution {
        std::int32_t srcPointIndex = 0;
        TBasicType srcType = TBasicType::None;
        Ref<TSchemeVar> srcVar;
        std::int32_t dstPointIndex = 0;
        TBasicType dstType = TBasicType::None;
        Ref<TSchemeVar> dstVar;
    };
    Resolution resolved;

protected:
    void Init() override;
    void Notification(TComponent& component, TOperation operation) override;
    void SetActionType(TActionType type) { actionType_ = type; }
    void SetDstPointField(std::int32_t field) { dstPointField_ = field; }
    void AddSourceAndDestNames(TStringList& names) const;

    // The stored form of SrcValue, which any decimal separator reads back.
    std::string StoredSrcValue() const;
    void SetStoredSrcValue(std::string_view text);
    std::uint16_t StoredSrcValueType() const { return static_cast<std::uint16_t>(srcValueTypeNo_); }
    void SetStoredSrcValueType(std::uint16_t type) { SetSrcValueTypeNo(static_cast<TBasicType>(type)); }

    friend struct ActionItemProperties;

private:
    std::string actionDescript_;
    TSchemeDataSourceKind srcKind_ = TSchemeDataSourceKind::skPoint;
    std::int32_t srcPointId_ = 0;
    std::int32_t srcPointField_ = kFieldValue;
    std::string srcVarName_;
    TBasicValue srcValue_;
    TBasicType srcValueTypeNo_ = TBasicType::Lreal;
    Ref<TCustomEdit> srcEdit_;
    TSchemeDataDestKind dstKind_ = TSchemeDataSourceKind::skPoint;
    std::int32_t dstPointId_ = 0;
    std::int32_t dstPointField_ = kFieldValue;
    std::string dstVarName_;
    bool stopOnError_ = false;
    TActionType actionType_ = TActionType::atNone;
};

TActionType GetActionItemType(const TObject* object);
// The description that element hints and lists show; with the caption flag "%s: %s" of the type's caption.
std::string GetActionItemText(const TObject* object, bool withCaption);
void AddConditionHint(TStringList& lines, const TObject* object, bool withCaption);

// The mode of a send item, for its description.
class ISendSettings {
public:
    virtual ~ISendSettings() = default;
    virtual TSetValueType GetSetValueType() const { return TSetValueType::vtPulse; }
    virtual TSetStatusType GetSetStatusType() const { return TSetStatusType::stSet; }
};

// A condition item describes itself through this, so that the hint texts of actions and conditions stay one.
class IConditionDescription {
public:
    virtual ~IConditionDescription() = default;
    virtual TActionType ConditionType() const = 0;
    virtual std::string ConditionText() const = 0;
};

// The pieces of the descriptions, for the condition items.
std::string DescribePointSource(const TCustomScheme* scheme, std::int32_t pointId, std::int32_t field, bool withField);
std::string DescribeVarSource(TCustomScheme* scheme, std::string_view name, std::int32_t field, bool withField);
std::string DescribeConstant(TBasicType type, const TBasicValue& value, bool asStatus);

}  // namespace velmora
