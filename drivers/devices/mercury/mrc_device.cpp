#include "drivers/devices/mercury/mrc_device.h"

#include <cstring>

#include "core/digest/crc.h"

namespace velmora::mrc {
namespace {

constexpr int kTimeRows = 19;
constexpr int kEnergyRows = 8;
constexpr int kLimitCode = 0x1A;
constexpr std::uint32_t kLimitBit = 0x40000;

// Code, second byte (or none), the validity bit.
struct ParameterRow {
    std::uint8_t code;
    int second;
    std::uint32_t bit;
};

constexpr ParameterRow kParameterRows[] = {
    {0x00, -1, 0x1},
    {0x02, -1, 0x2},
    {0x07, -1, 0x4},
    {0x09, -1, 0x8},
    {0x0A, -1, 0x10},
    {0x12, -1, 0x20},
    {0x16, 0x00, 0x40},
    {0x16, 0x04, 0x80},
    {0x16, 0x08, 0x100},
    {0x16, 0x11, 0x200},
    {0x16, 0x21, 0x400},
    {0x16, 0x30, 0x800},
    {0x16, 0x40, 0x1000},
    {0x16, 0x51, 0x2000},
    {0x18, 0x00, 0x10000},
    {0x19, 0x00, 0x20000},
    {kLimitCode, 0x00, kLimitBit},
};

// The period of each energy row; rows 3 and 4 are the current and the previous month.
constexpr int kPeriods[kEnergyRows] = {0, 1, 2, 3, 3, 4, 5, 6};

int Bcd(std::byte byte) {
    const int code = std::to_integer<int>(byte);
    return (code >> 4) * 10 + (code & 0xF);
}

template <class T>
void Put(std::span<std::byte> block, int at, T value) {
    std::memcpy(block.data() + at, &value, sizeof value);
}

int Q(ByteView data, int index) {
    return std::to_integer<int>(data[index]);
}

// Three bytes: the first without its top two bits, unless `allBits`, then the low and the middle byte.
std::uint32_t Value3(ByteView data, int at, bool allBits = false) {
    const int first = allBits ? Q(data, at) : Q(data, at) & 0x3F;
    return static_cast<std::uint32_t>(first << 16 | Q(data, at + 1) | Q(data, at + 2) << 8);
}

// Four bytes as two little-endian halves, the first one high.
std::uint32_t Value4(ByteView data, int at) {
    const auto half = [&](int from) { return static_cast<std::uint32_t>(Q(data, from) | Q(data, from + 1) << 8); };
    return half(at) << 16 | half(at + 2);
}

// Second, minute, hour, day, month, year from six BCD bytes.
void PutTime(std::span<std::byte> block, int at, ByteView data, int from) {
    for (int byte = 0; byte < 6; ++byte) block[at + byte] = static_cast<std::byte>(Bcd(data[from + byte]));
}

}  // namespace

std::string DumpFrame(ByteView bytes) {
    // The request that opens the channel: address, 01h 01h, the six password digits and the CRC.
    constexpr std::size_t kOpenSize = 11;
    std::string shown = DumpAsHex(bytes);
    if (bytes.size() == kOpenSize && bytes[1] == std::byte{0x01} && bytes[2] == std::byte{0x01}) {
        const std::size_t width = (shown.size() + 1) / kOpenSize;  // of a byte, with its separator if any
        for (std::size_t byte = 3; byte < 9 && byte * width + 2 <= shown.size(); ++byte) {
            shown.replace(byte * width, 2, "**");
        }
    }
    return shown;
}

ByteView CheckAnswer(std::span<std::byte> frame, const LineLog& log) {
    constexpr std::size_t kShortest = 4;
    if (frame.size() >= kShortest) {
        const std::size_t body = frame.size() - 2;
        const unsigned crc = Crc16(ByteView{frame}.first(body));
        if (std::to_integer<unsigned>(frame[body]) == (crc & 0xFF) &&
            std::to_integer<unsigned>(frame[body + 1]) == crc >> 8) {
            return frame.first(body);
        }
    }
    log.Rejected("Invalid response CRC (read %d bytes)", frame.size());
    return {};
}

Device::Device(LineLog& log, int address, std::string_view password) : address{address}, log_{log} {
    for (std::size_t at = 0; at < password_.size() && at < password.size(); ++at) {
        password_[at] = static_cast<std::uint8_t>(password[at] - '0');
    }
}

std::uint32_t& Device::Valid(int phase) {
    return *reinterpret_cast<std::uint32_t*>(data_.data() + 4 * (phase - 1));
}

std::uint32_t Device::MaskOf(int phase) const {
    return phase == kTimes ? timeMask | 1 : phase == kEnergies ? energyMask : parameterMask | 0x20;
}

int Device::Rows(int phase) const {
    return phase == kTimes ? kTimeRows : phase == kEnergies ? kEnergyRows : static_cast<int>(std::size(kParameterRows));
}

std::uint32_t Device::BitOf(int phase, int row) const {
    return phase == kParameters ? kParameterRows[row].bit : 1U << row;
}

void Device::Enter(int phase, int row) {
    for (; phase <= kParameters; ++phase, row = 0) {
        for (; row < Rows(phase); ++row) {
            const std::uint32_t bit = BitOf(phase, row);
            if ((MaskOf(phase) & bit) != 0) {
                phase_ = phase;
                row_ = row;
                sub_ = phase == kParameters && kParameterRows[row].code == kLimitCode ? 1 : 0;
                limitsWhole_ = true;
                return;
            }
            std::uint32_t valid = 0;
            std::memcpy(&valid, data_.data() + 4 * (phase - 1), sizeof valid);
            valid &= ~bit;
            std::memcpy(data_.data() + 4 * (phase - 1), &valid, sizeof valid);
        }
    }
    phase_ = kDone;
}

void Device::BeginTurn() {
    phase_ = kOpen;
    row_ = 0;
    sub_ = 0;
}

ByteView Device::NextRequest(std::span<std::byte> buffer) {
    std::vector<std::uint8_t> frame{static_cast<std::uint8_t>(address)};
    switch (phase_) {
        case kOpen:
            frame.insert(frame.end(), {0x01, 0x01});
            frame.insert(frame.end(), password_.begin(), password_.end());
            break;
        case kTimes:
            frame.push_back(0x04);
            frame.push_back(static_cast<std::uint8_t>(row_));
            if (row_ != 0) frame.push_back(0xFF);
            break;
        case kEnergies: {
            int month = 0;
            const int current = std::to_integer<int>(data_[kCurrentTimeAt + 4]);
            if (row_ == 3) month = current;
            if (row_ == 4) month = current == 1 ? 12 : current - 1;
            frame.insert(frame.end(), {0x05, static_cast<std::uint8_t>(kPeriods[row_] << 4 | month),
                                       static_cast<std::uint8_t>(sub_)});
            break;
        }
        case kParameters: {
            const ParameterRow& row = kParameterRows[row_];
            frame.insert(frame.end(), {0x08, row.code});
            if (row.code == 0x11 || row.code == 0x16 || row.code == kLimitCode) {
                frame.push_back(static_cast<std::uint8_t>(row.code == kLimitCode ? sub_ : row.second));
            }
            break;
        }
        default: return {};
    }
    const std::uint16_t crc = Crc16(std::as_bytes(std::span{frame}));
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    std::memcpy(buffer.data(), frame.data(), frame.size());
    return buffer.first(frame.size());
}

void Device::GoOffline() {
    if (std::exchange(online_, false)) log_.Print(kLogRuntime, "device %d is offline", address);
    std::memset(data_.data(), 0, 3 * sizeof(std::uint32_t));
}

bool Device::TakeAnswer(ByteView answer) {
    if (!answer.empty() && std::to_integer<int>(answer[0]) != address) {
        log_.Rejected("Invalid response Device Address (received %d, expected %d)", std::to_integer<int>(answer[0]),
                      address);
        answer = {};
    }
    if (answer.empty()) {
        GoOffline();
        phase_ = kDone;
        return false;
    }
    if (!std::exchange(online_, true)) log_.Print(kLogRuntime, "device %d is online", address);
    const ByteView data = answer.subspan(1);
    if (phase_ == kOpen) {
        // The poll goes on in any case.
        if (data.empty() || data[0] != std::byte{0}) {
            log_.Print(kLogRuntime, "MRC device %d incorrect password %s ", address, "******");
        }
        Enter(kTimes, 0);
        return true;
    }
    const bool good = Decode(data);
    if (phase_ == kParameters && kParameterRows[row_].code == kLimitCode) {
        limitsWhole_ = limitsWhole_ && good;
        if (sub_ < 4) {
            ++sub_;
            return true;
        }
        std::uint32_t& valid = Valid(kParameters);
        valid = limitsWhole_ ? valid | kLimitBit : valid & ~kLimitBit;
    } else if (phase_ == kEnergies) {
        Valid(kEnergies) |= 1U << row_;
        if (sub_ <= 3) {
            ++sub_;
            return true;
        }
    } else {
        std::uint32_t& valid = Valid(phase_);
        const std::uint32_t bit = BitOf(phase_, row_);
        valid = good ? valid | bit : valid & ~bit;
    }
    Enter(phase_, row_ + 1);
    return phase_ != kDone;
}

// False for an answer shorter than its row reads, which is then not taken; a short energy answer marks its tariff's
// records as without value.
bool Device::Decode(ByteView data) {
    const std::span<std::byte> block = data_;
    const auto has = [&](std::size_t size) { return data.size() >= size; };
    switch (phase_) {
        case kTimes:
            if (row_ == 0) {
                if (!has(8)) return false;
                const int at = kCurrentTimeAt;
                for (int byte = 0; byte < 3; ++byte) block[at + byte] = static_cast<std::byte>(Bcd(data[byte]));
                block[at + 6] = static_cast<std::byte>(Bcd(data[3]));
                for (int byte = 0; byte < 3; ++byte) block[at + 3 + byte] = static_cast<std::byte>(Bcd(data[4 + byte]));
                block[at + 7] = data[7];
                return true;
            }
            if (row_ >= 7 && row_ <= 17) {
                if (!has(6)) return false;
                PutTime(block, JournalAt(row_), data, 0);
                return true;
            }
            if (!has(12)) return false;
            PutTime(block, JournalAt(row_), data, 0);
            PutTime(block, JournalAt(row_) + 8, data, 6);
            return true;
        case kEnergies: {
            const int kinds = row_ == 7 ? 3 : 4;
            const bool whole = has(4 * static_cast<std::size_t>(kinds));
            for (int kind = 0; kind < kinds; ++kind) {
                const int at = EnergyAt(row_, sub_, kind);
                Put<std::int32_t>(block, at, kind);
                Put<std::int32_t>(block, at + 4, 1 << row_);
                Put<std::int32_t>(block, at + 8, sub_);
                Put<std::uint32_t>(block, at + 12, whole ? Value4(data, 4 * kind) : kNoValue);
            }
            return whole;
        }
        case kParameters: return DecodeParameter(data);
        default: return false;
    }
}

bool Device::DecodeParameter(ByteView data) {
    const std::span<std::byte> block = data_;
    const auto has = [&](std::size_t size) { return data.size() >= size; };
    const auto values3 = [&](int at, int count, bool firstAllBits = false) {
        if (!has(3 * static_cast<std::size_t>(count))) return false;
        for (int value = 0; value < count; ++value) {
            Put<std::uint32_t>(block, at + 4 * value, Value3(data, 3 * value, firstAllBits));
        }
        return true;
    };
    const ParameterRow& row = kParameterRows[row_];
    switch (row.code) {
        case 0x00:
            if (!has(7)) return false;
            Put<std::uint32_t>(block, kSerialAt, Value4(data, 0));
            for (int byte = 0; byte < 3; ++byte) block[kManufacturedAt + byte] = std::byte{0};
            for (int byte = 0; byte < 3; ++byte) {
                block[kManufacturedAt + 3 + byte] = static_cast<std::byte>(Bcd(data[4 + byte]));
            }
            return true;
        case 0x02:
            if (!has(4)) return false;
            Put<std::int32_t>(block, kKnAt, Q(data, 0) * 256 + Q(data, 1));
            Put<std::int32_t>(block, kKtAt, Q(data, 2) * 256 + Q(data, 3));
            return true;
        case 0x07:
            if (!has(6)) return false;
            for (int byte = 0; byte < 3; ++byte) {
                block[kSummerAt + 2 + byte] = static_cast<std::byte>(Bcd(data[byte]));
                block[kWinterAt + 2 + byte] = static_cast<std::byte>(Bcd(data[3 + byte]));
            }
            return true;
        case 0x09:
            if (!has(2)) return false;
            std::memcpy(block.data() + kFlagsAt, data.data(), 2);
            return true;
        case 0x0A:
            if (!has(5)) return false;
            std::memcpy(block.data() + kStatusAt, data.data(), 5);
            return true;
        case 0x12:
            if (!has(6)) return false;
            std::memcpy(block.data() + kRow5At, data.data(), 6);
            return true;
        case 0x16:
            switch (row.second) {
                case 0x00: return values3(kActivePowerAt, 4);
                case 0x04: return values3(kReactivePowerAt, 4);
                case 0x08: return values3(kApparentPowerAt, 4);
                case 0x11: return values3(kVoltageAt, 3);
                case 0x21: return values3(kCurrentAt, 3);
                case 0x30: {
                    if (!has(12)) return false;
                    for (int value = 0; value < 4; ++value) {
                        Put<std::uint32_t>(block, kPowerFactorAt + 4 * value, Value3(data, 3 * value, true));
                    }
                    return true;
                }
                case 0x40: return values3(kFrequencyAt, 1);
                default: return values3(kAnglesAt, 3);
            }
        case 0x18:
            if (!has(2)) return false;
            Put<std::uint16_t>(block, kLoadStateAt, static_cast<std::uint16_t>(Q(data, 0) * 256 + Q(data, 1)));
            return true;
        case 0x19: return values3(kPowerLimitAt, 1, true);
        default:
            if (!has(4)) return false;
            Put<std::uint32_t>(block, kEnergyLimitsAt + 4 * (sub_ - 1), Value4(data, 0));
            return true;
    }
}

}  // namespace velmora::mrc
