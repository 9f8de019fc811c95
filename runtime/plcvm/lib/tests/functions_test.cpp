#include <numbers>

#include "core/records/segment_header.h"
#include "runtime/plcvm/lib/functions/calendar.h"
#include "runtime/plcvm/lib/interpreter/evaluate.h"
#include "runtime/plcvm/lib/tests/test_machine.h"

namespace velmora::test {
namespace {

using Std = VmStdFunctionId;
using Host = VmHostFunctionId;

constexpr Error kInvalid = Error::InvalidParameter;
constexpr Error kRange = Error::OutOfRange;

TEST(SelectionFunctions, ServeEveryType) {
    // A lesser and a greater value in the order of the typed variants; each pair would swap if read as another type.
    const std::pair<Value, Value> types[] = {{false, true}, {I{-2}, I{256}}, {-65535, 65536}, {-2.0F, -1.0F},
                                             {-2.0, -1.0},  {-2.0, -1.0},    {1.25, 1.5}};
    for (int type = 0; type < std::ssize(types); ++type) {
        const auto& [low, high] = types[type];
        const auto variant = [type](Std first) { return Std{Underlying(first) + type}; };
        ExpectCalls({
            {variant(Std::SelBool), {true, low, high}, {high}},
            {variant(Std::SelBool), {false, low, high}, {low}},
            {variant(Std::MaxBool), {low, high, low}, {high}},
            {variant(Std::MinBool), {high, high, low}, {low}},
            {variant(Std::LimitBool), {high, low, high}, {high}},
            {variant(Std::LimitBool), {high, high, low}, {low}},
            {variant(Std::MuxBool), {1, low, high, low}, {high}},
        });
    }
    ExpectCalls({
        {Std::LimitDint, {1, 5, 9}, {5}},
        {Std::MaxLreal, {1.0, kNaN}, {1.0}},
        {Std::MuxDint, {2, 7, 8}, {0}, kInvalid},
        {Std::MuxDint, {-1, 7}, {0}, kInvalid},
        {Std::NextEnum, {1, 0, 2}, {2}},
        {Std::NextSubrange, {kMaxDint, 0, kMaxDint}, {kMaxDint}, kRange},
        {Std::PrevEnum, {0, 0, 2}, {0}, kRange},
        {Std::PrevSubrange, {2, 0, 2}, {1}},
        {Std::PrevSubrange, {3, 0, 2}, {3}, kInvalid},
    });
}

TEST(BitFunctions, WorkOnTheWordWidenedWithItsSign) {
    Values bits(16, false);
    bits[1] = bits[15] = true;
    ExpectCalls({
        {Host::BitTestInt, {I{-32768}, 20}, {true}},
        {Host::BitTestDint, {2, 33}, {true}},
        {Host::BitTestDint, {-1, -1}, {false}, kInvalid},
        {Host::BitSetInt, {I{1}, 16}, {I{1}}},
        {Host::BitSetDint, {1, 31}, {kMinDint + 1}},
        {Host::BitClearInt, {I{-1}, 15}, {I{32767}}},
        {Host::BitClearDint, {0x30000, 16}, {0x20000}},
        {Host::BitLoadInt, {I{5}, 1, true}, {I{7}}},
        {Host::BitLoadDint, {0x10005, 0, false}, {0x10004}},
        {Host::BitLoadDint, {5, -1, false}, {5}, kInvalid},
        {Host::BitToggleInt, {I{5}, 2}, {I{1}}},
        {Host::BitToggleDint, {0x10000, 0}, {0x10001}},
        {Host::BitPackInt, bits, {I{-32766}}},
        {Host::BitUnpackInt, {I{-32766}}, bits},
        {Host::PackDint, {I{-1}, I{2}}, {0x2FFFF}},
        {Host::UnpackDint, {0x2FFFF}, {I{-1}, I{2}}},
        {Host::SwapInt, {I{0x1234}}, {I{0x3412}}},
        {Host::SwapDint, {0x12345678}, {0x56781234}},
        {Host::PackReal, {I{0}, I{0x3FC0}}, {1.5F}},
        {Host::UnpackReal, {1.5F}, {I{0}, I{0x3FC0}}},
        {Host::DegReal, {std::numbers::pi_v<float>}, {180.0F}},
        {Host::DegLreal, {std::numbers::pi}, {180.0}},
        {Host::RadReal, {180.0F}, {std::numbers::pi_v<float>}},
        {Host::RadLreal, {180.0}, {std::numbers::pi}},
    });
}

TEST(Folding, CallsOnlyTheFunctionsThatNeedNoMachine) {
    VmCell cells[] = {VmCell::Of(5), VmCell::Of(7), VmCell::Of(9)};
    EXPECT_EQ(VmEvaluateFunction(Underlying(Std::MaxDint), cells, 2), Error::None);
    EXPECT_EQ(cells[2].Get<int>(), 7);
    EXPECT_EQ(VmEvaluateFunction(Underlying(Std::MuxDint), cells, 2), kInvalid);
    EXPECT_EQ(VmEvaluateFunction(Underlying(Host::SwapInt), cells, 2), std::nullopt);
    EXPECT_EQ(VmEvaluateFunction(Underlying(Host::PointGetField), cells, 2), std::nullopt);
}

TEST(SystemFunctions, TellOfTheCycleAndRefuseAnInvalidTime) {
    const SegmentHeader header{.cycleSize = 500, .lastCycleSize = 510, .cycleNo = 42};
    ExpectCalls({{Host::GetCycleSize, {}, {500}},
                 {Host::GetLastCycleSize, {}, {510}},
                 {Host::GetCycleNo, {}, {42}},
                 {Host::GetRunCount, {}, {1}}},
                [&](BoundMachine& machine) { VmSetSegmentHeader(machine, &header); });
    ExpectCalls({{Host::GetCycleSize, {}, {0}},
                 {Host::SetProcessMode, {true}, {false}},
                 {Host::SetSystemTime, {kNaN}, {false}, kInvalid}});
}

TEST(SystemFunctions, ReadAndClearTheLastError) {
    const auto call = [](ImageBuilder& builder, Host id, std::uint8_t outputs) {
        builder.Call(VmCallClass::Stack, VmCallType::Host, Underlying(id), {.outputs = outputs});
    };
    ImageBuilder builder;
    builder.Emit(Op::Nop);
    builder.Emit(Op::Aget, GlobalArray(0), Const(77), builder.Variable(0));
    call(builder, Host::GetLastError, 1);
    call(builder, Host::GetLastErrorParams, 3);
    call(builder, Host::ClearLastError, 1);
    call(builder, Host::GetLastError, 1);
    builder.Emit(Op::Ret);
    const TestMachine machine{builder};

    machine.Run();
    std::vector<int> results;
    for (const VmCell& cell : VmGetParamStack(*machine).first(machine.Registers().psp))
        results.push_back(cell.Get<int>());
    EXPECT_THAT(results, testing::ElementsAre(8, 1, 77, 0, 8, 0));
    EXPECT_FALSE(machine.State().flags.Has(VmStateFlags::Error));
}

TEST(SystemFunctions, RandomNumbersCoverTheUnitInterval) {
    double sum = 0;
    constexpr int kDraws = 500;
    for (int i = 0; i < kDraws; ++i) {
        const double wide = CallFunction(Underlying(Host::RandLreal), {}, 1).outputs[0].Get<double>();
        const float narrow = CallFunction(Underlying(Host::RandReal), {}, 1).outputs[0].Get<float>();
        ASSERT_TRUE(wide >= 0 && wide <= 1 && narrow >= 0 && narrow <= 1);
        sum += wide + narrow;
    }
    EXPECT_NEAR(sum / (2 * kDraws), 0.5, 0.1);
}

// Three hours east of UTC, and four from the last Sunday of March to the last Sunday of October.
class Calendar : public testing::Test {
protected:
    Calendar() { EXPECT_EQ(VmSetTimeZone(TzStrToTimeZone("MSK-3MSD-4,M3.5.0/2,M10.5.0/3")), 0); }
    ~Calendar() override { VmSetTimeZone(std::nullopt); }

