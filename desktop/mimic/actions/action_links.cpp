#include "desktop/mimic/actions/action_links.h"

#include "desktop/mimic/actions/global_actions.h"
#include "platform/base/scope_exit.h"
#include "platform/components/class_info.h"

namespace velmora {
namespace {

struct LinkedProperty {
    std::uint32_t bit;
    std::string_view name;
    bool caseless = false;
};

// In the order in which a change of the global item reaches them.
constexpr LinkedProperty kProperties[] = {
    {link_bits::Prompt, "Prompt"},
    {link_bits::ConfirmText, "ConfirmText"},
    {link_bits::ConfirmIcon, "ConfirmIcon"},
    {link_bits::SrcEdit, "SrcEdit"},
    {link_bits::SrcVarName, "SrcVarName", true},
    {link_bits::SrcValue, "SrcValue"},
    {link_bits::SrcValueTypeNo, "SrcValueTypeNo"},
    {link_bits::SetValueType, "SetValueType"},
    {link_bits::SrcStatus, "SrcStatus"},
    {link_bits::SetStatusType, "SetStatusType"},
    {link_bits::SrcSchemeId, "SrcSchemeId"},
    {link_bits::SrcPointId, "SrcPointId"},
    {link_bits::SrcPointField, "SrcPointField"},
    {link_bits::SrcKind, "SrcKind"},
    {link_bits::DstKind, "DstKind"},
    {link_bits::DstPointId, "DstPointId"},
    {link_bits::DstVarName, "DstVarName", true},
    {link_bits::StopOnError, "StopOnError"},
};

bool SameValue(const LinkedProperty& property, const TVelCustomActionItem& a, const TVelCustomActionItem& b) {
    if (property.bit == link_bits::SrcValue) {
        return a.SrcValueTypeNo() == b.SrcValueTypeNo() &&
               CompareBasicValues(a.SrcValueTypeNo(), a.SrcValue(), b.SrcValue()) == 0;
    }
    const PropertyInfo* const left = a.Class().FindProperty(property.name);
    const PropertyInfo* const right = b.Class().FindProperty(property.name);
    if (left == nullptr || right == nullptr) return false;
    if (property.caseless) return EqualsNoCase(left->GetText(a), right->GetText(b));
    return left->GetValue(a) == right->GetValue(b);
}

void CopyValue(const LinkedProperty& property, TVelCustomActionItem& to, const TVelCustomActionItem& from) {
    if (property.bit == link_bits::SrcValue) {
        to.SetSrcValueTypeNo(from.SrcValueTypeNo());
        to.SetSrcValue(from.SrcValue());
        return;
    }
    const PropertyInfo* const target = to.Class().FindProperty(property.name);
    const PropertyInfo* const source = from.Class().FindProperty(property.name);
    if (target != nullptr && source != nullptr) target->SetValue(to, source->GetValue(from));
}

}  // namespace

TGlobalActionLink::TGlobalActionLink(TVelCustomActionItem& owner, TLinkKind kind)
    : client{&owner}, actionType{owner.ActionType()}, kind_{kind} {}

TGlobalActionLink::~TGlobalActionLink() {
    if (global) global->UnregisterLink(*this);
}

void TGlobalActionLink::Bind(TVelGlobalActionItem* item) {
    if (global) global->UnregisterLink(*this);
    global = item;
    if (item != nullptr) item->RegisterLink(*this);
}

void TGlobalActionLink::UpdateLinked() {
    if (copying_) return;
    if (!client || !global) {
        linked = 0;
        return;
    }
    for (const LinkedProperty& property : kProperties) {
        if ((kind_.covered & property.bit) != 0) SetLinked(property.bit, SameValue(property, *client, *global));
    }
    if (kind_.soleBit != 0) SetLinked(kind_.soleBit, false);
}

void TGlobalActionLink::ApplyGlobal(bool onlyLinked) {
    if (!client || !global) return;
    copying_ = true;
    const ScopeExit done{[&] { copying_ = false; }};
    if (!onlyLinked) linked |= kind_.covered | kind_.soleBit;
    for (const LinkedProperty& property : kProperties) {
        if ((kind_.covered & property.bit) != 0 && IsLinked(property.bit)) CopyValue(property, *client, *global);
    }
}

void TGlobalActionLink::GlobalChanged() {
    if (!client || !global) return;
    copying_ = true;
    const ScopeExit done{[&] { copying_ = false; }};
    if ((kind_.covered & link_bits::SrcValueTypeNo) != 0 && IsLinked(link_bits::SrcValueTypeNo) &&
        client->SrcValueTypeNo() != global->SrcValueTypeNo()) {
        client->SetSrcValueTypeNo(global->SrcValueTypeNo());
        SetLinked(link_bits::SrcValue, true);
    }
    for (const LinkedProperty& property : kProperties) {
        if ((kind_.covered & property.bit) == 0) continue;
        if (IsLinked(property.bit)) {
            CopyValue(property, *client, *global);
        } else {
            SetLinked(property.bit, SameValue(property, *client, *global));
        }
    }
    if (kind_.soleBit != 0) SetLinked(kind_.soleBit, false);
}

}  // namespace velmora
