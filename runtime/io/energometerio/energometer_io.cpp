#include "runtime/io/energometerio/energometer_io.h"

#include <bit>
#include <climits>
#include <cstring>
#include <unordered_map>

namespace velmora {
namespace {

constexpr int kFirstModelType = 3000;
constexpr int kTariffHw = 154;
constexpr int kCe304 = 5;
constexpr int kCe102m = 8;
constexpr int kFirstTariffGroup = 500;

// The block is one section; a tariff is an element of its parameter's array.
constexpr int kFlat = 0;
constexpr BlockSection kSections[] = {{0, 0, 1}};
constexpr int kMostTariffs = 8;

struct ModelInfo {
    std::string_view name;
    int highestTariff;
    int highestTariffParameter;
};

constexpr ModelInfo kModels[] = {{"CE300", 0, 2}, {"CE301", 5, 2}, {"CE302", 0, 4}, {"CE303", 5, 4},
                                 {"CE304", 7, 6}, {"CE201", 4, 1}, {"CE208", 4, 4}, {"CE102M", 4, 1}};

const ModelInfo* ModelOf(int model) {
    return model >= 1 && model <= std::ssize(kModels) ? &kModels[model - 1] : nullptr;
}

// The highest parameter of a group directly under a meter; 0 for a group that needs a tariff.
int HighestParameter(int group) {
    switch (group) {
        case 100: return 2;
        case 200: return 23;
        case 230: return 1;
        case 240: return 2;
        case 300: return 5;
        case 400: return 51;
        case 500: return 4;
        default: return 0;
    }
}

constexpr std::uint32_t kAllModels = 0;

constexpr std::uint32_t Models(std::initializer_list<int> models) {
    std::uint32_t bits = 0;
    for (const int model : models) bits |= 1U << model;
    return bits;
}

// A point's group and parameter, for the models that read it so, with the mask bits it asks for and where it reads.
struct MapRow {
    int group;
    int number;
    int tariff;  // 0 for a value of its own
    std::uint32_t models;
    int maskWord;
    std::uint32_t maskBits;
    BlockParameter read;
};

using enum BlockType;

BlockParameter Value(int offset, BlockType type, int word, std::uint32_t bit, double scale = 1) {
    return {kFlat, 0, offset, type, word, std::countr_zero(bit), scale};
}

BlockParameter NoValue() {
    return {kFlat, 0, 0, Zero, 0, -1};
}

std::vector<MapRow> BuildMap() {
    std::vector<MapRow> rows;
    const auto add = [&](int group, int number, std::uint32_t models, int word, std::uint32_t mask, BlockParameter read,
                         int tariff = 0) {
        rows.push_back({group, number, tariff, models, word, mask, read});
    };
    const auto plain = [&](int group, int number, int offset, BlockType type, int word, std::uint32_t bit,
                           double scale = 1) {
        add(group, number, kAllModels, word, bit, Value(offset, type, word, bit, scale));
    };

    // The clock: good only with both its time and its date.
    for (const auto& [number, offset, type] : {std::tuple{1, 20, PackedClock}, std::tuple{2, 12, PackedClockLead}}) {
        BlockParameter clock = Value(offset, type, 0, 0x1);
        clock.alsoNeeds = 0x2;
        add(100, number, kAllModels, 0, 0x3, clock);
    }

    // Settings, whose first three differ by model.
    const std::uint32_t ce301and303 = Models({2, 4});
    const std::uint32_t ce304 = Models({kCe304});
    const std::uint32_t ce2xx = Models({6, 7, 8});
    const std::uint32_t ce300and302 = Models({1, 3});
    add(200, 1, ce301and303, 0, 0x3C, Value(28, Int32, 0, 0x4));
    add(200, 2, ce301and303, 0, 0x38, Value(32, Int32, 0, 0x8));
    add(200, 3, ce301and303, 0, 0x38, Value(36, Int32, 0, 0x10));
    add(200, 1, ce304, 0, 0xA0, Value(48, Flag, 0, 0x80));
    add(200, 2, ce304, 0, 0xA0, Value(0, Zero, 0, 0x80));
    add(200, 3, ce304, 0, 0xA0, Value(48, LowNibble, 0, 0x80));
    add(200, 1, ce2xx, 0, 0x60, NoValue());
    add(200, 2, ce2xx, 0, 0x60, Value(44, HighByte, 0, 0x40));
    add(200, 3, ce2xx, 0, 0x60, Value(44, LowByte, 0, 0x40));
    for (int number = 1; number <= 3; ++number) add(200, number, ce300and302, 0, 0x20, NoValue());
    plain(200, 4, 40, HighByte, 0, 0x20);
    plain(200, 5, 40, LowByte, 0, 0x20);
    plain(200, 6, 52, Real32, 0, 0x100);
    plain(200, 7, 56, Real32, 0, 0x200);
    plain(200, 8, 60, Real32, 0, 0x400);
    plain(200, 9, 64, Real32, 0, 0x800);
    plain(200, 10, 84, Int32, 0, 0x10000);
    for (int element = 0; element < 3; ++element) plain(200, 11 + element, 88 + 4 * element, Real32, 0, 0x20000);
    plain(200, 14, 68, Real32, 0, 0x4000);
    plain(200, 15, 72, Real32, 0, 0x2000);
    plain(200, 16, 76, Real32, 0, 0x1000);
    plain(200, 17, 80, Real32, 0, 0x8000, 0.01);
    for (int element = 0; element < 6; ++element) plain(200, 18 + element, 100 + 4 * element, Int32, 0, 0x40000);

    // Identity and state.
    plain(230, 1, 124, Int32, 0, 0x80000);
    plain(240, 1, 128, Int32, 0, 0x100000);
    plain(240, 2, 132, Int32, 0, 0x200000);
    plain(300, 1, 136, Int32, 0, 0x400000);
    plain(300, 2, 136, Int32, 0, 0x400000);
    plain(300, 3, 144, Real32, 0, 0x800000);
    plain(300, 4, 148, Int32, 0, 0x1000000);
    plain(300, 5, 152, Int32, 0, 0x2000000);

    // Instantaneous values: `elements` of the array at `offset`, for parameters from `first` on.
    const auto array = [&](int first, int offset, std::initializer_list<int> elements, std::uint32_t bit,
                           std::uint32_t models = kAllModels) {
        int number = first;
        for (const int element : elements) {
            add(400, number++, models, 1, bit, Value(offset + 4 * element, Real32, 1, bit));
        }
    };
    const std::uint32_t notCe304 = ~ce304 & 0x1FE;
    plain(400, 1, 156, Real32, 1, 0x1);
    array(2, 160, {0, 1, 2}, 0x2);
    array(5, 172, {0, 1, 2}, 0x4);
    array(8, 184, {0, 1, 3}, 0x8);
    array(11, 184, {0, 1, 2}, 0x8, Models({kCe304, kCe102m}));
    array(11, 248, {0, 1, 2}, 0x80, ~Models({kCe304, kCe102m}) & 0x1FE);
    array(14, 200, {0, 1, 3}, 0x10);
    array(17, 200, {0, 1, 2}, 0x10, ce304);
    array(17, 264, {0, 1, 2}, 0x100, notCe304);
    array(20, 216, {3}, 0x20);
    array(23, 216, {0, 1, 2}, 0x20);
    array(26, 232, {3}, 0x40);
    array(27, 232, {0, 1, 2}, 0x40);
    array(30, 280, {0, 1, 2}, 0x200);
    array(33, 292, {0, 1, 2}, 0x400);
    array(36, 304, {0, 1, 2}, 0x800);
    array(39, 316, {3, 0, 1, 2}, 0x1000, ce304);
    array(39, 316, {0, 1, 2, 3}, 0x1000, notCe304);
    array(43, 348, {3, 0, 1, 2}, 0x4000, ce304);
    array(43, 348, {0, 1, 2, 3}, 0x4000, notCe304);
    array(47, 332, {3}, 0x2000);
    array(48, 332, {0, 1, 2}, 0x2000);
    plain(400, 51, 364, Real32, 1, 0x8000);

    // Energies by tariff: element t of the parameter's array of `values`. A tariff beyond the array (6 and 7 of a
    // CE304 in an array of six) is asked for but has no value.
    const auto tariffs = [&](int group, std::uint32_t models, int count, int offset, int values, int word,
                             std::uint32_t firstBit) {
        for (int parameter = 0; parameter < count; ++parameter) {
            const std::uint32_t bit = firstBit << parameter;
            const int array = offset + 4 * values * parameter;
            for (int tariff = 0; tariff < kMostTariffs; ++tariff) {
                add(group, parameter + 1, models, word, bit,
                    tariff < values ? Value(array + 4 * tariff, Real32, word, bit) : NoValue(), tariff);
            }
        }
    };
    tariffs(500, notCe304, 4, 368, 6, 1, 0x10000);
    tariffs(500, ce304, 6, 464, 8, 1, 0x100000);
    int offset = 656;
    std::uint32_t bit = 0x1;
    for (const int group : {510, 520, 530, 540, 610, 620}) {
        tariffs(group, kAllModels, 4, offset, 6, 2, bit);
        offset += 4 * 24;
        bit <<= 4;
    }
    return rows;
}

class Map {
public:
    Map() : rows_{BuildMap()} {
        for (const MapRow& row : rows_) byNumber_.emplace(Key(row.group, row.number, row.tariff), &row);
    }

