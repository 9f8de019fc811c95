// The rule of devices: automatic addresses, the value type of a Modbus register, and who may not stand beside whom.
#include <algorithm>
#include <optional>
#include <utility>

#include "core/records/basic_type.h"
#include "core/text/ini.h"
#include "server/projecthub/module/rules/journal_texts.h"
#include "server/projecthub/module/rules/table_rules.h"

namespace velmora {
namespace {

constexpr std::int32_t kInputOutputDevice = 1;  // IE_TYPE
constexpr std::int32_t kInputDevice = 1;        // IO_TYPE
constexpr std::int32_t kOutputDevice = 2;
constexpr std::int32_t kModbusRtuDevice = 13;  // HW_TYPE
constexpr std::int32_t kModbusRegisterGroup = 1006;
constexpr std::int32_t kModbusReadRegister = 1100;

// F_AUTOINDEX: which siblings count, and whether the search starts at the newest of them or at the record's address.
enum class AutoIndex : std::int32_t {
    None = 0,
    KindFromNewest = 1,
    KindFromOwn = 2,
    DirectionFromNewest = 3,
    DirectionFromOwn = 4,
    AllFromNewest = 5,
    AllFromOwn = 6,
};

// F_EXCLUSIVE: what there may be only one of.
enum class Exclusive : std::int32_t {
    None = 0,
    KindOnNode = 1,
    Kind = 2,
    KindAtAddress = 3,
    DirectionAtAddress = 4,
    Address = 5,
};

// The first digit of a register's address.
enum class RegisterClass { Coil = 0, DiscreteInput = 1, InputRegister = 3, HoldingRegister = 4 };

// What the AddrMode option, the number of digits in an address, makes of that first digit's place.
int RegisterClassSize(std::string_view options) {
    constexpr int kShortMode = 4;
    constexpr int kLongMode = 6;
    switch (IniReadInteger(options, kIniNoSection, "AddrMode", 0)) {
        case kShortMode: return 1'000;
        case kLongMode: return 100'000;
        default: return 10'000;
    }
}

// The device that a record stands for: in its new place and at its new address, otherwise as it came.
DeviceRow DeviceOf(const ChangedRecord& record) {
    return {.id = record.Original("DEVICE_ID").AsInt(),
            .nodeId = record.CurrentValue("NODE_ID").AsInt(),
            .parentId = record.CurrentValue("PARENT_ID").AsInt(),
            .name = record.Original("DEVICE_NAME").AsString(),
            .hwName = record.Original("HW_NAME").AsString(),
            .ieType = record.Original("IE_TYPE").AsInt(),
            .hwType = record.Original("HW_TYPE").AsInt(),
            .ioType = record.Original("IO_TYPE").AsInt(),
            .indexType = IndexType{record.CurrentValue("INDEX_TYPE").AsInt()},
            .nIndex = record.CurrentValue("N_INDEX").AsInt(),
            .sIndex = record.CurrentValue("S_INDEX").AsString(),
            .width = std::max(record.Original("N_INDEX_SIZE").AsInt(), 1)};
}

class DeviceChange {
public:
    DeviceChange(PacketRules& packet, ChangedRecord& record) : packet_(packet), record_(record) {}

    void Run();

private:
    void CheckReferences();
    void AlignAddressColumns();
    void AssignAddress();
    void TypeModbusRegister();
    const std::string& ModbusDeviceOptions();
    NumberBand RegisterTable(std::int32_t address);
    void CheckExclusive();
    void CheckAloneOnNode();
    std::string Refusal(Exclusive rule, const DeviceRow& rival);
    std::string OneOfAKind(const std::string& what);
    std::string ParentTitle();

    DeviceKind OwnKind() const { return {.hwType = device_.hwType, .ioType = device_.ioType}; }
    DeviceKind OwnDirection() const { return {.ioType = device_.ioType}; }

