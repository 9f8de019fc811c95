// Lets the windows and frames around a scheme designer tell each other of design events without knowing each other.
// Main thread only; a broadcast is synchronous.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/base/object.h"
#include "platform/base/variant.h"
#include "platform/components/component.h"

namespace velmora {

class IVelDesigner;
class TNotifyCenter;

inline constexpr int kEveryChannel = -1;

// Receivers pick their own events by `component` (the scheme, unless said otherwise) or by `designer`.
enum class DesignEvent : std::int32_t {
    Modified = 1,
    SelectionChanged = 2,
    ElementEdited = 3,  // through its context menu
    ShowSelection = 4,
    VariableSelected = 6,  // sender: the variable
    VariablesChanged = 10,
    VariablesDeleted = 11,  // sender: what was deleted
    VariableRenamed = 12,   // value: the old name
    VariablePropertiesChanged = 14,
    SelectPaletteItem = 30,  // value: the item's code
    InsertPaletteItem = 31,
    DesignerActivated = 40,  // all fields empty when none is active
    SchemeRenamed = 41,
    SchemeReloaded = 42,
};

// An earlier receiver may free the component; it then reads as null.
struct TDesignNotifyRec {
    Ref<TComponent> component;
    IVelDesigner* designer = nullptr;
    TObject* sender = nullptr;
    Variant value;
};

// Its receiver owns it. It leaves its centre when it is destroyed.
class TNotifyLink {
public:
    TNotifyLink() = default;
    TNotifyLink(const TNotifyLink&) = delete;
    TNotifyLink& operator=(const TNotifyLink&) = delete;
    ~TNotifyLink();

    int Channel = 0;
    std::function<void(DesignEvent code, const TDesignNotifyRec& data)> OnNotify;

    void DoNotify(DesignEvent code, const TDesignNotifyRec& data) const;

private:
    friend class TNotifyCenter;

    TNotifyCenter* center_ = nullptr;
};

class TNotifyCenter {
public:
    TNotifyCenter() = default;
    TNotifyCenter(const TNotifyCenter&) = delete;
    TNotifyCenter& operator=(const TNotifyCenter&) = delete;
    ~TNotifyCenter() { Clear(); }

    void AddLink(TNotifyLink& link);
    void RemoveLink(TNotifyLink& link);
    void Clear();

    // In the order of registration. Handlers may broadcast, add and remove: a link removed meanwhile is not called,
    // nor is one added meanwhile.
    void Broadcast(int channel, DesignEvent code, const TDesignNotifyRec& data);

private:
    struct Registration {
        std::uint64_t serial;
        TNotifyLink* link;
    };

    std::vector<Registration> links_;
    std::uint64_t lastSerial_ = 0;
};

TNotifyCenter& GetNotifyCenter();
// 1, 2, 3 and so on.
int NewNotifyChannel();
void NotifyDesignEvent(int channel, DesignEvent code, TComponent* component = nullptr, IVelDesigner* designer = nullptr,
                       TObject* sender = nullptr, Variant value = {});

}  // namespace velmora
