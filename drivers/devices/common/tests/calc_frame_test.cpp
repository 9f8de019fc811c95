#include <gmock/gmock.h>

#include <array>

#include "core/time/date_time.h"
#include "drivers/devices/common/calc_device.h"
#include "tests/support/hex_bytes.h"

namespace velmora::calc {
namespace {

std::string Built(const CalcRequest& request) {
    std::array<std::byte, 64> buffer{};
    return HexText(request.firstIndex.empty() ? CalcBuildParamRequest(request, buffer)
                                              : CalcBuildIndexRequest(request, buffer));
}

TEST(CalcFrame, CrcIsTheXmodemOne) {
    EXPECT_EQ(CalcCrc16(AsBytes("123456789")), 0x31C3);
}

TEST(CalcFrame, RequestsHaveTheirHeaderGroupsAndCrc) {
    std::array<std::byte, 64> buffer{};
    const ByteView gate = CalcBuildGateRequest("00", "003", buffer);
    EXPECT_EQ(HexText(gate), "10 01 10 1F 1D 01 10 02 09 30 30 09 30 30 33 0C 10 03 25 B0");
    EXPECT_EQ(CalcCrc16(gate.subspan(2)), 0);

    const std::string addressed = Built({.destination = 5, .source = 12, .channel = "01", .parameter = "154"});
    EXPECT_THAT(addressed, testing::StartsWith("10 01 05 8C 10 1F 1D 01 10 02 09 30 31 09 31 35 34 0C 10 03"));
    const std::string indexed = Built({.function = kReadElements,
                                       .destination = 5,
                                       .source = 12,
                                       .channel = "01",
                                       .parameter = "210",
                                       .firstIndex = "01",
                                       .count = "01"});
    EXPECT_THAT(indexed,
                testing::StartsWith("10 01 05 8C 10 1F 0C 01 10 02 09 30 31 09 32 31 30 09 30 31 09 30 31 0C"));
    std::array<std::byte, 10> tooSmall{};
    EXPECT_TRUE(CalcBuildGateRequest("00", "003", tooSmall).empty());
}

TEST(CalcFrame, ArchiveRequestsCarryTheirDates) {
    std::array<std::byte, 128> buffer{};
    const double first = DtEncodeDateTime({.year = 2026, .month = 12, .day = 5, .hour = 7, .minute = 8, .second = 9});
    const CalcArchiveRequest hours{.channel = "01", .parameter = "065", .archiveName = "hours"};
    const std::string archive = HexText(CalcBuildArchiveRequest(hours, first, first + 1, buffer));
    // ... 05.12.2026 07:08:09 and then the next day
    EXPECT_THAT(archive,
                testing::HasSubstr("0C 09 30 35 09 31 32 09 32 30 32 36 09 30 37 09 30 38 09 30 39 0C 09 30 36"));
    EXPECT_EQ(CalcCheckFrame(Hex(archive)), FrameCheck::Whole);
    const CalcArchiveRequest slice{.channel = "1", .parameter = "65530", .archiveName = "days"};
    EXPECT_THAT(HexText(CalcBuildSliceRequest(slice, first, buffer)),
                testing::StartsWith("10 01 10 1F 1D 01 10 02 09 31 09 36 35 35 33 30 0C 09 30 35"));
}

TEST(CalcFrame, ChecksTellWholeFromCutAndWrong) {
    const Bytes whole = Hex("10 01 10 1F 1D 01 10 02 09 30 30 09 30 30 33 0C 10 03 25 B0");
    EXPECT_EQ(CalcCheckFrame(whole), FrameCheck::Whole);
    EXPECT_EQ(CalcCheckFrame(Hex("10")), FrameCheck::Incomplete);
    EXPECT_EQ(CalcCheckFrame(Hex("10 01 00 10 03")), FrameCheck::Incomplete);
    EXPECT_EQ(CalcCheckFrame(Hex("10 02 10 1F 1D 01")), FrameCheck::Wrong);
    Bytes corrupt = whole;
    corrupt[10] = std::byte{0x31};
    EXPECT_EQ(CalcCheckFrame(corrupt), FrameCheck::Wrong);
}

std::vector<std::string> ValuesOf(const Bytes& answer, bool addressed) {
    std::vector<std::string> seen;
    CalcReadValues(answer, addressed, [&](const CalcValue& value) {
        seen.push_back(StrPrintf("%s/%s/%d=%s", value.channel, value.parameter, value.element, value.value));
    });
    return seen;
}

TEST(CalcFrame, ValuesComeWithTheirEchoAndUnknownOnesAreLeftOut) {
    // Addressed parameter answer from device 5: two pairs, the second unknown.
    const Bytes plain =
        Hex("10 01 0C 05 10 1F 03 01 10 02"
            "09 30 31 09 31 35 34 0C 09 31 2E 35 09 4D 50 61 09 0C"
            "09 30 31 09 31 35 36 0C 09 3F 09 09 0C 10 03 00 00");
    EXPECT_THAT(ValuesOf(plain, true), testing::ElementsAre("01/154/0=1.5"));
    // Unaddressed indexed answer: elements count from the echoed first index.
    const Bytes indexed =
        Hex("10 01 10 1F 14 01 10 02 09 30 31 09 31 32 35 09 30 33 09 30 32 0C"
            "09 37 09 25 09 0C 09 38 09 25 09 0C 10 03 00 00");
    EXPECT_THAT(ValuesOf(indexed, false), testing::ElementsAre("01/125/3=7", "01/125/4=8"));
    // An echo without its parameter names nothing.
    const Bytes lacking = Hex("10 01 10 1F 03 01 10 02 09 30 31 0C 09 31 09 09 0C 10 03 00 00");
    EXPECT_TRUE(ValuesOf(lacking, false).empty());
}

TEST(CalcFrame, NumbersOfValueTexts) {
    EXPECT_EQ(CalcReal(" 12.5"), 12.5);
    EXPECT_EQ(CalcReal("-1.5E+02"), -150);
    EXPECT_FALSE(CalcReal("abc"));
    for (const std::string_view notANumber : {"nan", "-inf", "infinity", "1e999"}) {
        EXPECT_FALSE(CalcReal(notANumber)) << notANumber;
    }
    EXPECT_EQ(CalcInteger("12345"), 12345);
    EXPECT_EQ(CalcTwoDigits("05.12.26", 3), 12);
    EXPECT_FALSE(CalcTwoDigits("05.1", 3));
}

}  // namespace
}  // namespace velmora::calc
