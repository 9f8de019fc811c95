#include "server/projecthub/module/rules/device_families.h"

#include <algorithm>
#include <limits>
#include <tuple>

#include "server/projecthub/module/rules/packet_rules.h"

namespace velmora {
namespace {

constexpr std::int32_t kLowestId = std::numeric_limits<std::int32_t>::min();

constexpr std::string_view kDeviceColumns =
    "DEVICE_ID, NODE_ID, PARENT_ID, DEVICE_NAME, HW_NAME, IE_TYPE, HW_TYPE, IO_TYPE, INDEX_TYPE, N_INDEX, S_INDEX, "
    "N_INDEX_SIZE, OPTIONS, IDNO";

// Each look-up names its index: by a new database's statistics any that starts with CONFIG_ID looks as good.
std::string SelectDevices(std::string_view condition, std::string_view index) {
    return Format("SELECT %s FROM CFG_DEVICES WHERE CONFIG_ID = 1 AND %s PLAN (CFG_DEVICES INDEX (%s))", kDeviceColumns,
                  condition, index);
}

DeviceRow ToDevice(const SqlStatement& row) {
    const auto integer = [&](std::string_view column) { return row.Value(column).AsInteger(); };
    const auto text = [&](std::string_view column) { return row.Value(column).AsText(); };
    return {.id = integer("DEVICE_ID"),
            .idno = integer("IDNO"),
            .nodeId = integer("NODE_ID"),
            .parentId = integer("PARENT_ID"),
            .name = text("DEVICE_NAME"),
            .hwName = text("HW_NAME"),
            .ieType = integer("IE_TYPE"),
            .hwType = integer("HW_TYPE"),
            .ioType = integer("IO_TYPE"),
            .indexType = IndexType{integer("INDEX_TYPE")},
            .nIndex = integer("N_INDEX"),
            .sIndex = text("S_INDEX"),
            .width = std::max(integer("N_INDEX_SIZE"), 1),
            .options = text("OPTIONS")};
}

auto AddressOrder(const DeviceRow& device) {
    return std::tie(device.indexType, device.nIndex, device.sIndex);
}

}  // namespace

std::string DeviceRow::Title() const {
    if (!name.empty()) return name;
    if (indexType == IndexType::Number) return Format("%s (%d)", hwName, nIndex);
    return indexType == IndexType::Text ? Format("%s (%s)", hwName, sIndex) : hwName;
}

bool DeviceKind::Includes(const DeviceRow& device) const {
    return hwType.value_or(device.hwType) == device.hwType && ioType.value_or(device.ioType) == device.ioType &&
           (!numbers || (device.nIndex >= numbers->first && device.nIndex <= numbers->last));
}

void DeviceFamily::Add(DeviceRow device) {
    if (lastSearch_ && lastSearch_->forId != device.id) lastSearch_.reset();
    byAge_.emplace(device.idno, device.id);
    byNumber_.emplace(device.nIndex, device.id);
    byText_.emplace(device.sIndex, device.id);
    widest_ = std::max(widest_, device.width);
    byId_.emplace(device.id, std::move(device));
}

void DeviceFamily::Remove(std::int32_t id) {
    const DeviceRow& device = byId_.at(id);
    byAge_.erase({device.idno, id});
    byNumber_.erase({device.nIndex, id});
    byText_.erase({device.sIndex, id});
    byId_.erase(id);
    lastSearch_.reset();
}

const DeviceRow* DeviceFamily::Newest(const DeviceKind& kind) const {
    for (auto entry = byAge_.rbegin(); entry != byAge_.rend(); ++entry) {
        if (const DeviceRow& device = byId_.at(entry->second); kind.Includes(device)) return &device;
    }
    return nullptr;
}

template <class Key>
const DeviceRow* DeviceFamily::FirstWith(const Index<Key>& index, const Key& key,
                                         const std::function<bool(const DeviceRow&)>& matches) const {
    for (auto entry = index.lower_bound({key, kLowestId}); entry != index.end() && entry->first == key; ++entry) {
        if (const DeviceRow& device = byId_.at(entry->second); matches(device)) return &device;
    }
    return nullptr;
}

const DeviceRow* DeviceFamily::FindRival(const DeviceRow& device, const DeviceKind& kind, bool sameAddress) const {
    const auto matches = [&](const DeviceRow& other) {
        return other.id != device.id && kind.Includes(other) && (!sameAddress || other.indexType == device.indexType);
    };
    if (sameAddress && device.indexType == IndexType::Number) {
        return FirstWith(byNumber_, std::int64_t{device.nIndex}, matches);
    }
    if (sameAddress && device.indexType == IndexType::Text) return FirstWith(byText_, device.sIndex, matches);
    const auto found = std::ranges::find_if(byId_, [&](const auto& entry) { return matches(entry.second); });
    return found == byId_.end() ? nullptr : &found->second;
}

const DeviceRow* DeviceFamily::Obstacle(const AddressSearch& search, const DeviceAddress& candidate) const {
    if (search.indexType == IndexType::Text) {
        return FirstWith(byText_, ComposeAddress(candidate, search.textSize),
                         [&](const DeviceRow& other) { return search.kind.Includes(other); });
    }
    const DeviceRow* first = nullptr;
    auto entry = byNumber_.lower_bound({candidate.number - widest_ + 1, kLowestId});
    for (; entry != byNumber_.end() && entry->first < candidate.number + search.width; ++entry) {
        const DeviceRow& other = byId_.at(entry->second);
        if (!search.kind.Includes(other) || entry->first + other.width <= candidate.number) continue;
        if (!first || AddressOrder(other) < AddressOrder(*first)) first = &other;
    }
    return first;
}

DeviceAddress DeviceFamily::FindFreeAddress(const AddressSearch& search, std::int32_t forId) {
    DeviceAddress candidate = search.start;
    if (lastSearch_ && lastSearch_->search == search) candidate.number = lastSearch_->found;
    while (const DeviceRow* obstacle = Obstacle(search, candidate)) candidate.number += obstacle->width;
    lastSearch_ = LastSearch{.search = search, .found = candidate.number, .forId = forId};
    return candidate;
}

std::optional<DeviceRow> DeviceFamilies::Read(std::int32_t id) {
    SqlStatement& row = packet_->Query(SelectDevices("DEVICE_ID = ?", "PK_CFG_DEVICES"), {id});
    return row.Fetch() ? std::optional{ToDevice(row)} : std::nullopt;
}

void DeviceFamilies::Begin(PacketRules& packet) {
    packet_ = &packet;
    if (!changes_.Holds(packet)) return Forget();
    ReadChanges();
}

// A marked device leaves its family; a changed one, renumbered ones among them, then joins the one it is in now.
void DeviceFamilies::ReadChanges() {
    stale_ = false;
    if (families_.empty())
        return changes_.Read(
            *packet_, "IDNO", [](const SqlStatement&) {}, [](const SqlStatement&) {});
    std::vector<DeviceRow> changed;
    std::vector<std::int32_t> marked;
    changes_.Read(
        *packet_, kDeviceColumns, [&](const SqlStatement& row) { changed.push_back(ToDevice(row)); },
        [&](const SqlStatement& mark) { marked.push_back(mark.Value("RECORD_ID").AsInteger()); });
    for (const std::int32_t id : marked) Displace(id);
    for (DeviceRow& device : changed) {
        Displace(device.id);
        Place(std::move(device));
    }
}

void DeviceFamilies::Displace(std::int32_t id) {
    if (const auto former = familyOf_.extract(id)) former.mapped()->Remove(id);
}

DeviceFamily& DeviceFamilies::SiblingsOf(const DeviceRow& device) {
    if (stale_) ReadChanges();
    ReadTouched();
    const FamilyKey key = KeyOf(device);
    if (families_.try_emplace(key).second) Load(key);
    return families_.at(key);
}

void DeviceFamilies::Forget() {
    families_.clear();
    familyOf_.clear();
    touched_.clear();
    stale_ = false;
}

DeviceFamilies::FamilyKey DeviceFamilies::KeyOf(const DeviceRow& device) {
    return {device.parentId == 0 ? device.nodeId : 0, device.parentId};
}

void DeviceFamilies::Load(const FamilyKey& key) {
    const auto [nodeId, parentId] = key;
    SqlStatement& rows =
        parentId == 0
            ? packet_->Query(SelectDevices("PARENT_ID IS NULL AND NODE_ID = ?", "FK_CFG_DEVICES_PARENT"), {nodeId})
            : packet_->Query(SelectDevices("PARENT_ID = ?", "FK_CFG_DEVICES_PARENT"), {parentId});
    while (rows.Fetch()) Place(ToDevice(rows));
}

// A family that has not been loaded will find the device when it is.
void DeviceFamilies::Place(DeviceRow device) {
    const auto family = families_.find(KeyOf(device));
    if (family == families_.end()) return;
    familyOf_[device.id] = &family->second;
    family->second.Add(std::move(device));
}

void DeviceFamilies::ReadTouched() {
    for (const std::int32_t id : std::exchange(touched_, {})) {
        if (families_.empty()) return;
        Displace(id);
        if (auto device = Read(id)) Place(std::move(*device));
    }
}

}  // namespace velmora
