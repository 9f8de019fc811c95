#include "drivers/devices/superflo21/superflo21.h"
#include "drivers/devices/superflo21/superflo21_codec.h"

#include <array>
#include <cstring>

#include "core/digest/crc.h"
#include "drivers/devices/common/superflo_line.h"

namespace velmora {

using superflo::Device;
using superflo::Record;

namespace {

constexpr std::byte kPreamble{0xFF};
constexpr std::byte kStart{0x55};
constexpr std::byte kSync{0xAA};
constexpr std::size_t kPreambleSize = 3;
constexpr std::size_t kHeadSize = 5;  // sync, address, code, exception, length
constexpr int kSecondsAnHour = 3600;
constexpr int kSecondsADay = 86400;

constexpr Record Of(std::uint8_t code, int run, std::uint32_t type, Superflo21Layout layout, int needed,
                    int archive = 0) {
    return {code, run, type, archive, layout.flagAt, layout.dataAt, layout.size, needed};
}

// A record is good with all its bytes, its closing Checkcode aside.
constexpr std::array<Record, 25> MakeRecords() {
    std::array<Record, 25> records{};
    records[0] = Of(0x41, 0, 0x01, kSuperflo21SystemTime, 22);
    std::size_t at = 1;
    for (int run = 1; run <= kSuperflo21Runs; ++run) records[at++] = Of(0x2A, run, 0x02, Superflo21FlowData(run), 80);
    for (int run = 1; run <= kSuperflo21Runs; ++run) records[at++] = Of(0x27, run, 0x04, Superflo21GasOptions(run), 24);
    for (int run = 1; run <= kSuperflo21Runs; ++run) {
        records[at++] = Of(0x25, run, 0x08, Superflo21OrificeOptions(run), 36);
    }
    for (int run = 1; run <= kSuperflo21Runs; ++run) records[at++] = Of(0x23, run, 0x10, Superflo21RunOptions(run), 40);
    for (int run = 1; run <= kSuperflo21Runs; ++run)
        records[at++] = Of(0x91, run, 0x20, Superflo21PrevHour(run), 40, 1);
    for (int run = 1; run <= kSuperflo21Runs; ++run) records[at++] = Of(0x91, run, 0x40, Superflo21PrevDay(run), 40, 2);
    return records;
}

constexpr std::array<Record, 25> kRecords = MakeRecords();

void PutLe(std::vector<std::byte>& frame, std::uint32_t value, int size) {
    for (int byte = 0; byte < size; ++byte) frame.push_back(static_cast<std::byte>(value >> (8 * byte)));
}

std::int32_t Int32At(ByteView block, int at) {
    std::int32_t value = 0;
    std::memcpy(&value, block.data() + at, sizeof value);
    return value;
}

ByteView Build(const Device& device, const Record& record, ByteView block, std::span<std::byte> buffer) {
    std::vector<std::byte> frame(kPreambleSize, kPreamble);
    frame.push_back(kStart);
    frame.push_back(static_cast<std::byte>(device.address));
    frame.push_back(static_cast<std::byte>(record.code));
    frame.push_back(std::byte{0});
    const int length = record.archive != 0 ? 8 : record.run != 0 ? 2 : 0;
    frame.push_back(static_cast<std::byte>(length));
    if (record.archive != 0) PutLe(frame, record.archive, 2);
    if (record.run != 0) PutLe(frame, superflo::RunIndex(record), 2);
    if (record.archive != 0) {
        const std::int32_t back = record.archive == 1 ? kSecondsAnHour : kSecondsADay;
        PutLe(frame, static_cast<std::uint32_t>(Int32At(block, 0) + Int32At(block, 4) - back), 4);
    }
    PutLe(frame, Crc16(ByteView{frame}.subspan(kPreambleSize)), 2);
    std::memcpy(buffer.data(), frame.data(), frame.size());
    return buffer.first(frame.size());
}

superflo::Model::Reply Parse(const Device& device, const Record& record, ByteView answer, const LineLog& log) {
    if (answer.size() < kHeadSize) return {};
    const int address = std::to_integer<int>(answer[1]);
    const int code = std::to_integer<int>(answer[2]);
    const int exception = std::to_integer<int>(answer[3]);
    if (address != device.address) {
        log.Rejected("Invalid response Device Address (received %u, required %u)", address, device.address);
        return {};
    }
    // A refusal too must echo the request's code.
    if (code != record.code) {
        log.Rejected("Invalid response Code (received 0x%02X, required 0x%02X)", code, record.code);
        return {};
    }
    if (exception != 0) return {.checked = true, .exception = true, .exceptionCode = exception};
    const ByteView data = answer.subspan(kHeadSize);
    log.Debug("Receive data, device %u, code 0x%02X, data %u bytes", address, code, data.size());
    return {.checked = true, .data = data};
}

}  // namespace

namespace superflo21 {

const superflo::Model kModel{kRecords, kSuperflo21DataSize, 2, "code", Build, Parse};

// A reply is at least three 0xFF, the sync byte, the head, its data and a CRC. Gives it without the 0xFF and the CRC.
ByteView CheckReply(std::span<std::byte> frame, const LineLog& log) {
    std::size_t preamble = 0;
    while (preamble < frame.size() && frame[preamble] == kPreamble) ++preamble;
    if (preamble < kPreambleSize || preamble == frame.size()) return {};
    const std::span<std::byte> reply = frame.subspan(preamble);
    if (reply[0] != kSync) {
        log.Debug("Invalid response SYNC BYTE (read 0x%02X, expected 0xAA)", std::to_integer<int>(reply[0]));
        return {};
    }
    constexpr std::size_t kShortest = 7;
    if (reply.size() < kShortest) {
        log.Debug("Invalid response length (read %d, expected >=7)", reply.size());
        return {};
    }
    const std::size_t length = kHeadSize + std::to_integer<std::size_t>(reply[4]);
    if (length + 2 > reply.size() ||
        Crc16(ByteView{reply}.first(length)) !=
            (std::to_integer<unsigned>(reply[length]) | std::to_integer<unsigned>(reply[length + 1]) << 8)) {
        log.Rejected("Invalid response CRC (read %d bytes)", reply.size());
        return {};
    }
    return reply.first(length);
}

}  // namespace superflo21

namespace {

using superflo21::CheckReply;
using superflo21::kModel;

const MeterProfile kProfile =
    superflo::Profile({.name = "superflo21.com", .version = "4.0.27.3", .level = kLogInfo}, 300, CheckReply);

superflo::Lines lines{kProfile};

}  // namespace

VELMORA_DEFINE_METER_LINE_EXPORTS(Superflo21, lines)

int Superflo21CreateDevice(int line, int address, std::uint32_t dataMask, std::uint32_t runMask) {
    return superflo::CreateDevice(lines, kModel, 0, 254, line, address, dataMask, runMask);
}

int Superflo21SetDeviceMask(int line, int device, std::uint32_t dataMask, std::uint32_t runMask) {
    return superflo::SetDeviceMask(lines, line, device, dataMask, runMask);
}

VELMORA_DEFINE_LOG_EXPORTS(Superflo21)

}  // namespace velmora
