#include "drivers/devices/common/calc_frame.h"

#include <charconv>
#include <optional>
#include <vector>

#include "core/log/log.h"
#include "core/time/date_time.h"
#include "platform/os/cp1251.h"

namespace velmora::calc {
namespace {

constexpr std::byte kConstant{0x01};
constexpr std::byte kAddressFlag{0x80};
constexpr std::size_t kAddressedHeader = 8;
constexpr std::size_t kPlainHeader = 6;
constexpr std::size_t kTrailer = 4;  // DLE ETX and the CRC
constexpr std::size_t kCrcStart = 2;

class FrameWriter {
public:
    explicit FrameWriter(std::span<std::byte> buffer) : buffer_{buffer} {}

    void Put(std::byte byte) {
        if (size_ < buffer_.size()) buffer_[size_] = byte;
        ++size_;
    }
    void Field(std::string_view text) {
        Put(kHt);
        for (const char character : text) Put(static_cast<std::byte>(character));
    }
    ByteView Finish() {
        Put(kDle);
        Put(kEtx);
        if (size_ + 2 > buffer_.size()) return {};
        const std::uint16_t crc = CalcCrc16(buffer_.subspan(kCrcStart, size_ - kCrcStart));
        Put(static_cast<std::byte>(crc >> 8));
        Put(static_cast<std::byte>(crc & 0xFF));
        return buffer_.first(size_);
    }

private:
    std::span<std::byte> buffer_;
    std::size_t size_ = 0;
};

void PutHeader(FrameWriter& out, std::uint8_t function, int destination, int source) {
    out.Put(kDle);
    out.Put(kSoh);
    if (destination != kUnaddressed) {
        out.Put(static_cast<std::byte>(destination & 0xFF));
        out.Put(static_cast<std::byte>(source & 0xFF) | kAddressFlag);
    }
    out.Put(kDle);
    out.Put(kIsi);
    out.Put(static_cast<std::byte>(function));
    out.Put(kConstant);
    out.Put(kDle);
    out.Put(kStx);
}

void PutDate(FrameWriter& out, double dateTime) {
    const DtRecord fields = DtDecodeDateTime(dateTime);
    out.Field(StrPrintf("%02i", fields.day));
    out.Field(StrPrintf("%02i", fields.month));
    out.Field(StrPrintf("%04i", fields.year));
    out.Field(StrPrintf("%02i", fields.hour));
    out.Field(StrPrintf("%02i", fields.minute));
    out.Field(StrPrintf("%02i", fields.second));
    out.Put(kFf);
}

std::string DateText(double dateTime) {
    const DtRecord fields = DtDecodeDateTime(dateTime);
    return StrPrintf("%04i-%02i-%02i %02i:%02i:%02i", fields.year, fields.month, fields.day, fields.hour, fields.minute,
                     fields.second);
}

std::size_t HeaderSize(bool addressed) {
    return addressed ? kAddressedHeader : kPlainHeader;
}

using Group = std::vector<std::string_view>;

// The groups of the data: fields opened by HT, each group closed by FF. A group that is not closed is dropped.
std::vector<Group> SplitGroups(std::string_view data) {
    std::vector<Group> groups;
    Group group;
    std::size_t fieldStart = std::string_view::npos;
    const auto closeField = [&](std::size_t end) {
        if (fieldStart != std::string_view::npos) group.push_back(data.substr(fieldStart, end - fieldStart));
        fieldStart = std::string_view::npos;
    };
    for (std::size_t at = 0; at < data.size(); ++at) {
        const auto byte = static_cast<std::byte>(data[at]);
        if (byte == kHt) {
            closeField(at);
            fieldStart = at + 1;
        } else if (byte == kFf) {
            closeField(at);
            groups.push_back(std::move(group));
            group.clear();
        }
    }
    return groups;
}

bool Known(std::string_view value) {
    return !value.empty() && value.back() != '?';
}

std::optional<int> Number(std::string_view text) {
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc{} && end == text.data() + text.size() ? std::optional{number} : std::nullopt;
}

}  // namespace

std::uint16_t CalcCrc16(ByteView bytes) {
    constexpr std::uint16_t kPolynomial = 0x1021;
    constexpr std::uint16_t kTopBit = 0x8000;
    std::uint16_t crc = 0;
    for (const std::byte byte : bytes) {
        crc ^= static_cast<std::uint16_t>(std::to_integer<unsigned>(byte) << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & kTopBit) != 0 ? static_cast<std::uint16_t>((crc << 1) ^ kPolynomial)
                                       : static_cast<std::uint16_t>(crc << 1);
        }
    }
    return crc;
}