    static double Utc(int year, int month, int day, int hour = 0, int minute = 0) {
        return DtEncodeDateTime({year, month, day, hour, minute});
    }
    static double Winter(int year, int month, int day, int hour = 0) { return Utc(year, month, day, hour) - 3.0 / 24; }
    static double Summer(int year, int month, int day, int hour = 0) { return Utc(year, month, day, hour) - 4.0 / 24; }
};

TEST_F(Calendar, AnswersInLocalTime) {
    const double newYear = DtEncodeDateTime({2021, 12, 31, 22, 30, 15, 250});
    const double leapSummer = Summer(2020, 7, 31, 12);
    ExpectCalls({
        {Host::UnpackDt, {newYear}, {false, 2022, 1, 1, 1, 30, 15, 250}},
        {Host::UnpackDt, {leapSummer}, {true, 2020, 7, 31, 12, 0, 0, 0}},
        {Host::PackDt, {2022, 1, 1, 1, 30, 15, 250}, {newYear}},
        {Host::Year, {newYear}, {2022}},
        {Host::Month, {leapSummer}, {7}},
        {Host::Day, {leapSummer}, {31}},
        {Host::Hour, {newYear}, {1}},
        {Host::Minute, {newYear}, {30}},
        {Host::Second, {newYear}, {15}},
        {Host::Millisecond, {newYear}, {250}},
        {Host::Decade, {leapSummer}, {3}},
        {Host::DayOfWeek, {newYear}, {6}},
        {Host::DayOfYear, {leapSummer}, {213}},
        {Host::WeekOfYear, {leapSummer}, {31}},
        {Host::WeekOfYear, {Winter(2021, 1, 3)}, {53}},
        {Host::WeekOfYear, {newYear}, {52}},
        {Host::WeekOfYear, {Winter(2025, 12, 29)}, {1}},
        {Host::IsDst, {leapSummer}, {true}},
        {Host::IsLeapYear, {leapSummer}, {true}},
        {Host::DaysInMonth, {Winter(2100, 2, 1)}, {28}},
        {Host::DaysInYear, {leapSummer}, {366}},
        {Host::WeeksInYear, {leapSummer}, {53}},
        {Host::WeeksInYear, {Winter(2025, 1, 5)}, {52}},
        {Host::DtToUnix, {newYear}, {1640989815, 250}},
        {Host::UnixToDt, {1640989815, 250}, {newYear}},
        {Host::PackT, {1, 1, 1, 1, 1, true}, {-90061001.0}},
        {Host::UnpackT, {-90061001.0}, {true, 1, 1, 1, 1, 1}},
    });
    EXPECT_NEAR(CallFunction(Underlying(Host::Now), {}, 1).outputs[0].Get<double>(), DtGetUtcTime(), 0.01);
}

TEST_F(Calendar, MovesOnTheLocalCalendar) {
    ExpectCalls({
        {Host::IncYear, {Winter(2020, 2, 29, 10), 1}, {Winter(2021, 2, 28, 10)}},
        {Host::IncMonth, {Winter(2024, 1, 31, 10), 1}, {Winter(2024, 2, 29, 10)}},
        {Host::IncMonth, {Winter(2024, 1, 31, 10), -19}, {Summer(2022, 6, 30, 10)}},
        {Host::IncDecade, {Winter(2023, 1, 31), 1}, {Winter(2023, 2, 10)}},
        {Host::IncDecade, {Winter(2023, 3, 5), -1}, {Winter(2023, 2, 25)}},
        {Host::IncDecade, {Winter(2023, 12, 20), 43}, {Winter(2025, 2, 28)}},
        {Host::IncWeek, {Winter(2023, 3, 22, 10), 1}, {Summer(2023, 3, 29, 10)}},
        {Host::IncDay, {Summer(2023, 3, 27, 10), -2}, {Winter(2023, 3, 25, 10)}},
        {Host::BeginOfYear, {Summer(2023, 7, 25, 10)}, {Winter(2023, 1, 1)}},
        {Host::BeginOfMonth, {Summer(2023, 7, 25, 10)}, {Summer(2023, 7, 1)}},
        {Host::BeginOfDecade, {Summer(2023, 7, 25, 10)}, {Summer(2023, 7, 21)}},
        {Host::BeginOfWeek, {Summer(2023, 7, 27, 10)}, {Summer(2023, 7, 24)}},
        {Host::BeginOfDay, {Summer(2023, 7, 25, 2)}, {Summer(2023, 7, 25)}},
        {Host::ReportDayNext, {Winter(2023, 1, 5, 10), 10, 0}, {Winter(2023, 1, 6, 10)}},
        {Host::ReportDayNext, {Winter(2023, 1, 5, 9), 10, 0}, {Winter(2023, 1, 5, 10)}},
        {Host::ReportDayPrev, {Winter(2023, 1, 5, 10), 10, 0}, {Winter(2023, 1, 4, 10)}},
        {Host::ReportDayPrev, {Winter(2023, 1, 5, 11), 10, 0}, {Winter(2023, 1, 5, 10)}},
        {Host::ReportDaysCount, {Winter(2023, 1, 1, 9), Winter(2023, 1, 3, 11), 10, 0}, {3}},
        {Host::ReportDaysCount, {Winter(2023, 1, 2, 1), Winter(2023, 1, 1, 23), 0, 0}, {-1}},
        {Host::ReportDaysCount, {Winter(2023, 1, 2), Winter(2023, 1, 2), 0, 0}, {0}},
    });
}

TEST_F(Calendar, ReportsInvalidValuesAndAlwaysEnds) {
    for (const double moment : {kNaN, kInfinity, 1e300, -1e300, 3e9}) {
        for (int id = Underlying(Host::Year); id <= Underlying(Host::WeeksInYear); ++id) {
            EXPECT_EQ(Error{CallFunction(id, {moment}, 1).state.lastError}, kInvalid) << id;
        }
    }
    for (int id = Underlying(Host::IncYear); id <= Underlying(Host::IncDay); ++id) {
        EXPECT_EQ(Error{CallFunction(id, {45000.0, kMinDint}, 1).state.lastError}, kRange) << id;
    }
    ExpectCalls({{Host::IncDay, {kMaxDateTime + 1, -2}, {kMaxDateTime - 1}, kInvalid},
                 {Host::PackT, {365001, 0, 0, 0, 0, false}, {365001.0 * kMsPerDay}, kRange},
                 {Host::DtToUnix, {Utc(2038, 1, 19, 3, 14)}, {kMaxDint - 7, 0}},
                 {Host::DtToUnix, {Utc(2040, 1, 1)}, {-2085978496, 0}, kRange}});
}

TEST_F(Calendar, AnInvalidZoneChangesNothing) {
    EXPECT_EQ(VmSetTimeZone(TzRecord{.standardName = "AB"}), -1);
    EXPECT_EQ(VmGetTimeZone().bias, -10800);
}

}  // namespace
}  // namespace velmora::test
