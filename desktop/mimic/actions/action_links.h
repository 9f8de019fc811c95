// A local item's link to a global item: one bit per property that still equals the global item's, copying and
// following through the properties' own tables. Nothing binds a link yet, so local items keep their own values.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "desktop/mimic/actions/action_item.h"

namespace velmora {

class TVelGlobalActionItem;

using TGlobalLinkProp = std::uint32_t;

namespace link_bits {
inline constexpr std::uint32_t Prompt = 0x1;
inline constexpr std::uint32_t ConfirmText = 0x2;
inline constexpr std::uint32_t ConfirmIcon = 0x4;
inline constexpr std::uint32_t SrcEdit = 0x8;
inline constexpr std::uint32_t SrcVarName = 0x10;
inline constexpr std::uint32_t SrcValue = 0x20;
inline constexpr std::uint32_t SrcValueTypeNo = 0x80;
inline constexpr std::uint32_t SetValueType = 0x100;
inline constexpr std::uint32_t SrcStatus = 0x800;
inline constexpr std::uint32_t SetStatusType = 0x1000;
inline constexpr std::uint32_t SrcSchemeId = 0x2000;
inline constexpr std::uint32_t SrcPointId = 0x8000;
inline constexpr std::uint32_t SrcPointField = 0x10000;
inline constexpr std::uint32_t SrcKind = 0x20000;
inline constexpr std::uint32_t DstKind = 0x40000;
inline constexpr std::uint32_t DstPointId = 0x80000;
inline constexpr std::uint32_t DstVarName = 0x100000;
inline constexpr std::uint32_t StopOnError = 0x400000;
inline constexpr std::uint32_t Value2 = 0x40;
inline constexpr std::uint32_t IntMask = 0x800000;
inline constexpr std::uint32_t UseIntMask = 0x1000000;
inline constexpr std::uint32_t ValueCompareType = 0x2000000;
inline constexpr std::uint32_t StatusCompareType = 0x4000000;
inline constexpr std::uint32_t PrintScheme = 0x8000000;
inline constexpr std::uint32_t Exit = 0x10000000;
inline constexpr std::uint32_t RunProgram = 0x20000000;
inline constexpr std::uint32_t OpenFile = 0x40000000;
}  // namespace link_bits

// Which properties a kind of link covers; the four whole-item links cover none and have one bit of their own.
struct TLinkKind {
    std::uint32_t covered;
    std::uint32_t soleBit;
};

namespace link_kinds {
using namespace link_bits;
inline constexpr TLinkKind SendValue{SrcEdit | SrcVarName | SrcValue | SrcValueTypeNo | SetValueType | SrcPointId |
                                         SrcKind | DstKind | DstPointId | DstVarName | StopOnError,
                                     0};
inline constexpr TLinkKind SendElementValue{SetValueType | DstKind | DstPointId | DstVarName | StopOnError, 0};
inline constexpr TLinkKind SendStatus{SrcEdit | SrcVarName | SrcStatus | SetStatusType | SrcPointId | SrcPointField |
                                          SrcKind | DstKind | DstPointId | DstVarName | StopOnError,
                                      0};
inline constexpr TLinkKind Scheme{SrcSchemeId | StopOnError, 0};
inline constexpr TLinkKind Logon{Prompt, 0};
inline constexpr TLinkKind Confirm{ConfirmText | ConfirmIcon, 0};
inline constexpr TLinkKind PrintScheme{0, link_bits::PrintScheme};
inline constexpr TLinkKind Exit{0, link_bits::Exit};
inline constexpr TLinkKind RunProgram{0, link_bits::RunProgram};
inline constexpr TLinkKind OpenFile{0, link_bits::OpenFile};
}  // namespace link_kinds

class TGlobalActionLink {
public:
    TGlobalActionLink(TVelCustomActionItem& client, TLinkKind kind);
    TGlobalActionLink(const TGlobalActionLink&) = delete;
    TGlobalActionLink& operator=(const TGlobalActionLink&) = delete;
    virtual ~TGlobalActionLink();

    Ref<TVelCustomActionItem> client;
    Ref<TVelGlobalActionItem> global;
    std::uint32_t linked = 0;
    TActionType actionType;

    // Follows the global item from now on: registers with it.
    void Bind(TVelGlobalActionItem* item);
    virtual void UpdateLinked();
    virtual void ApplyGlobal(bool onlyLinked);
    virtual void GlobalChanged();
    void SetLinked(std::uint32_t bit, bool on) { linked = on ? linked | bit : linked & ~bit; }
    bool IsLinked(std::uint32_t bit) const { return (linked & bit) != 0; }
    void ClearLinked() { linked = 0; }
    void SetLinkedSet(std::uint32_t bits) { linked = bits; }

protected:
    // A condition's link has no action item as its client.
    TGlobalActionLink(TActionType type, TLinkKind kind) : actionType{type}, kind_{kind} {}

private:
    TLinkKind kind_;
    bool copying_ = false;  // the client's own change notices must not judge a copy that is half done
};

// One class for each kind, as the local items make them.
template <const TLinkKind& Kind>
class TActionLinkOf : public TGlobalActionLink {
public:
    explicit TActionLinkOf(TVelCustomActionItem& owner) : TGlobalActionLink{owner, Kind} {}
};
using TSendValueActionLink = TActionLinkOf<link_kinds::SendValue>;
using TSendElementValueActionLink = TActionLinkOf<link_kinds::SendElementValue>;
using TSendStatusActionLink = TActionLinkOf<link_kinds::SendStatus>;
using TSchemeActionLink = TActionLinkOf<link_kinds::Scheme>;
using TLogonActionLink = TActionLinkOf<link_kinds::Logon>;
using TConfirmActionLink = TActionLinkOf<link_kinds::Confirm>;
using TPrintSchemeActionLink = TActionLinkOf<link_kinds::PrintScheme>;
using TExitActionLink = TActionLinkOf<link_kinds::Exit>;
using TRunProgramActionLink = TActionLinkOf<link_kinds::RunProgram>;
using TOpenFileActionLink = TActionLinkOf<link_kinds::OpenFile>;

}  // namespace velmora
