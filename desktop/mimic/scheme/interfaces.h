// What scheme objects offer one another. Each is an abstract class found by dynamic_cast; the defaults do nothing,
// so a class overrides only the notices it cares about.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "desktop/mimic/values/basic_value.h"

namespace velmora {

class TComponent;
class TStringList;
class TImageStore;
class TSoundStore;

enum class TMediaKind { Image = 1, Sound = 2 };

// Keeps names of scheme variables and ids of points and media in step. Lists of ids are lines "old=new".
class ISchemeObjectNotify {
public:
    virtual ~ISchemeObjectNotify() = default;
    virtual void VarDeleted(std::string_view /*name*/) {}
    virtual void VarsDeleted(const TStringList& /*names*/) {}
    virtual void VarRenamed(std::string_view /*oldName*/, std::string_view /*newName*/) {}
    virtual void RemapPointIds(const TStringList& /*map*/) {}
    virtual void RemapObjectIds(TMediaKind /*kind*/, const TStringList& /*map*/) {}
};

// Names of the scheme variables that an object uses.
class IUsedSchemeVars {
public:
    virtual ~IUsedSchemeVars() = default;
    virtual void AddUsedVarNames(TStringList& names) = 0;
};

// The stores and servers that the scheme hands to its elements. The trend server is a plain component here.
class ISchemeStoreLink {
public:
    virtual ~ISchemeStoreLink() = default;
    virtual void SetImageStore(TImageStore* /*store*/) {}
    virtual void SetSoundStore(TSoundStore* /*store*/) {}
    virtual void SetTrendServer(TComponent* /*server*/) {}
};

// An object that runs: prepared at each preparation of its scheme (which may come again after a configuration
// load), then refreshed on every work cycle while it wants that.
class ISchemeRefresh {
public:
    virtual ~ISchemeRefresh() = default;
    virtual void Refresh() = 0;
    virtual bool WantsRefresh() = 0;
    virtual void Prepare() = 0;
};

// An element with frames that the station's flash timer steps every 500 ms.
class IAnimated {
public:
    virtual ~IAnimated() = default;
    virtual void AnimateStep() = 0;
};

// Kinds of an element's value.
enum class TElementValueKind { Position = 1, Checked = 2, Unchecked = 3, Minimum = 6, Maximum = 7 };

struct TTypedValue {
    TBasicType type = TBasicType::None;
    TBasicValue value;
};

// The value that element-value actions send and position conditions set.
class IElementValue {
public:
    virtual ~IElementValue() = default;
    virtual std::optional<TTypedValue> GetElementValue(TElementValueKind kind) = 0;
    virtual bool SupportsValueKind(TElementValueKind /*kind*/) { return true; }
    // False when the kind is not supported or the value cannot be taken.
    virtual bool SetElementValue(TElementValueKind /*kind*/, const TTypedValue& /*value*/) { return false; }
};

// Bit n of the mask stands for the basic type of code n.
inline constexpr std::uint16_t kAllValueTypes = 0xFE;

class IElementValueTypes {
public:
    virtual ~IElementValueTypes() = default;
    virtual std::uint16_t GetElementValueTypes() { return kAllValueTypes; }
    virtual TBasicType GetElementValueType() = 0;
};

class TCustomIniFile;

// What an element keeps of the operator's work between runs, in the per-scheme state file: one section per element.
class ISchemeStateStore {
public:
    virtual ~ISchemeStateStore() = default;
    virtual void LoadState(const TCustomIniFile& file, std::string_view section) = 0;
    virtual void SaveState(TCustomIniFile& file, std::string_view section) = 0;
};

// An element that shows a value another element hands it, such as the position of a ranged control.
class IValueView {
public:
    virtual ~IValueView() = default;
    virtual void ShowValue(TBasicType type, const TBasicValue& value, std::string_view format) = 0;
    // The live value shows again once the action list that read the typed text has ended.
    virtual void ResumeLiveValue() {}
};

class TVelCustomEventExecutor;

// The events of an element, for the designer's event inspector.
class IEventExecutorOwner {
public:
    virtual ~IEventExecutorOwner() = default;
    virtual void GetEventExecutors(std::vector<TVelCustomEventExecutor*>& executors) = 0;
    virtual int GetEventExecutorCount() = 0;
    virtual TVelCustomEventExecutor* GetEventExecutor(std::uint8_t eventKind) = 0;
    TVelCustomEventExecutor* FindEventExecutor(std::uint8_t eventKind) { return GetEventExecutor(eventKind); }
};

// Ids of 0 and below are no link and stay as they are; one without a counterpart in the map becomes its negation, so
// that a broken link stays visible.
std::int32_t RemapId(std::int32_t id, const TStringList& map);

}  // namespace velmora
