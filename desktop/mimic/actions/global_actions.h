// The scheme's list of scheme-wide action items: templates, edited and stored with the scheme, that never run by
// themselves. A local item's link (action_links.h) records which of its properties still follow its global item.
#pragma once

#include <vector>

#include "desktop/mimic/actions/action_item.h"

namespace velmora {

class TGlobalActionLink;

class TVelGlobalActionList : public TChangeComponent {
    VELMORA_CLASS(TVelGlobalActionList, TChangeComponent)

    int Count() const { return static_cast<int>(items_.size()); }
    class TVelGlobalActionItem& GetItem(int index) const;
    const std::vector<TVelGlobalActionItem*>& Items() const { return items_; }
    void Clear();
    void Renumber();
    void Changed() override;

    void GetChildren(TComponentList& children, const TComponent* root) override;
    TComponent* GetChildOwner() override { return this; }

protected:
    void Done() override { Clear(); }
    void Notification(TComponent& component, TOperation operation) override;
    void Loaded() override;

private:
    std::vector<TVelGlobalActionItem*> items_;
};

class TVelGlobalActionItem : public TVelCustomActionItem {
    VELMORA_CLASS(TVelGlobalActionItem, TVelCustomActionItem)

    int index = 0;  // the place in the list, set after loading

    const std::vector<TGlobalActionLink*>& Links() const { return links_; }
    void RegisterLink(TGlobalActionLink& link);
    void UnregisterLink(TGlobalActionLink& link);
    void RemoveLink(int index);
    void SetDefaultDescript() { SetActionDescript(ActionTypeToText(ActionType())); }
    void SetChanged(bool value) override;

protected:
    void Done() override;

private:
    std::vector<TGlobalActionLink*> links_;
};

void EnumGlobalActionNames(const TVelGlobalActionList& list, TActionType type,
                           const std::function<void(const std::string&)>& receive);

class TGlobalSendValueActionItem : public TVelGlobalActionItem, public ISendSettings {
    VELMORA_CLASS(TGlobalSendValueActionItem, TVelGlobalActionItem)

    TSetValueType SetValueType() const { return setValueType_; }
    void SetSetValueType(TSetValueType type) { Change(setValueType_, type); }
    TSetValueType GetSetValueType() const override { return setValueType_; }
    TSchemeDataKinds GetSrcKinds() const override;
    TSchemeDataKinds GetDstKinds() const override;
    void ResetProperties() override;
    void AddUsedVarNames(TStringList& names) override { AddSourceAndDestNames(names); }

protected:
    void Init() override;

private:
    TSetValueType setValueType_ = TSetValueType::vtPulse;
};

class TGlobalSendElementValueActionItem : public TVelGlobalActionItem, public ISendSettings {
    VELMORA_CLASS(TGlobalSendElementValueActionItem, TVelGlobalActionItem)

    TSetValueType SetValueType() const { return setValueType_; }
    void SetSetValueType(TSetValueType type) { Change(setValueType_, type); }
    TSetValueType GetSetValueType() const override { return setValueType_; }
    TSchemeDataKinds GetSrcKinds() const override;
    TSchemeDataKinds GetDstKinds() const override;
    void ResetProperties() override;
    void AddUsedVarNames(TStringList& names) override;

protected:
    void InitAs(TActionType type);

private:
    TSetValueType setValueType_ = TSetValueType::vtLevel;
};

#define VELMORA_GLOBAL_ELEMENT_VALUE(Name)                     \
    class Name : public TGlobalSendElementValueActionItem {    \
        VELMORA_CLASS(Name, TGlobalSendElementValueActionItem) \
                                                               \
    protected:                                                 \
        void Init() override;                                  \
    }
VELMORA_GLOBAL_ELEMENT_VALUE(TVelGlobalSendElementPositionExecItem);
VELMORA_GLOBAL_ELEMENT_VALUE(TVelGlobalSendElementCheckValueExecItem);
VELMORA_GLOBAL_ELEMENT_VALUE(TVelGlobalSendElementUncheckValueExecItem);
#undef VELMORA_GLOBAL_ELEMENT_VALUE

class TGlobalSendStatusActionItem : public TVelGlobalActionItem, public ISendSettings {
    VELMORA_CLASS(TGlobalSendStatusActionItem, TVelGlobalActionItem)

