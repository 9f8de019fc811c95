// Finds a task's rows in the device tree. The task declares the shapes that a row's chain of ancestors may have; each
// matching row is checked and resolved into the task's own address once a rebuild, so each fault is journaled once.
#pragma once

#include <array>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/shm/segment.h"
#include "runtime/io/frame/missing_part.h"

namespace velmora {

// Hardware types that many families share.
constexpr int kHwSerialPort = 2;
constexpr int kHwNetwork = 9;
constexpr int kHwChannel = 1000;
constexpr int kHwParameter = 1001;
constexpr int kHwBit = 1002;
constexpr int kHwGroup = 1006;

// Both ends belong to it.
struct NumberRange {
    int lowest = 0;
    int highest = lowest;

    constexpr bool Holds(int number) const { return number >= lowest && number <= highest; }
};

// One role in a chain. A level is known by its address, so declare each as a named constant.
struct ChainLevel {
    NumberRange types;
    std::span<const int> otherTypes = {};  // for a role whose hardware types are not consecutive
    bool givesDirection = false;           // its IO_TYPE is the chain's, unless a deeper level's is
    NumberRange numbers = {};              // of N_INDEX, checked when it has a name:
    std::string_view numberName = {};      // "Device 7 disabled: 99 - invalid <numberName>"
};

inline constexpr ChainLevel kSerialPortLevel{.types = {kHwSerialPort}};
inline constexpr ChainLevel kNetworkLevel{.types = {kHwNetwork}};

struct ChainStep {
    ChainStep(const ChainLevel& required) : level{&required} {}  // NOLINT(google-explicit-constructor)

    const ChainLevel* level;
    bool optional = false;
};

inline ChainStep Maybe(const ChainLevel& level) {
    ChainStep step{level};
    step.optional = true;
    return step;
}

using ChainShape = std::vector<ChainStep>;  // from the top down

constexpr int kMaxChainDepth = 8;

// What linking needs to know of a resolved row.
struct RowVerdict {
    PointStatusWord fault;         // ConfigError, IoDisabled or none
    bool carriesValue = false;     // else it stands for a device, whose state diagnostic points show
    std::string_view missingPart;  // what there was no memory for
};

// A row with its ancestors, while it is being resolved.
class DeviceChain {
public:
    int DeviceNo() const { return deviceNo_; }
    const DeviceRecord& Top() const { return *rows_.front(); }
    const DeviceRecord& Last() const { return *rows_[depth_ - 1]; }

    // Null for a level that this chain lacks; the operator is for those that it must have.
    const DeviceRecord* Find(const ChainLevel& level) const;
    const DeviceRecord& operator[](const ChainLevel& level) const { return *Find(level); }

    // None when no level gives one, which makes the row a device and not a value, unless it is marked as one.
    IoType Direction() const { return direction_; }
    void MarkAsValue() { verdict_.carriesValue = true; }

    // No check has failed so far and nothing on the chain is disabled: the row may add its line and device.
    bool Usable() const { return verdict_.fault.Empty() && !disabled_; }

    // These three make the row a configuration error. The first logs "Device 7 disabled: 99 - invalid <name>".
    bool Require(int number, NumberRange range, std::string_view name);

    template <class... Args>
    void Refuse(PrintfFormat<Args...> reason, const Args&... args) {
        Complain("Device %d disabled: %s\n", deviceNo_, StrPrintf<Args...>(reason, args...));
    }

    template <class... Args>
    void Complain(PrintfFormat<Args...> message, const Args&... args) {
        LogPrintf<Args...>(kLogWarning, message, args...);
        verdict_.fault = PointStatus::ConfigError;
    }

private:
    friend class ChainMatcher;

    bool Fit(const ChainShape& shape);
    void CheckLevels();
    RowVerdict Conclude();

    int deviceNo_ = 0;
    int depth_ = 0;
    std::array<const DeviceRecord*, kMaxChainDepth> rows_{};
    std::array<const ChainLevel*, kMaxChainDepth> levels_{};
    IoType direction_ = IoType::None;
    bool disabled_ = false;
    RowVerdict verdict_;
};

template <class Address>
struct ResolvedRow {
    RowVerdict verdict;
    Address address{};
};

// By device number; empty for the rows of other tasks.
template <class Address>
using ResolvedRows = std::vector<std::optional<ResolvedRow<Address>>>;

struct ChainRules {
    DeviceGroup group = DeviceGroup::IoDevice;
    int depth = kMaxChainDepth;  // ancestors above so many levels are not looked at
    bool heedsDisabling = true;
};

inline constexpr ChainRules kIoChains{};
inline constexpr ChainRules kServerChains{.group = DeviceGroup::DataServer};

class ChainMatcher {
public:
    ChainMatcher(ChainRules rules, std::initializer_list<ChainShape> shapes) : rules_{rules}, shapes_{shapes} {}

    // Calls `resolve(DeviceChain&)` for each of the task's rows in ascending order, faulty ones too. It runs the task's
    // own checks and, if the chain is still Usable(), adds the row's line and device and returns its address.
    template <class Address, class Resolver>
    ResolvedRows<Address> Resolve(const TablePointers& tables, Resolver resolve) const {
        ResolvedRows<Address> rows(tables.devices.size());
        for (int deviceNo = 1; deviceNo < std::ssize(rows); ++deviceNo) {
            std::optional<DeviceChain> chain = Match(tables, deviceNo);
            if (!chain) continue;
            ResolvedRow<Address>& row = rows[deviceNo].emplace();
            try {
                row.address = resolve(*chain);
            } catch (const MissingPart& missing) {
                chain->verdict_.missingPart = missing.part;
            }
            row.verdict = chain->Conclude();
        }
        return rows;
    }

private:
    std::optional<DeviceChain> Match(const TablePointers& tables, int deviceNo) const;

    ChainRules rules_;
    std::vector<ChainShape> shapes_;
};

}  // namespace velmora
