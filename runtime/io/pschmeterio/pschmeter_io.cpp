#include "runtime/io/pschmeterio/pschmeter_io.h"

#include <cstring>

namespace velmora {
namespace {

constexpr int kFirstMeterHw = 1900;
constexpr int kMeterTypes = 6;
constexpr int kHighestParameter = 26;
constexpr std::size_t kLongestPassword = 5;
constexpr int kDeviceId = 12;
constexpr int kDeviceVersion = 15;

constexpr std::string_view kTypeNames[] = {"PSCH-3TA.04", "PSCH-3TA.07", "PSCH-3TA.08",
                                           "SEB-2A.07",   "SEB-2A.08",   "PSCH-3A.06T"};

constexpr BlockSection kSections[] = {{0, 0, 1}};

using enum BlockType;

// Parameter n is good by bit n - 1. A time is a leading byte, then hour, minute, second, day, month and year.
constexpr BlockParameter Value(int number, int offset, BlockType type, std::string_view label) {
    return {0, number, offset, type, 0, number - 1, 1, label};
}

// In the order of the dump.
constexpr BlockParameter kParameters[] = {
    Value(1, 5, DeviceTime, "DateTime"),
    Value(2, 12, Real32, "PowerLimit"),
    Value(3, 16, Real32, "EnergyLimit"),
    Value(4, 20, Real64, "Tariff1"),
    Value(5, 28, Real64, "Tariff2"),
    Value(6, 36, Real64, "Tariff3"),
    Value(7, 44, Real64, "Tariff4"),
    Value(8, 52, Real64, "Overload1"),
    Value(9, 60, Real64, "Overload2"),
    Value(10, 68, Real64, "Overload3"),
    Value(11, 76, Real64, "Overload4"),
    {0, kDeviceId, 84, Zero, 0, -1, 1, "DeviceID"},
    {0, kDeviceVersion, 100, Zero, 0, -1, 1, "DeviceVer"},
    Value(13, 98, Int8, "ConsumerType"),
    Value(14, 99, Int8, "LoadControl"),
    Value(16, 104, Int8, "DstSwitch"),
    Value(17, 105, Int8, "DstStatus"),
    Value(18, 106, Int8, "OneTariff1"),
    Value(19, 107, Int8, "OneTariff4"),
    Value(20, 109, DeviceTime, "CaseOpenTime"),
    Value(21, 117, DeviceTime, "PowerOnTime"),
    Value(22, 125, DeviceTime, "PowerOffTime"),
    Value(23, 133, DeviceTime, "TimeCorrect"),
    Value(24, 140, Real32, "Power"),
    Value(25, 144, Real32, "Power30"),
    Value(26, 148, Real32, "Energy30"),
};

const BlockMeter kMeter{kParameters, kSections};

constexpr ChainLevel kMeterLevel{.types = {kFirstMeterHw, kFirstMeterHw + kMeterTypes - 1}};
constexpr ChainLevel kParameter{.types = {kHwParameter}, .givesDirection = true};

ChainMatcher Chains() {
    return {kIoChains, {{kSerialPortLevel, kMeterLevel}, {kSerialPortLevel, kMeterLevel, kParameter}}};
}

std::uint32_t QualityOf(ByteView data) {
    std::uint32_t quality = 0;
    std::memcpy(&quality, data.data(), sizeof quality);
    return quality;
}

// The characters of a field, a 0 shown as "?".
std::string CharacterText(ByteView data, int offset) {
    const char code = static_cast<char>(data[offset]);
    return std::string(1, code == 0 ? '?' : code);
}

std::string RawText(ByteView data, int offset, std::size_t size) {
    const std::string_view text = AsText(data.subspan(offset, size));
    return std::string{text.substr(0, text.find('\0'))};
}

}  // namespace

PschmeterIo::PschmeterIo(const TaskFrame& frame) : MeterTask{frame, Chains(), "PSCH", kMeter} {}

MeterAddress PschmeterIo::Resolve(DeviceChain& chain) {
    const DeviceRecord& meterRow = chain[kMeterLevel];
    const DeviceRecord* parameterRow = chain.Find(kParameter);
    chain.Require(meterRow.nIndex, {0, kPschHighestAddress}, "device address");
    if (parameterRow) chain.Require(parameterRow->nIndex, {1, kHighestParameter}, "param number");
    if (!chain.Usable()) return {};

    const int type = meterRow.hwType - (kFirstMeterHw - 1);
    Line& line = AddLine(chain.Top());
    Device& device = Lines().AddDevice(line, {meterRow.nIndex, type}, [&](Device& added) {
        added.Configure(meterRow, kPschDataSize);
        added.model = type;
        added.password = DeviceOptions{meterRow}.Text("Password", "38571").substr(0, kLongestPassword);
    });
    MeterAddress found{.line = &line, .device = &device};
    if (!parameterRow) return found;
    found.number = parameterRow->nIndex;
    if (found.number != kDeviceId && found.number != kDeviceVersion) device.masks[0] |= 1U << (found.number - 1);
    found.parameter = Meter().Find(0, found.number);
    return found;
}

void PschmeterIo::Invalidate(Bytes& data) const {
    std::memset(data.data(), 0, sizeof(std::uint32_t));
}

bool PschmeterIo::IsHealthy(const MeterAddress& address) const {
    return (QualityOf(address.device->data) & address.device->masks[0]) != 0;
}

void PschmeterIo::DumpDevices(const Line& line) const {
    constexpr int kLabelWidth = 14;
    for (const MeterIoDevice& device : line.devices) {
        const ByteView data = device.data;
        const std::uint32_t quality = QualityOf(data);
        const bool online = (quality & device.masks[0]) != 0;
        const std::string_view type =
            device.model >= 1 && device.model <= kMeterTypes ? kTypeNames[device.model - 1] : "?";
        LogPrintf(kLogRuntime, "  Device %03d: type %s, state %s\n", device.address, type,
                  online ? "ONLINE" : "OFFLINE");
        LogPrintf(kLogRuntime, "    Options: Password=%s, OfflineFilter=%d, TZ=\"%s\"\n", "*****",
                  device.validity.Tolerance(), device.zoneText);
        LogPrintf(kLogRuntime, "    Data: scan params 0x%08X, quality 0x%08X\n", device.masks[0], quality);
        for (const BlockParameter& parameter : kParameters) {
            std::string value;
            int bit = parameter.bit;
            if (parameter.number == kDeviceId) {
                value = RawText(data, parameter.offset, 12);
                bit = 11;
            } else if (parameter.number == kDeviceVersion) {
                value = RawText(data, parameter.offset, 2);
                bit = 14;
            } else if (parameter.type == Int8 && parameter.number != 13) {
                value = CharacterText(data, parameter.offset);
            } else if (parameter.type == Real32 || parameter.type == Real64) {
                value = StrPrintf("%g", Meter().Read(data, parameter, 1, {}).first);
            } else {
                value = Meter().Text(data, parameter, 1);
            }
            LogPrintf(kLogRuntime, "      %-*s%s\t\t%s\n", kLabelWidth, parameter.label, value,
                      (quality >> bit & 1) != 0 ? "GOOD" : "BAD");
        }
    }
}

}  // namespace velmora
