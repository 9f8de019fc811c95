#include "core/format/formats.h"
#include "drivers/devices/common/meter_line.h"
#include "drivers/devices/energometer/ce303_device.h"

namespace velmora {

using ce303::Device;

namespace {

constexpr std::size_t kLongestPassword = 15;

bool IsLineType(int type) {
    return type == 1;
}

const MeterProfile kProfile{.thread = {.name = "energometer.com", .version = "4.0.27.4"},
                            .devicesPerLine = 256,
                            .bufferSize = 180,
                            .serial = {.dump = ce303::DumpFrame},
                            .defaults = {.baudRate = 9600,
                                         .dataBits = 7,
                                         .parity = 'E',
                                         .stopBits = 1,
                                         .firstByteTimeout = 3500,
                                         .lastByteTimeout = 200,
                                         .retryCount = 3,
                                         .scanDelay = 4000},
                            .acceptsType = IsLineType,
                            .checkOn = ce303::CheckAnswer};

MeterLines<Device> lines{kProfile};

ce303::Masks MasksOf(const std::uint32_t* words) {
    return {words[0], words[1], words[2]};
}

}  // namespace

using enum EnergometerValue;

const std::array<EnergometerParameter, 76> kEnergometerParameters = {{
    // clang-format off
    {"TIME_", "TIME_", 20, 1, Time, 0, 0x1},
    {"DATE_", "DATE_", 24, 1, Date, 0, 0x2},
    {"TRSUM", "TRSUM", 28, 1, Integer, 0, 0x4},
    {"MOSUM", "MOSUM", 32, 1, Integer, 0, 0x8},
    {"MOWIN", "MOWIN", 36, 1, Integer, 0, 0x10},
    {"HOURS", "HOURS", 40, 1, Integer, 0, 0x20},
    {"TRANS", "TRANS", 44, 1, Integer, 0, 0x40},
    {"CFGSW", "CFGSW", 48, 1, Integer, 0, 0x80},
    {"FCCUR", "FCCUR", 52, 1, Real, 0, 0x100},
    {"FCVOL", "FCVOL", 56, 1, Real, 0, 0x200},
    {"LEVUP", "LEVUP", 60, 1, Real, 0, 0x400},
    {"LEVDN", "LEVDN", 64, 1, Real, 0, 0x800},
    {"LECUP", "LECUP", 68, 1, Real, 0, 0x4000},
    {"LECDN", "LECDN", 72, 1, Real, 0, 0x2000},
    {"LECOF", "LECOF", 76, 1, Real, 0, 0x1000},
    {"LEVFQ", "LEVFQ", 80, 1, Real, 0, 0x8000},
    {"CONDI", "CONDI", 84, 1, Integer, 0, 0x10000},
    {"RES00", "RES00", 88, 3, Real, 0, 0x20000},
    {"KAN00", "KAN00", 100, 6, Integer, 0, 0x40000},
    {"IDPAS", "IDPAS", 124, 1, Integer, 0, 0x80000},
    {"MODEL", "MODEL", 128, 1, Integer, 0, 0x100000},
    {"COMPL", "COMPL", 132, 1, Integer, 0, 0x200000},
    {"STAT_", "STAT_", 136, 2, Integer, 0, 0x400000},
    {"V_BAT", "V_BAT", 144, 1, Real, 0, 0x800000},
    {"CPHAS", "CPHAS", 148, 1, Integer, 0, 0x1000000},
    {"COVER", "COVER", 152, 1, Integer, 0, 0x2000000},
    {"FREQU", "FREQU", 156, 1, Real, 1, 0x1},
    {"VOLTA", "VOLTA", 160, 3, Real, 1, 0x2},
    {"CURRE", "CURRE", 172, 3, Real, 1, 0x4},
    {"POWEP", "POWEP", 184, 4, Real, 1, 0x8},
    {"POWEQ", "POWEQ", 200, 4, Real, 1, 0x10},
    {"POWES", "POWES", 216, 4, Real, 1, 0x20},
    {"POWEL", "POWEL", 232, 4, Real, 1, 0x40},
    {"POWPP", "POWPP", 248, 3, Real, 1, 0x80},
    {"POWPQ", "POWPQ", 264, 3, Real, 1, 0x100},
    {"CORUU", "CURUU", 280, 3, Real, 1, 0x200},
    {"CORIU", "CORIU", 292, 3, Real, 1, 0x400},
    {"CORII", "CORII", 304, 3, Real, 1, 0x800},
    {"COS_f", "COS_f", 316, 4, Real, 1, 0x1000},
    {"SIN_f", "SIN_f", 332, 4, Real, 1, 0x2000},
    {"TAN_f", "TAN_f", 348, 4, Real, 1, 0x4000},
    {"VNULL", "VNULL", 364, 1, Real, 1, 0x8000},
    {"ET0PE", "ET0PE", 368, 6, Real, 1, 0x10000},
    {"ET0PI", "ET0PI", 392, 6, Real, 1, 0x20000},
    {"ET0QE", "ET0QE", 416, 6, Real, 1, 0x40000},
    {"ET0QI", "ET0QI", 440, 6, Real, 1, 0x80000},
    {"ENT01", "ENT01", 464, 8, Real, 1, 0x100000},
    {"ENT02", "ENT02", 496, 8, Real, 1, 0x200000},
    {"ENT03", "ENT03", 528, 8, Real, 1, 0x400000},
    {"ENT04", "ENT04", 560, 8, Real, 1, 0x800000},
    {"ENT05", "ENT05", 592, 8, Real, 1, 0x1000000},
    {"ENT06", "ENT06", 624, 8, Real, 1, 0x2000000},
    {"ENMPE", "ENMPE", 656, 6, Real, 2, 0x1, true},
    {"ENMPI", "ENMPI", 680, 6, Real, 2, 0x2, true},
    {"ENMQE", "ENMQE", 704, 6, Real, 2, 0x4, true},
    {"ENMQI", "ENMQI", 728, 6, Real, 2, 0x8, true},
    {"ENDPE", "ENDPE", 752, 6, Real, 2, 0x10, false, true},
    {"ENDPI", "ENDPI", 776, 6, Real, 2, 0x20, false, true},
    {"ENDQE", "ENDQE", 800, 6, Real, 2, 0x40, false, true},
    {"ENDQI", "ENDQI", 824, 6, Real, 2, 0x80, false, true},
    {"EAMPE", "EAMPE", 848, 6, Real, 2, 0x100, true},
    {"EAMPI", "EAMPI", 872, 6, Real, 2, 0x200, true},
    {"EAMQE", "EAMQE", 896, 6, Real, 2, 0x400, true},
    {"EAMQI", "EAMQI", 920, 6, Real, 2, 0x800, true},
    {"EADPE", "EADPE", 944, 6, Real, 2, 0x1000, false, true},
    {"EADPI", "EADPI", 968, 6, Real, 2, 0x2000, false, true},
    {"EADQE", "EADQE", 992, 6, Real, 2, 0x4000, false, true},
    {"EADQI", "EADQI", 1016, 6, Real, 2, 0x8000, false, true},
    {"ECMPE", "ECMPE", 1040, 6, Real, 2, 0x10000},
    {"ECMPI", "ECMPI", 1064, 6, Real, 2, 0x20000},
    {"ECMQE", "ECMQE", 1088, 6, Real, 2, 0x40000},
    {"ECMQI", "ECMQI", 1112, 6, Real, 2, 0x80000},
    {"ECDPE", "ECDPE", 1136, 6, Real, 2, 0x100000},
    {"ECDPI", "ECDPI", 1160, 6, Real, 2, 0x200000},
    {"ECDQE", "ECDQE", 1184, 6, Real, 2, 0x400000},
    {"ECDQI", "ECDQI", 1208, 6, Real, 2, 0x800000},
    // clang-format on
}};

std::uint8_t EnergometerBcc(std::span<const std::byte> bytes) {
    std::uint8_t sum = 0;
    bool started = false;
    for (const std::byte byte : bytes) {
        const auto code = std::to_integer<std::uint8_t>(byte);
        if (started) sum = static_cast<std::uint8_t>(sum + code);
        started = started || code == 0x01 || code == 0x02;
    }
    return sum;
}

std::string EnergometerValuesText(std::span<const std::byte> block, const EnergometerParameter& parameter) {
    std::string values;
    for (int element = 0; element < parameter.count; ++element) {
        if (element > 0) values += '/';
        const std::byte* at = block.data() + parameter.offset + 4 * element;
        if (parameter.value == EnergometerValue::Real) {
            float value = 0;
            std::memcpy(&value, at, sizeof value);
            values += StrPrintf("%g", value);
        } else {
            std::int32_t value = 0;
            std::memcpy(&value, at, sizeof value);
            values += StrPrintf("%d", value);
        }
    }
    return values;
}

VELMORA_DEFINE_METER_LINE_EXPORTS(Energometer, lines)

int EnergometerCreateDevice(int line, std::uint16_t tag, int address, const char* password,
                            const std::uint32_t* masks) {
    if (address < 0 || !password || !masks) return Fail(kEINVAL);
    const std::string_view text{password, strnlen(password, kLongestPassword)};
    return lines.CreateDevice(
        line, [&](const Device& device) { return device.address == address; },
        [&](LineLog& log) { return std::make_shared<Device>(log, tag, address, text, MasksOf(masks)); });
}

int EnergometerSetDeviceParamMask(int line, int device, const std::uint32_t* masks) {
    if (!masks) return Fail(kEINVAL);
    return lines.WithDevice(line, device, [&](Device& found) {
        found.masks = MasksOf(masks);
        return 0;
    });
}

VELMORA_DEFINE_LOG_EXPORTS(Energometer)

}  // namespace velmora
