// The items that an event executor runs. Each is prepared once the scheme runs (it checks its settings against the
// project, resolves ids and names, and disables itself with a journal line when something is wrong); Execute then
// hands one runtime request to the host and reports its answer.
#pragma once

#include <memory>

#include "desktop/mimic/actions/action_item.h"
#include "desktop/mimic/actions/action_links.h"

namespace velmora {

class TVelCustomExecItem : public TVelCustomActionItem {
    VELMORA_CLASS(TVelCustomExecItem, TVelCustomActionItem)

    bool Disabled() const { return disabled_; }
    bool DisableOwnerOnConfigError() const { return disableOwnerOnConfigError_; }
    void SetDisableOwnerOnConfigError(bool disable) { Change(disableOwnerOnConfigError_, disable); }
    bool DisableOwnerOnStatControl() const { return disableOwnerOnStatControl_; }
    void SetDisableOwnerOnStatControl(bool disable) { Change(disableOwnerOnStatControl_, disable); }
    TGlobalActionLink* Link() const { return link_.get(); }

    virtual bool Execute() { return false; }
    virtual bool Prepare() { return false; }
    virtual bool StatControlViolated() { return false; }

    void SetChanged(bool value) override;

protected:
    template <class Link>
    void MakeLink() {
        link_ = std::make_unique<Link>(*this);
    }
    void SetDisabled(bool disabled) { disabled_ = disabled; }
    // Disabled, the mode and the owning scheme: what every Execute checks first.
    TCustomScheme* RunningScheme() const;
    // The common start of Prepare: clears the resolution and disables; the scheme when running.
    TCustomScheme* BeginPrepare();
    bool Refuse(TCustomScheme& scheme, std::string_view format);
    // Prepare of an item that needs nothing from the scheme: enabled, and ready at run time.
    bool PrepareEnabled();

private:
    bool disabled_ = true;
    bool disableOwnerOnConfigError_ = false;
    bool disableOwnerOnStatControl_ = false;
    std::unique_ptr<TGlobalActionLink> link_;
};

// The settings of a send-value or send-status item, as the parameter dialogs edit them.
struct TSendActionParamsRec {
    bool sendValue = true;  // false: send status
    TSchemeDataKinds dstKinds;
    TSchemeDataDestKind dstKind = TSchemeDataSourceKind::skPoint;
    std::int32_t dstPointId = 0;
    std::string dstVarName;
    std::int32_t setType = 0;  // TSetValueType or TSetStatusType
    TSchemeDataKinds srcKinds;
    TSchemeDataSourceKind srcKind = TSchemeDataSourceKind::skPoint;
    std::int32_t srcPointId = 0;
    std::int32_t srcPointField = kFieldValue;
    std::string srcVarName;
    TBasicType srcValueTypeNo = TBasicType::Lreal;  // always DINT for a status
    TBasicValue srcValue;                           // a status mask in its first 32 bits
    std::string srcEditName;
    bool disableOwnerOnConfigError = false;
    bool disableOwnerOnStatControl = false;
    bool stopOnError = false;
};

struct TElementValueParamsRec {
    TBasicType valueType = TBasicType::None;
    TBasicValue value;
    bool fromPosition = false;
    TSchemeDataKinds dstKinds;
    TSchemeDataDestKind dstKind = TSchemeDataSourceKind::skPoint;
    std::int32_t dstPointId = 0;
    std::string dstVarName;
    TSetValueType setValueType = TSetValueType::vtLevel;
    bool disableOwnerOnConfigError = false;
    bool stopOnError = false;
};

// Sends a value, read from a point, a variable, a constant or an input field, to a point or a variable.
class TVelSendValueExecItem : public TVelCustomExecItem, public ISendSettings {
    VELMORA_CLASS(TVelSendValueExecItem, TVelCustomExecItem)