    TSetStatusType SetStatusType() const { return setStatusType_; }
    void SetSetStatusType(TSetStatusType type) { Change(setStatusType_, type); }
    TSetStatusType GetSetStatusType() const override { return setStatusType_; }
    // All 32 bits: a global item keeps the mask unmasked.
    std::uint32_t SrcStatus() const { return SrcValue().AsUInt32(); }
    void SetSrcStatus(std::uint32_t mask) { SetSrcValue(TBasicValue::FromInt32(static_cast<std::int32_t>(mask))); }
    TSchemeDataKinds GetSrcKinds() const override;
    TSchemeDataKinds GetDstKinds() const override;
    void ResetProperties() override;
    void AddUsedVarNames(TStringList& names) override { AddSourceAndDestNames(names); }

protected:
    void Init() override;

private:
    TSetStatusType setStatusType_ = TSetStatusType::stSet;
};

// Global scheme items keep the target scheme id in the first 32 bits of SrcValue.
class TGlobaExecSchemeActionItem : public TVelGlobalActionItem {
    VELMORA_CLASS(TGlobaExecSchemeActionItem, TVelGlobalActionItem)

    std::int32_t SrcSchemeId() const { return SrcValue().AsInt32(); }
    void SetSrcSchemeId(std::int32_t id);
    void ResetProperties() override;

protected:
    void InitAs(TActionType type, bool withCaption);
};

#define VELMORA_GLOBAL_SCHEME(Name)                     \
    class Name : public TGlobaExecSchemeActionItem {    \
        VELMORA_CLASS(Name, TGlobaExecSchemeActionItem) \
                                                        \
    protected:                                          \
        void Init() override;                           \
    }
VELMORA_GLOBAL_SCHEME(TGlobalGotoSchemeActionItem);
VELMORA_GLOBAL_SCHEME(TGlobalShowSchemePopupActionItem);
VELMORA_GLOBAL_SCHEME(TGlobalShowSchemeModalActionItem);
#undef VELMORA_GLOBAL_SCHEME

class TGlobalCloseSchemeActionItem : public TGlobaExecSchemeActionItem {
    VELMORA_CLASS(TGlobalCloseSchemeActionItem, TGlobaExecSchemeActionItem)
    void ResetProperties() override;

protected:
    void Init() override;
};

class TGlobalCustomLogonActionItem : public TVelGlobalActionItem {
    VELMORA_CLASS(TGlobalCustomLogonActionItem, TVelGlobalActionItem)

    const std::string& Prompt() const { return prompt_; }
    void SetPrompt(std::string_view prompt) { Change(prompt_, std::string{prompt}); }
    void ResetProperties() override;

protected:
    void InitAs(TActionType type) { SetActionType(type); }

private:
    std::string prompt_;
};

#define VELMORA_GLOBAL_LOGON(Name)                        \
    class Name : public TGlobalCustomLogonActionItem {    \
        VELMORA_CLASS(Name, TGlobalCustomLogonActionItem) \
                                                          \
    protected:                                            \
        void Init() override;                             \
    }
VELMORA_GLOBAL_LOGON(TGlobalPasswordActionItem);
VELMORA_GLOBAL_LOGON(TGlobalUserLogonActionItem);
VELMORA_GLOBAL_LOGON(TGlobalUserLogoffActionItem);
#undef VELMORA_GLOBAL_LOGON

class TGlobalConfirmationActionItem : public TVelGlobalActionItem {
    VELMORA_CLASS(TGlobalConfirmationActionItem, TVelGlobalActionItem)

    const std::string& ConfirmText() const { return confirmText_; }
    void SetConfirmText(std::string_view text) { Change(confirmText_, std::string{text}); }
    TConfirmIcon ConfirmIcon() const { return confirmIcon_; }
    void SetConfirmIcon(TConfirmIcon icon) { Change(confirmIcon_, icon); }
    void ResetProperties() override;

protected:
    void Init() override;

private:
    std::string confirmText_;
    TConfirmIcon confirmIcon_ = TConfirmIcon::ciWarning;
};

class TGlobalPrintSchemeActionItem : public TVelGlobalActionItem {
    VELMORA_CLASS(TGlobalPrintSchemeActionItem, TVelGlobalActionItem)
    void ResetProperties() override {}

protected:
    void Init() override;
};

class TGlobalExitActionItem : public TVelGlobalActionItem {
    VELMORA_CLASS(TGlobalExitActionItem, TVelGlobalActionItem)

protected:
    void Init() override;
};

class TGlobalRunProgramActionItem : public TVelGlobalActionItem {
    VELMORA_CLASS(TGlobalRunProgramActionItem, TVelGlobalActionItem)

    std::string commandLine;
    std::string currentDir;
    void ResetProperties() override;

protected:
    void Init() override;
};

class TGlobalOpenFileActionItem : public TVelGlobalActionItem {
    VELMORA_CLASS(TGlobalOpenFileActionItem, TVelGlobalActionItem)

    std::string currentDir;
    std::string fileName;
    std::string operation;
    std::string params;
    void ResetProperties() override;

protected:
    void Init() override;
};

}  // namespace velmora