    PacketRules& packet_;
    ChangedRecord& record_;
    DeviceRow device_ = DeviceOf(record_);
    const ObjectTitle node_ = packet_.TitleOf(kNodes, device_.nodeId);
    std::optional<std::string> modbusOptions_;  // read once, when asked for
};

void DeviceChange::Run() {
    packet_.CheckRowRights(record_, kDevices.table);
    CheckReferences();
    const bool moved = record_.Changes("PARENT_ID") || record_.Changes("NODE_ID");
    const bool readdressed = record_.Changes("N_INDEX") || record_.Changes("S_INDEX");
    if (readdressed) AlignAddressColumns();
    if (record_.IsInsert()) {
        packet_.AssignNumber(record_, kDevices);
        AssignAddress();
    }
    if (record_.IsInsert() || moved || readdressed) {
        TypeModbusRegister();
        CheckExclusive();
    }
    packet_.Journal(record_, kDeviceTexts, device_.Title(), record_.Original(kDevices.number).AsInt(), node_.name,
                    node_.number);
}

void DeviceChange::CheckReferences() {
    if (record_.NewValue("PARENT_ID") == Variant{0}) record_.SetNewValue("PARENT_ID", Variant::Null());
    packet_.CheckReference(record_, "NODE_ID", kNodes);
    packet_.CheckReference(record_, "PARENT_ID", kDevices);
    packet_.CheckReference(record_, "POINT_ID", kPoints);
}

void DeviceChange::AlignAddressColumns() {
    if (device_.indexType == IndexType::Number) {
        record_.SetNewValue("S_INDEX", std::to_string(record_.NewValue("N_INDEX").AsInt()));
    } else if (device_.indexType == IndexType::Text) {
        record_.SetNewValue("N_INDEX", 0);
    }
    device_ = DeviceOf(record_);
}

void DeviceChange::AssignAddress() {
    using enum AutoIndex;
    const AutoIndex mode{record_.NewValue("F_AUTOINDEX").AsInt()};
    const bool byText = device_.indexType == IndexType::Text;
    if (mode == None || !(byText || device_.indexType == IndexType::Number)) return;

    AddressSearch search{
        .kind = {},
        .indexType = device_.indexType,
        .width = device_.width,
        .textSize = record_.SizeOf("S_INDEX"),
        .start = byText ? SplitAddress(device_.sIndex, device_.nIndex) : DeviceAddress{.number = device_.nIndex}};
    if (mode == KindFromNewest || mode == KindFromOwn) search.kind = OwnKind();
    if (mode == DirectionFromNewest || mode == DirectionFromOwn) search.kind = OwnDirection();
    // A register stays in the table that its first digit names: counting on from an input register would make a
    // holding register read the input register's table.
    if (device_.hwType == kModbusReadRegister && !byText) search.kind.numbers = RegisterTable(device_.nIndex);

    DeviceFamily& siblings = packet_.Devices().SiblingsOf(device_);
    const bool fromNewest = mode == KindFromNewest || mode == DirectionFromNewest || mode == AllFromNewest;
    if (const DeviceRow* newest = fromNewest ? siblings.Newest(search.kind) : nullptr) {
        const auto ownNumber = static_cast<std::int32_t>(search.start.number);
        search.start = byText ? SplitAddress(newest->sIndex, ownNumber) : DeviceAddress{.number = newest->nIndex};
    }

    const DeviceAddress found = siblings.FindFreeAddress(search, device_.id);
    record_.SetNewValue("N_INDEX", byText ? 0 : found.number);
    record_.SetNewValue("S_INDEX", ComposeAddress(found, search.textSize));
    device_ = DeviceOf(record_);
}

void DeviceChange::TypeModbusRegister() {
    const auto type = static_cast<TBasicType>(record_.Original("DA_TYPE").AsInt());
    if (device_.hwType != kModbusReadRegister || type == TBasicType::Dint || type == TBasicType::Real) return;
    switch (RegisterClass{device_.nIndex / RegisterClassSize(ModbusDeviceOptions())}) {
        case RegisterClass::Coil:
        case RegisterClass::DiscreteInput: return record_.SetNewValue("DA_TYPE", static_cast<int>(TBasicType::Bool));
        case RegisterClass::InputRegister:
        case RegisterClass::HoldingRegister: return record_.SetNewValue("DA_TYPE", static_cast<int>(TBasicType::Int));
    }
}

// The addresses of the table that `address` lies in: with five digits, 40001 lies in 40000 to 49999.
NumberBand DeviceChange::RegisterTable(std::int32_t address) {
    const std::int64_t size = RegisterClassSize(ModbusDeviceOptions());
    const std::int64_t first = address / size * size;
    return {.first = first, .last = first + size - 1};
}

const std::string& DeviceChange::ModbusDeviceOptions() {
    if (modbusOptions_) return *modbusOptions_;
    auto owner = packet_.Devices().Read(device_.parentId);
    if (owner && owner->hwType == kModbusRegisterGroup) owner = packet_.Devices().Read(owner->parentId);
    return modbusOptions_.emplace(owner && owner->hwType == kModbusRtuDevice ? owner->options : std::string{});
}

void DeviceChange::CheckExclusive() {
    using enum Exclusive;
    const Exclusive rule{record_.Original("F_EXCLUSIVE").AsInt()};
    if (rule == KindOnNode) return CheckAloneOnNode();
    if (rule < Kind || rule > Address) return;
    DeviceKind kind;
    if (rule == Kind || rule == KindAtAddress) kind = OwnKind();
    if (rule == DirectionAtAddress) kind = OwnDirection();
    const DeviceRow* rival = packet_.Devices().SiblingsOf(device_).FindRival(device_, kind, rule != Kind);
    if (rival) throw EVelConnection{Refusal(rule, *rival)};
}

void DeviceChange::CheckAloneOnNode() {
    const auto rival = packet_.FirstRow(
        "SELECT 1 FROM CFG_DEVICES WHERE CONFIG_ID = 1 AND NODE_ID = ? AND DEVICE_ID <> ? AND IE_TYPE = ? "
        "AND HW_TYPE = ? AND COALESCE(IO_TYPE, 0) = ?",
        {device_.nodeId, device_.id, device_.ieType, device_.hwType, device_.ioType});
    if (!rival) return;
    const std::string_view pattern =
        device_.ieType == kInputOutputDevice
            ? "Узел \"%s\" может иметь только одно устройство ввода-вывода \"%s\""_cp
            : "Узел \"%s\" может иметь только одно устройство сервера и экспорта данных \"%s\""_cp;
    throw EVelConnection{Format(pattern, node_.name, device_.hwName.empty() ? device_.name : device_.hwName)};
}

std::string_view DirectionRefusal(std::int32_t ioType) {
    switch (ioType) {
        case kInputDevice: return "Устройство \"%s\" может иметь только одно устройство ввода с адресом \"%s\""_cp;
        case kOutputDevice: return "Устройство \"%s\" может иметь только одно устройство вывода с адресом \"%s\""_cp;
        default: return "Устройство \"%s\" может иметь только одно устройство с адресом \"%s\""_cp;
    }
}

std::string DeviceChange::Refusal(Exclusive rule, const DeviceRow& rival) {
    if (rule == Exclusive::Kind) return OneOfAKind(device_.hwName);
    if (rule == Exclusive::KindAtAddress) return OneOfAKind(device_.Title());
    const std::string parent = ParentTitle();
    const std::string address = device_.indexType == IndexType::Number ? std::to_string(rival.nIndex) : rival.sIndex;
    if (rule == Exclusive::DirectionAtAddress) return Format(DirectionRefusal(device_.ioType), parent, address);
    switch (device_.indexType) {
        case IndexType::Number:
            return Format("Устройство \"%s\" может иметь только одно устройство с номером \"%s\""_cp, parent, address);
        case IndexType::Text:
            return Format("Устройство \"%s\" может иметь только одно устройство с именем \"%s\""_cp, parent, address);
        default:
            return Format("Устройство \"%s\" уже имеет устройство \"%s\""_cp, parent,
                          rival.name.empty() ? rival.hwName : rival.name);
    }
}

std::string DeviceChange::OneOfAKind(const std::string& what) {
    if (device_.parentId == 0)
        return Format("Узел \"%s\" может иметь только одно устройство \"%s\""_cp, node_.name, what);
    return Format("Устройство \"%s\" может иметь только одно устройство \"%s\""_cp, ParentTitle(), what);
}

std::string DeviceChange::ParentTitle() {
    if (device_.parentId == 0) return {};
    const auto parent = packet_.Devices().Read(device_.parentId);
    return parent ? parent->Title() : "?";
}

}  // namespace

void DeviceRule(PacketRules& packet, ChangedRecord& record) {
    DeviceChange{packet, record}.Run();
    // Either of these reaches the device's children as well.
    if (record.IsDelete()) return packet.Devices().Stale();
    if (record.Changes(kDevices.id)) return packet.Devices().Forget();
    packet.Devices().Touch(record.Original(kDevices.id).AsInt());
}

}  // namespace velmora