    TSetValueType SetValueType() const { return setValueType_; }
    void SetSetValueType(TSetValueType type) { Change(setValueType_, type); }
    TSetValueType GetSetValueType() const override { return setValueType_; }
    TSchemeDataKinds GetSrcKinds() const override;
    TSchemeDataKinds GetDstKinds() const override;
    void ResetProperties() override;
    void AddUsedVarNames(TStringList& names) override { AddSourceAndDestNames(names); }
    void Assign(const TPersistent& source) override;
    bool Prepare() override;
    bool Execute() override;
    TSendActionParamsRec GetParams() const;
    // The input field is looked for under the scheme of `other` when one is given.
    void SetParams(const TSendActionParamsRec& params, const TVelCustomActionItem* other = nullptr);

protected:
    void Init() override;

private:
    TSetValueType setValueType_ = TSetValueType::vtLevel;
};

// Sends the element's own value: its position, or its checked or unchecked value.
class TVelSendElementValueExecItem : public TVelCustomExecItem, public ISendSettings {
    VELMORA_CLASS(TVelSendElementValueExecItem, TVelCustomExecItem)

    TSetValueType SetValueType() const { return setValueType_; }
    void SetSetValueType(TSetValueType type) { Change(setValueType_, type); }
    TSetValueType GetSetValueType() const override { return setValueType_; }
    TElementValueKind ValueKind() const { return valueKind_; }
    TSchemeDataKinds GetSrcKinds() const override;
    TSchemeDataKinds GetDstKinds() const override;
    void ResetProperties() override;
    void AddUsedVarNames(TStringList& names) override;
    void Assign(const TPersistent& source) override;
    bool Prepare() override;
    bool Execute() override;
    virtual TElementValueParamsRec GetParams() const;
    virtual void SetParams(const TElementValueParamsRec& params);

    Ref<TComponent> sourceElement;

protected:
    void InitAs(TActionType type, TElementValueKind kind);

private:
    TSetValueType setValueType_ = TSetValueType::vtLevel;
    TElementValueKind valueKind_ = TElementValueKind::Position;
};

#define VELMORA_ELEMENT_VALUE_ITEM(Name)                  \
    class Name : public TVelSendElementValueExecItem {    \
        VELMORA_CLASS(Name, TVelSendElementValueExecItem) \
                                                          \
    protected:                                            \
        void Init() override;                             \
    }
VELMORA_ELEMENT_VALUE_ITEM(TVelSendElementPositionExecItem);
VELMORA_ELEMENT_VALUE_ITEM(TVelSendElementCheckValueExecItem);
VELMORA_ELEMENT_VALUE_ITEM(TVelSendElementUncheckValueExecItem);
#undef VELMORA_ELEMENT_VALUE_ITEM

// Sets or clears status bits; the constant mask keeps only the bits an operator may change.
class TVelSendStatusExecItem : public TVelCustomExecItem, public ISendSettings {
    VELMORA_CLASS(TVelSendStatusExecItem, TVelCustomExecItem)

    TSetStatusType SetStatusType() const { return setStatusType_; }
    void SetSetStatusType(TSetStatusType type) { Change(setStatusType_, type); }
    TSetStatusType GetSetStatusType() const override { return setStatusType_; }
    std::uint32_t SrcStatus() const { return SrcValue().AsUInt32(); }
    void SetSrcStatus(std::uint32_t mask);
    TSchemeDataKinds GetSrcKinds() const override;
    TSchemeDataKinds GetDstKinds() const override;
    void ResetProperties() override;
    void AddUsedVarNames(TStringList& names) override { AddSourceAndDestNames(names); }
    void Assign(const TPersistent& source) override;
    bool Prepare() override;
    bool Execute() override;
    bool StatControlViolated() override;
    TSendActionParamsRec GetParams() const;
    void SetParams(const TSendActionParamsRec& params);

protected:
    void Init() override;

private:
    std::optional<TTypedValue> GetStatusValue(TCustomScheme& scheme);

    TSetStatusType setStatusType_ = TSetStatusType::stSet;
};

}  // namespace velmora
