#include "drivers/devices/superflo2e/superflo2e.h"
#include "drivers/devices/superflo2e/superflo2e_codec.h"

#include <array>
#include <cstring>

#include "core/digest/crc.h"
#include "drivers/devices/common/superflo_line.h"

namespace velmora {

using superflo::Device;
using superflo::Record;

namespace {

constexpr std::byte kRequestSync{0xAA};
constexpr std::byte kReplySync{0x55};
constexpr std::byte kException{0xFF};
constexpr std::size_t kHeadSize = 4;  // sync, address, length, function
constexpr std::size_t kCrcSize = 2;

constexpr Record Of(std::uint8_t function, int run, std::uint32_t type, Superflo2eLayout layout, int needed) {
    return {function, run, type, 0, layout.flagAt, layout.dataAt, layout.size, needed};
}

// The RU5 answers shorter than the RU3: a record is good with the bytes of the shorter, its CRC included.
constexpr std::array<Record, 7> kRecords{
    Of(0x01, 0, 0x01, kSuperflo2eIdentity, 61),     Of(0x02, 1, 0x02, Superflo2eStatic(1), 59),
    Of(0x02, 2, 0x02, Superflo2eStatic(2), 59),     Of(0x02, 3, 0x02, Superflo2eStatic(3), 59),
    Of(0x04, 1, 0x04, Superflo2eCalculated(1), 98), Of(0x04, 2, 0x04, Superflo2eCalculated(2), 98),
    Of(0x04, 3, 0x04, Superflo2eCalculated(3), 98),
};

ByteView Build(const Device& device, const Record& record, ByteView /*block*/, std::span<std::byte> buffer) {
    std::vector<std::byte> frame{kRequestSync, static_cast<std::byte>(device.address), std::byte{record.code},
                                 std::byte{static_cast<std::uint8_t>(record.run != 0 ? 7 : 6)}};
    if (record.run != 0) frame.push_back(static_cast<std::byte>(superflo::RunIndex(record)));
    const std::uint16_t crc = Crc16(frame);
    frame.push_back(static_cast<std::byte>(crc & 0xFF));
    frame.push_back(static_cast<std::byte>(crc >> 8));
    std::memcpy(buffer.data(), frame.data(), frame.size());
    return buffer.first(frame.size());
}

superflo::Model::Reply Parse(const Device& device, const Record& record, ByteView answer, const LineLog& log) {
    if (answer.size() < kHeadSize + kCrcSize) return {};
    const int address = std::to_integer<int>(answer[1]);
    const int length = std::to_integer<int>(answer[2]);
    const std::byte function = answer[3];
    if (address != device.address) {
        log.Rejected("Invalid response Device Address (received %u, required %u)", address, device.address);
        return {};
    }
    // A record's last two bytes are the reply's CRC.
    const ByteView data = answer.subspan(kHeadSize);
    if (function == kException) {
        return {.checked = true, .exception = true, .exceptionCode = std::to_integer<int>(data[0])};
    }
    const int expected = record.code & 0x7F;
    if (std::to_integer<int>(function) != expected) {
        log.Rejected("Invalid response Function (received 0x%02X, required 0x%02X)", std::to_integer<int>(function),
                     expected);
        return {};
    }
    if (std::cmp_not_equal(answer.size(), length)) {
        log.Rejected("Invalid response length (received %d, required %d)", answer.size(), length);
        return {};
    }
    log.Debug("Receive data, device %u, func 0x%02X, data %u bytes", address, expected, length);
    return {.checked = true, .data = data};
}

}  // namespace

namespace superflo2e {

const superflo::Model kModel{kRecords, kSuperflo2eDataSize, 1, "func", Build, Parse};

// 0x55 first, more than five bytes and a CRC over all before it; the reply is given whole.
ByteView CheckReply(std::span<std::byte> frame, const LineLog& log) {
    if (frame.empty()) return {};
    if (frame[0] != kReplySync) {
        log.Debug("Invalid response SYNC BYTE (read 0x%02X, expected 0x55)", std::to_integer<int>(frame[0]));
        return {};
    }
    constexpr std::size_t kShortest = 6;
    const std::size_t body = frame.size() - kCrcSize;
    if (frame.size() < kShortest ||
        Crc16(ByteView{frame}.first(body)) !=
            (std::to_integer<unsigned>(frame[body]) | std::to_integer<unsigned>(frame[body + 1]) << 8)) {
        log.Rejected("Invalid response CRC (read %d bytes)", frame.size());
        return {};
    }
    return frame;
}

}  // namespace superflo2e

namespace {

using superflo2e::CheckReply;
using superflo2e::kModel;

const MeterProfile kProfile =
    superflo::Profile({.name = "superflo2e.com", .version = "4.0.27.9", .level = kLogInfo}, 256, CheckReply);

superflo::Lines lines{kProfile};

}  // namespace

VELMORA_DEFINE_METER_LINE_EXPORTS(Superflo2e, lines)

int Superflo2eCreateDevice(int line, int address, std::uint32_t dataMask, std::uint32_t runMask) {
    return superflo::CreateDevice(lines, kModel, 1, 255, line, address, dataMask, runMask);
}

int Superflo2eSetDeviceMask(int line, int device, std::uint32_t dataMask, std::uint32_t runMask) {
    return superflo::SetDeviceMask(lines, line, device, dataMask, runMask);
}

VELMORA_DEFINE_LOG_EXPORTS(Superflo2e)

}  // namespace velmora