ByteView CalcBuildParamRequest(const CalcRequest& request, std::span<std::byte> buffer) {
    FrameWriter out{buffer};
    PutHeader(out, request.function, request.destination, request.source);
    out.Field(request.channel);
    out.Field(request.parameter);
    out.Put(kFf);
    return out.Finish();
}

ByteView CalcBuildIndexRequest(const CalcRequest& request, std::span<std::byte> buffer) {
    FrameWriter out{buffer};
    PutHeader(out, request.function, request.destination, request.source);
    out.Field(request.channel);
    out.Field(request.parameter);
    out.Field(request.firstIndex);
    out.Field(request.count);
    out.Put(kFf);
    return out.Finish();
}

ByteView CalcBuildArchiveRequest(const CalcArchiveRequest& request, double first, double second,
                                 std::span<std::byte> buffer) {
    if (LogEnabled(kLogInfo)) {
        LogPrintf(
            kLogInfo, "%s: %s\n", request.logName,
            StrPrintf("опрос архива %s на дату с %s по %s"_cp, request.archiveName, DateText(second), DateText(first)));
    }
    FrameWriter out{buffer};
    PutHeader(out, request.function, request.destination, request.source);
    out.Field(request.channel);
    out.Field(request.parameter);
    out.Put(kFf);
    PutDate(out, first);
    PutDate(out, second);
    return out.Finish();
}

ByteView CalcBuildSliceRequest(const CalcArchiveRequest& request, double at, std::span<std::byte> buffer) {
    if (LogEnabled(kLogInfo)) {
        LogPrintf(kLogInfo, "%s: %s\n", request.logName,
                  StrPrintf("опрос среза %s архива на дату %s"_cp, request.archiveName, DateText(at)));
    }
    FrameWriter out{buffer};
    PutHeader(out, request.function, request.destination, request.source);
    out.Field(request.channel);
    out.Field(request.parameter);
    out.Put(kFf);
    PutDate(out, at);
    return out.Finish();
}

ByteView CalcBuildGateRequest(std::string_view channel, std::string_view parameter, std::span<std::byte> buffer) {
    return CalcBuildParamRequest({.channel = channel, .parameter = parameter}, buffer);
}

FrameCheck CalcCheckFrame(ByteView frame) {
    constexpr std::size_t kShortest = 6;
    if (frame.size() < 2) return FrameCheck::Incomplete;
    if (frame[0] != kDle || frame[1] != kSoh) return FrameCheck::Wrong;
    if (frame.size() < kShortest || frame[frame.size() - 4] != kDle || frame[frame.size() - 3] != kEtx) {
        return FrameCheck::Incomplete;
    }
    return CalcCrc16(frame.subspan(kCrcStart)) == 0 ? FrameCheck::Whole : FrameCheck::Wrong;
}

std::uint8_t CalcAnswerFunction(ByteView answer, bool addressed) {
    const std::size_t at = HeaderSize(addressed) - 2;
    return answer.size() > at ? std::to_integer<std::uint8_t>(answer[at]) : 0;
}

void CalcReadValues(ByteView answer, bool addressed, const std::function<void(const CalcValue&)>& take) {
    const std::size_t start = HeaderSize(addressed) + 2;  // after DLE STX
    if (answer.size() < start + kTrailer || answer[start - 2] != kDle || answer[start - 1] != kStx) return;
    const std::vector<Group> groups = SplitGroups(AsText(answer.subspan(start, answer.size() - kTrailer - start)));

    if (CalcAnswerFunction(answer, addressed) == kElementsAnswer) {
        constexpr std::size_t kIndexedEcho = 4;
        if (groups.empty() || groups[0].size() < kIndexedEcho) return;
        const Group& echo = groups[0];
        const std::optional<int> first = Number(echo[2]);
        if (!first) return;
        for (std::size_t value = 1; value < groups.size(); ++value) {
            if (groups[value].empty() || !Known(groups[value][0])) continue;
            take({echo[0], echo[1], *first + static_cast<int>(value) - 1, groups[value][0]});
        }
        return;
    }
    if (CalcAnswerFunction(answer, addressed) != kParameterAnswer) return;
    constexpr std::size_t kPlainEcho = 2;
    for (std::size_t echo = 0; echo + 1 < groups.size(); echo += 2) {
        const Group& asked = groups[echo];
        const Group& value = groups[echo + 1];
        if (asked.size() < kPlainEcho || value.empty() || !Known(value[0])) continue;
        take({asked[0], asked[1], 0, value[0]});
    }
}

}  // namespace velmora::calc