    const MapRow* Find(int group, int number, int tariff, int model) const {
        const auto [first, last] = byNumber_.equal_range(Key(group, number, tariff));
        for (auto at = first; at != last; ++at) {
            const std::uint32_t models = at->second->models;
            if (models == kAllModels || (models >> model & 1) != 0) return at->second;
        }
        return nullptr;
    }

private:
    static std::int64_t Key(int group, int number, int tariff) {
        return static_cast<std::int64_t>(group) << 32 | static_cast<std::int64_t>(tariff) << 16 | (number & 0xFFFF);
    }

    std::vector<MapRow> rows_;
    std::unordered_multimap<std::int64_t, const MapRow*> byNumber_;
};

const Map& TheMap() {
    static const Map map;
    return map;
}

const BlockMeter kMeter{{}, kSections};

constexpr ChainLevel kMeterLevel{.types = {kFirstModelType, kFirstModelType + 7}};
constexpr ChainLevel kGroup{.types = {kHwGroup}};
constexpr ChainLevel kTariff{.types = {kTariffHw}};
constexpr ChainLevel kParameter{.types = {kHwParameter}, .givesDirection = true};

ChainMatcher Chains() {
    return {kIoChains,
            {{kSerialPortLevel, kMeterLevel},
             {kSerialPortLevel, kMeterLevel, kGroup, kParameter},
             {kSerialPortLevel, kMeterLevel, kGroup, kTariff, kParameter}}};
}

std::uint32_t QualityWord(ByteView data, int word) {
    std::uint32_t quality = 0;
    std::memcpy(&quality, data.data() + word * sizeof quality, sizeof quality);
    return quality;
}

}  // namespace

int EnergometerExports::CreateDevice(int line, const MeterIoDevice& device) {
    const auto& masks = device.masks;
    return EnergometerCreateDevice(line, static_cast<std::uint16_t>(device.model), device.address,
                                   device.password.c_str(), masks.data());
}

void EnergometerExports::SetMasks(int line, const MeterIoDevice& device) {
    EnergometerSetDeviceParamMask(line, device.handle, device.masks.data());
}

EnergometerIo::EnergometerIo(const TaskFrame& frame) : MeterTask{frame, Chains(), "CE303", kMeter} {}

MeterAddress EnergometerIo::Resolve(DeviceChain& chain) {
    const DeviceRecord& meterRow = chain[kMeterLevel];
    const DeviceRecord* groupRow = chain.Find(kGroup);
    const DeviceRecord* tariffRow = chain.Find(kTariff);
    const DeviceRecord* parameterRow = chain.Find(kParameter);
    const int model = meterRow.hwType - (kFirstModelType - 1);
    const ModelInfo& info = *ModelOf(model);
    chain.Require(meterRow.nIndex, {0, INT_MAX}, "device address");
    const int group = groupRow ? groupRow->nIndex : 0;
    const int tariff = tariffRow ? tariffRow->nIndex : 0;
    if (parameterRow) {
        if (tariffRow) {
            chain.Require(tariff, {0, info.highestTariff}, "tariff number");
            chain.Require(parameterRow->nIndex, {1, info.highestTariffParameter}, "param number");
        } else {
            chain.Require(parameterRow->nIndex, {1, HighestParameter(group)}, "param number");
        }
    }
    if (!chain.Usable()) return {};

    Line& line = AddLine(chain.Top());
    Device& device = Lines().AddDevice(line, {meterRow.nIndex, model}, [&](Device& added) {
        constexpr std::size_t kLongestPassword = 15;
        added.Configure(meterRow, kEnergometerDataSize);
        added.model = model;
        added.password = DeviceOptions{meterRow}.Text("Password", "296418").substr(0, kLongestPassword);
    });
    MeterAddress found{.line = &line, .device = &device};
    if (!parameterRow) return found;
    found.group = group;
    found.number = parameterRow->nIndex;
    found.tariff = tariff;
    // Under a tariff only the energy groups have values; a settings or instantaneous row there reads nothing.
    if (tariffRow && group < kFirstTariffGroup) return found;
    if (const MapRow* row = TheMap().Find(group, found.number, tariff, model)) {
        device.masks[row->maskWord] |= row->maskBits;
        found.parameter = &row->read;
    }
    return found;
}

void EnergometerIo::Invalidate(Bytes& data) const {
    std::memset(data.data(), 0, kEnergometerMaskWords * sizeof(std::uint32_t));
}

bool EnergometerIo::IsHealthy(const MeterAddress& address) const {
    const ByteView data = address.device->data;
    return QualityWord(data, 0) != 0 || QualityWord(data, 1) != 0 || QualityWord(data, 2) != 0;
}

void EnergometerIo::DumpDevices(const Line& line) const {
    for (const MeterIoDevice& device : line.devices) {
        const ModelInfo* model = ModelOf(device.model);
        const MeterAddress address{.device = const_cast<MeterIoDevice*>(&device)};
        LogPrintf(kLogRuntime, "  Device %d: type %s, state %s\n", device.address,
                  model ? std::string{model->name} : StrPrintf("%d", device.model),
                  IsHealthy(address) ? "ONLINE" : "OFFLINE");
        LogPrintf(kLogRuntime, "    Options: Password=%s, OfflineFilter=%d, TZ=\"%s\"\n", "******",
                  device.validity.Tolerance(), device.zoneText);
        const auto& masks = device.masks;
        const ByteView data = device.data;
        LogPrintf(kLogRuntime, "    Data: scan params 0x%08X/0x%08X/0x%08X\n", masks[0], masks[1], masks[2]);
        LogPrintf(kLogRuntime, "    Data: quality 0x%08X/0x%08X/0x%08X\n", QualityWord(data, 0), QualityWord(data, 1),
                  QualityWord(data, 2));
        for (const EnergometerParameter& parameter : kEnergometerParameters) {
            const std::string values = EnergometerValuesText(data, parameter);
            const bool good = (QualityWord(data, parameter.word) & parameter.bit) != 0;
            LogPrintf(kLogRuntime, "      %s         %s\t\t%s\n", parameter.label, values, good ? "GOOD" : "BAD");
        }
    }
}

std::string EnergometerIo::Describe(const Link& link) const {
    const MeterAddress& address = link.address;
    const int meter = address.device ? address.device->address : 0;
    if (link.direction == IoType::Diagnostic) {
        return StrPrintf("line %s, device %d, value %g", address.line->name, meter, link.LastValue());
    }
    const std::string tariff =
        address.group >= kFirstTariffGroup ? StrPrintf("tariff %d, ", address.tariff) : std::string{};
    return StrPrintf("line %s, device %d, group %d, %sparam %d, value %g", address.line->name, meter, address.group,
                     tariff, address.number, link.LastValue());
}

}  // namespace velmora
