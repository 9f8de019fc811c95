// The devices that stand under one parent, each family read once and kept up to date from one packet to the next, so
// that neither a packet of thousands of registers nor one new register under a parent of thousands reads them all.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "server/projecthub/module/rules/device_address.h"
#include "server/projecthub/module/rules/number_register.h"

namespace velmora {

class PacketRules;

enum class IndexType : std::int32_t { None = 0, Number = 1, Text = 2 };

struct DeviceRow {
    std::int32_t id = 0;
    std::int32_t idno = 0;
    std::int32_t nodeId = 0;
    std::int32_t parentId = 0;  // 0 directly under the node
    std::string name{};
    std::string hwName{};
    std::int32_t ieType = 0;
    std::int32_t hwType = 0;
    std::int32_t ioType = 0;
    IndexType indexType = IndexType::None;
    std::int32_t nIndex = 0;
    std::string sIndex{};
    std::int32_t width = 1;  // the number of consecutive addresses that it takes
    std::string options{};

    // Its name, or else its kind and address.
    std::string Title() const;
};

// The numbers from `first` to `last`, both included.
struct NumberBand {
    std::int64_t first = 0;
    std::int64_t last = 0;

    bool operator==(const NumberBand&) const = default;
};

// Which siblings a device has to reckon with; an empty member stands for any.
struct DeviceKind {
    std::optional<std::int32_t> hwType{};
    std::optional<std::int32_t> ioType{};
    // Only those whose numeric address lies there, as the registers of one Modbus table.
    std::optional<NumberBand> numbers{};

    bool Includes(const DeviceRow& device) const;
    bool operator==(const DeviceKind&) const = default;
};

struct AddressSearch {
    DeviceKind kind;
    IndexType indexType;
    std::int32_t width;
    std::size_t textSize;
    DeviceAddress start;

    bool operator==(const AddressSearch&) const = default;
};

class DeviceFamily {
public:
    void Add(DeviceRow device);
    void Remove(std::int32_t id);

    // The most recently changed one. These two give null when there is none.
    const DeviceRow* Newest(const DeviceKind& kind) const;
    // Another than `device`, of the kind and, if asked, at the device's address.
    const DeviceRow* FindRival(const DeviceRow& device, const DeviceKind& kind, bool sameAddress) const;
    // Steps over each device in the way by that device's width. The address is meant for the device `forId`.
    DeviceAddress FindFreeAddress(const AddressSearch& search, std::int32_t forId);

private:
    template <class Key>
    using Index = std::set<std::pair<Key, std::int32_t>>;  // a key and an identifier

    struct LastSearch {
        AddressSearch search;
        std::int64_t found;
        std::int32_t forId;
    };

    template <class Key>
    const DeviceRow* FirstWith(const Index<Key>& index, const Key& key,
                               const std::function<bool(const DeviceRow&)>& matches) const;
    const DeviceRow* Obstacle(const AddressSearch& search, const DeviceAddress& candidate) const;

    std::map<std::int32_t, DeviceRow> byId_;
    Index<std::int32_t> byAge_;
    Index<std::int64_t> byNumber_;
    Index<std::string> byText_;
    std::int32_t widest_ = 1;
    // The same search may go on from there for as long as nothing but its own device has joined the family.
    std::optional<LastSearch> lastSearch_;
};

class DeviceFamilies {
public:
    DeviceFamilies() : changes_(kDevices) {}

    // Before the first use in a packet, which the calls until its end go through.
    void Begin(PacketRules& packet);
    std::optional<DeviceRow> Read(std::int32_t id);
    // Those with the device's parent, as they are stored now.
    DeviceFamily& SiblingsOf(const DeviceRow& device);

    // The device is about to be inserted or modified.
    void Touch(std::int32_t id) { touched_.insert(id); }
    // About to be deleted, which may move or take others too: the changes are read before the next use.
    void Stale() { stale_ = true; }
    void Forget();

private:
    // A parent's children are always on its node, so the node counts only for those without a parent.
    using FamilyKey = std::pair<std::int32_t, std::int32_t>;

    static FamilyKey KeyOf(const DeviceRow& device);
    void Load(const FamilyKey& key);
    void Place(DeviceRow device);
    void ReadChanges();
    void Displace(std::int32_t id);
    void ReadTouched();

    PacketRules* packet_ = nullptr;
    ChangeFollower changes_;
    bool stale_ = false;
    std::map<FamilyKey, DeviceFamily> families_;
    std::map<std::int32_t, DeviceFamily*> familyOf_;
    std::set<std::int32_t> touched_;
};

}  // namespace velmora
