#include "core/points/point_io.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "core/points/display_defaults.h"
#include "core/points/point_fields.h"
#include "core/points/value_cast.h"
#include "core/records/task.h"
#include "platform/os/cp1251.h"
#include "platform/os/process.h"
#include "platform/os/ticks.h"

namespace velmora {
namespace {

using enum PointStatus;

// An input of 0..4000 scaled to 0..200, valid from -10 to 210, that may change by 10% of its range a second.
struct Channel {
    PointRecord point{
        .ioType = IoType::Input,
        .daType = TBasicType::Lreal,
        .euMax = 200,
        .func1 = 1,
        .kaA = 1,
        .kbA = 2,
        .kcA = 3,
        .kbB = 10,
        .grLimit = 10,
        .euGrLimit = 10,
        .euZoneOb = -10,
        .euZoneKz = 210,
        .statFalseSet = InvalidRule::SensorBreak | InvalidRule::IoError,
    };
    DeviceRecord device{.daType = TBasicType::Lreal, .irMax = 4000, .kbA = 2, .kcA = 100};
    PointRuntime runtime{.value = -1};
    bool cpuA = true;

    PointIOData Prepare(IoType direction) const {
        PointIOData io;
        ShmInitPointIOData(cpuA, point, &runtime, device, direction, io);
        return io;
    }
};

std::function<void()> atMeeting;  // what a step runs where another process may come between its steps

// Two steps that processes take on the same points, met in every order that matters: each whole before the other, and
// each whole at every place in the other where a process may come between (SetPointMeeting). Counts the meetings that
// `spoiled` finds spoiled, each after `prepare`.
int SpoiledMeetings(const std::function<void()>& prepare, const std::function<void()>& first,
                    const std::function<void()>& second, const std::function<bool()>& spoiled) {
    SetPointMeeting([] {
        if (atMeeting) atMeeting();
    });
    int count = 0;
    for (const auto& [step, rival] : {std::pair{&first, &second}, std::pair{&second, &first}}) {
        for (int at = -1;; ++at) {  // -1: the rival first
            prepare();
            bool met = at < 0;
            if (met) (*rival)();
            int place = 0;
            atMeeting = [&, at] {
                if (place++ != at) return;
                met = true;
                (*rival)();
            };
            (*step)();
            atMeeting = nullptr;
            if (!met) break;  // the step has no more places
            if (spoiled()) ++count;
        }
    }
    SetPointMeeting(nullptr);
    return count;
}

using Change = std::function<void(Channel&)>;

Change Type(TBasicType type, bool scaled = false) {
    return [=](Channel& c) {
        c.point.daType = type;
        c.point.func1 = scaled;
        c.point.euMax = 0;
    };
}

Change Status(PointStatusWord status) {
    return [=](Channel& c) { c.runtime.status = status; };
}

void Calibrated(Channel& c) {
    c.device.clbFunc = ConversionFunc::Linear;
    c.point.func2 = ConversionFunc::Quadratic;
}

struct InputCase {
    const char* name;
    std::vector<Change> changes;
    double raw;
    PointStatusWord errors;
    double value;
    PointStatusWord status;
    int result = kPointEvaluated;
};

TEST(PointIO, InputIsConvertedCheckedAndFlagged) {
    const Change cpuB = [](Channel& c) { c.cpuA = false; };
    const Change linearPoint = [](Channel& c) { c.point.func2 = ConversionFunc::Linear; };
    const Change virtualPoint = [](Channel& c) { c.point.ioType = IoType::Virtual; };
    const Change noRawSpan = [](Channel& c) { c.device.irMax = 0; };
    const InputCase cases[] = {
        {"scaled", {}, 4000, {}, 200, {}},
        {"no raw span, no scaling", {noRawSpan}, 70, {}, 70, {}},
        {"device, scale, point", {Calibrated}, 50, {}, 123, {}},
        {"computer B", {cpuB, linearPoint}, 100, {}, 50, {}},
        {"calibrating", {Calibrated, Status(Calibration)}, 40, {}, 2, Calibration},
        {"at the threshold", {}, 4200, {}, 210, {}},
        {"short circuit, not ruled invalid", {}, 4220, {}, 211, ShortCircuit},
        {"break, ruled invalid", {}, -220, {}, -11, SensorBreak | Invalid},
        {"virtual is never invalid", {virtualPoint}, -220, {}, -11, SensorBreak},
        {"good again", {Status(kInputFaults | Invalid | HH)}, 20, {}, 1, HH},
        {"half to even", {Type(TBasicType::Dint)}, 2.5, {}, 2, {}},
        {"DINT keeps its sign", {Type(TBasicType::Dint)}, 1e12, {}, 2147483647, {}},
        {"not a number is no good 0", {Type(TBasicType::Dint)}, NAN, {}, 0, SensorBreak | Invalid},
        {"INT is cut", {Type(TBasicType::Int)}, 40000.4, {}, -25536, {}},
        {"REAL is single", {Type(TBasicType::Real)}, 0.1, {}, 0.1F, {}},
        {"BOOL", {Type(TBasicType::Bool)}, -5, {}, 1, {}},
        {"inverted BOOL", {Type(TBasicType::Bool, true)}, 1, {}, 0, {}},
        {"I/O error", {Status(ConfigError)}, 20, IoError, -1, IoError | Invalid, kPointUpdated},
        {"gravest error only", {}, 20, kIoFaults, -1, ConfigError, kPointUpdated},
        {"other bits are no error", {}, 20, NetError, 1, {}},
        {"masked takes the value", {Status(Masked | IoError)}, -400, {}, -20, Masked | IoError, kPointUpdated},
        {"masked ignores errors", {Status(Masked)}, 20, IoError, -1, Masked, kPointIgnored},
        {"simulated", {Status(Simulated)}, 20, {}, -1, Simulated, kPointIgnored},
    };
    for (const InputCase& test : cases) {
        SCOPED_TRACE(test.name);
        Channel channel;
        for (const Change& change : test.changes) change(channel);
        PointIOData io = channel.Prepare(IoType::Input);
        EXPECT_EQ(ShmPutPointIOValue(channel.runtime, io, test.raw, test.errors), test.result);
        EXPECT_DOUBLE_EQ(channel.runtime.value, test.value);
        EXPECT_EQ(channel.runtime.status.Bits(), test.status.Bits());
        EXPECT_EQ(channel.runtime.time, 0);
    }
}

// Whether a step from 100 raises the gradient bit exactly `elapsed` ms later.
bool StepIsTooSteep(double step, std::uint32_t elapsed,
                    const std::function<void(Channel&, PointIOData&)>& between = {}) {
    Channel channel;
    channel.point.func1 = 0;
    for (;;) {
        PointIOData io = channel.Prepare(IoType::Input);
        ShmPutPointIOValue(channel.runtime, io, 100);
        if (between) between(channel, io);
        const std::uint32_t now = TickCount();
        io.previousClock = now - elapsed;
        ShmPutPointIOValue(channel.runtime, io, 100 + step);
        if (io.previousClock == now) return channel.runtime.status.Has(Gradient);
    }
}

TEST(PointIO, GradientAllowsOneCycleOfChangeOrWhatTheElapsedTimeGives) {
    EXPECT_FALSE(StepIsTooSteep(10, 1));
    EXPECT_TRUE(StepIsTooSteep(-10.5, 1));
    EXPECT_TRUE(StepIsTooSteep(10.5, 500));
    EXPECT_FALSE(StepIsTooSteep(20, 1000));
    EXPECT_TRUE(StepIsTooSteep(20.5, 1000));
    EXPECT_FALSE(StepIsTooSteep(50, 0));
    EXPECT_FALSE(
        StepIsTooSteep(50, 500, [](Channel& c, PointIOData& io) { ShmPutPointIOStatus(c.runtime, io, IoError); }));
    EXPECT_TRUE(StepIsTooSteep(50, 500, [](Channel& c, PointIOData& io) { ShmPutPointIOStatus(c.runtime, io, {}); }));
}

TEST(PointIO, OutputIsScaledClampedAndSentWhenChangedOrForced) {
    Channel channel;
    channel.point.ioType = IoType::Output;
    channel.device.daType = TBasicType::Int;
    PointIOData io = channel.Prepare(IoType::Output);
    const auto send = [&](double value) {
        channel.runtime.value = value;
        double raw = -1;
        const int result = ShmGetPointIOValue(channel.runtime, io, raw);
        return std::pair{result, raw};
    };
    EXPECT_EQ(send(-1), std::pair(0, 0.0));
    EXPECT_EQ(send(100.01), std::pair(1, 2000.0));
    EXPECT_EQ(send(300), std::pair(1, 4000.0));
    EXPECT_EQ(send(300), std::pair(0, 4000.0));
    channel.runtime.status = Write;
    EXPECT_EQ(send(300), std::pair(1, 4000.0));
    Calibrated(channel);
    EXPECT_EQ(send(1), std::pair(1, (1 + 2 + 3) * 20 * 2 + 100.0));
}

TEST(PointIO, ThePointsOfAKeeperThatHasDiedTakeTheErrorOfItsStop) {
    const Channel channel;
    std::vector<PointRecord> points(4, channel.point);
    std::vector<PointRuntime> runtimes(4);
    PointIOData io;
    ShmInitPointIOData(true, points[1], &runtimes[1], channel.device, IoType::Input, io);
    for (const int index : {1, 2, 3}) ShmPutPointIOStatus(runtimes[index], io, {});
    runtimes[2].status = Masked;
    runtimes[3].keeper = CurrentProcessId() + 1;  // kept by another task since

    EXPECT_EQ(ShmReleaseKeptPoints(points, runtimes, CurrentProcessId()), 2);
    EXPECT_EQ(runtimes[1].status, ConfigError | Invalid) << "invalid whatever the point's rules";
    EXPECT_EQ(runtimes[2].status, Masked);
    EXPECT_TRUE(runtimes[3].status.Empty());
    EXPECT_EQ(ShmReleaseKeptPoints(points, runtimes, CurrentProcessId()), 0);
    EXPECT_EQ(ShmReleaseKeptPoints(points, runtimes, kNoProcess), 0) << "a task without a process kept nothing";
}

// A keeper that was only late takes back what its release marked, as it was, but not what changed since.
TEST(PointIO, AKeeperThatWasOnlyLateTakesBackWhatNothingRenewedSince) {
    const Channel channel;
    const std::vector<PointRecord> points(4, channel.point);
    std::vector<PointRuntime> runtimes(4);
    for (PointRuntime& runtime : runtimes) runtime = {.status = HH, .keeper = CurrentProcessId()};
    std::vector<ReleasedPoint> marked;
    ASSERT_EQ(ShmReleaseKeptPoints(points, runtimes, CurrentProcessId(), &marked), 3);
    ASSERT_EQ(marked.size(), 3U);
    runtimes[2].keeper = CurrentProcessId() + 1;  // taken by another task
    runtimes[3].status.Set(Masked);               // changed by an operator

    ShmRetakeReleasedPoints(runtimes, CurrentProcessId(), marked);
    EXPECT_EQ(runtimes[1].status, HH);
    EXPECT_EQ(runtimes[1].keeper, CurrentProcessId());
    EXPECT_TRUE(runtimes[2].status.HasAll(kLostKeeperMark));
    EXPECT_EQ(runtimes[2].keeper, CurrentProcessId() + 1);
    EXPECT_TRUE(runtimes[3].status.HasAll(kLostKeeperMark | Masked));
}

// The administrator releases the points of a task that died while the task started in its place may already be
// taking them: whichever comes first, the point ends kept by the new task and as it wrote it.
TEST(PointIO, ThePointsThatADeadKeepersSuccessorTakesDuringTheReleaseStayItsOwn) {
    const Channel channel;
    const std::vector<PointRecord> points(2, channel.point);
    std::vector<PointRuntime> runtimes(2);
    PointIOData io;
    ShmInitPointIOData(true, points[1], &runtimes[1], channel.device, IoType::Input, io);
    const std::int32_t dead = CurrentProcessId() + 1;
    EXPECT_EQ(SpoiledMeetings([&] { runtimes[1] = {.status = IoError, .keeper = dead}; },
                              [&] { ShmReleaseKeptPoints(points, runtimes, dead); },
                              [&] { ShmPutPointIOStatus(runtimes[1], io, {}); },
                              [&] {
                                  return runtimes[1].keeper != CurrentProcessId() ||
                                         runtimes[1].status.HasAny(kLostKeeperMark | IoError);
                              }),
              0);
}

TEST(PointIO, AComputedPointTakenBackFromADeadKeeperLosesItsMarkAndOnlyThat) {
    const Channel channel;
    const std::vector<PointRecord> points(2, channel.point);
    std::vector<PointRuntime> runtimes(2);
    runtimes[1].status = HH;
    ShmKeepComputedPoint(runtimes[1]);
    ASSERT_EQ(ShmReleaseKeptPoints(points, runtimes, CurrentProcessId()), 1);
    ASSERT_EQ(runtimes[1].status, HH | kLostKeeperMark);
    ShmKeepComputedPoint(runtimes[1]);
    EXPECT_EQ(runtimes[1].status, HH);
    EXPECT_EQ(runtimes[1].keeper, CurrentProcessId());
    runtimes[1].status.Set(ConfigError);  // the program's own
    ShmKeepComputedPoint(runtimes[1]);
    EXPECT_EQ(runtimes[1].status, HH | ConfigError);
}

TEST(PointIO, HistoryOfAKeptPointBringsItsStatusAndThatOfAReleasedOneOnlyItsValue) {
    const Channel channel;
    const PointRuntime received{.time = 2, .value = 7, .status = HH, .valueType = TBasicType::Lreal};
    for (const std::int32_t keeper : {0, CurrentProcessId(), kReleasedKeeper}) {
        PointRuntime live{.time = 1, .value = 5, .status = ConfigError, .keeper = keeper};
        ShmRelayPoint(live, received);
        EXPECT_EQ(live.time, 2);
        EXPECT_EQ(live.value, 7);
        EXPECT_EQ(live.status, keeper == kReleasedKeeper ? ConfigError : HH) << keeper;
        EXPECT_EQ(live.keeper, keeper);
    }
}

// The queue manager passes HISTORY on while the task that put it may be marking its points at its end, or the
// administrator marking those of a task that died: whichever comes last, the point must not end up good. The packet may
// carry a good status, or the very status that the end gives the point (a task's last packet, or a peer's point that is
// in error already); the relay must not take the end's mark for its own write and undo it.
TEST(PointIO, HistoryRelayedWhileItsKeeperEndsNeverMakesThePointGoodAgain) {
    const Channel channel;
    const std::vector<PointRecord> points(2, channel.point);
    using End = std::function<void(std::vector<PointRuntime>&)>;
    const struct {
        const char* name;
        End end;
        PointStatus mark;
    } ends[] = {
        {"stop", [&](auto& runtimes) { ShmStopPoint(points[1], runtimes[1]); }, ConfigError},
        {"death", [&](auto& runtimes) { ShmReleaseKeptPoints(points, runtimes, CurrentProcessId()); }, ConfigError},
        {"line closed",
         [](auto& runtimes) {
             ShmReleasePoint(runtimes[1]);
             runtimes[1].status.Set(NetError);
         },
         NetError},
    };
    for (const auto& [name, end, mark] : ends) {
        std::vector<PointRuntime> runtimes(2);
        PointIOData io;
        ShmInitPointIOData(true, points[1], &runtimes[1], channel.device, IoType::Input, io);
        ShmPutPointIOStatus(runtimes[1], io, {});
        end(runtimes);
        for (const PointStatusWord relayed : {PointStatusWord{}, runtimes[1].status}) {
            const int good = SpoiledMeetings(
                [&] { ShmPutPointIOStatus(runtimes[1], io, {}); }, [&] { end(runtimes); },
                [&] { ShmRelayPoint(runtimes[1], {.value = 7, .status = relayed, .valueType = TBasicType::Lreal}); },
                [&] { return !runtimes[1].status.Has(mark) || runtimes[1].keeper != kReleasedKeeper; });
            EXPECT_EQ(good, 0) << name << " relaying " << relayed.Bits();
        }
    }
}

TEST(PointValues, ASetValueIsRoundedToThePointTypeOrRefusedWhenItCannotBeHeld) {
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const struct {
        TBasicType type;
        double value;
        std::optional<double> held;
    } kCases[] = {
        {TBasicType::Dint, 5.5, 6},
        {TBasicType::Dint, 4.5, 4},
        {TBasicType::Dint, -2147483648.4, -2147483648.0},
        {TBasicType::Dint, 2147483647.6, std::nullopt},
        {TBasicType::Dint, kNan, std::nullopt},
        {TBasicType::Int, 70000.7, std::nullopt},
        {TBasicType::Int, -32768, -32768},
        {TBasicType::Uint, -1, std::nullopt},
        {TBasicType::Udint, 4294967295.0, 4294967295.0},
        {TBasicType::Bool, 0.2, 1},
        {TBasicType::Bool, kNan, std::nullopt},
        {TBasicType::Real, 0.1, double{0.1F}},
        {TBasicType::Real, 1e39, std::nullopt},
        {TBasicType::Real, -kInfinity, -kInfinity},
        {TBasicType::Lreal, 70000.7, 70000.7},
    };
    for (const auto& row : kCases) {
        EXPECT_EQ(HeldValue(row.value, row.type), row.held) << row.value << " as type " << int(row.type);
    }
    EXPECT_TRUE(std::isnan(HeldValue(kNan, TBasicType::Real).value_or(0)));
}

TEST(PointFields, AreReadByNumber) {
    Channel channel;
    channel.runtime.status = Calibration;
    channel.point.statFalseClr = InvalidRule::Gradient;
    const auto read = [&](int id) {
        double value = 0;
        const int type = ShmGetPointFieldValue(channel.point, channel.runtime, id, value);
        return std::pair{type, value};
    };
    EXPECT_EQ(read(48), std::pair(3, -10.0));
    EXPECT_EQ(read(49), std::pair(3, 210.0));
    EXPECT_EQ(read(34), std::pair(2, double{0x1000C}));
    EXPECT_EQ(read(43), std::pair(2, -2147483648.0));
    for (const int id : {-1, 0, 11, 26, 33, 38, 54, 57}) EXPECT_EQ(read(id).first, -1) << id;
    EXPECT_EQ(ShmGetPointFieldType(38), 8);
    EXPECT_EQ(ShmGetPointFieldAccess(44), kPointFieldReadWrite);
    EXPECT_EQ(ShmGetPointFieldAccess(56), kPointFieldRead);
    EXPECT_EQ(ShmGetPointFieldAccess(11), -1);
}

TEST(DisplayDefaults, ChooseTheRowThatApplies) {
    EXPECT_EQ(ShmGetSeverityName(500), "Предупреждение"_cp);
    EXPECT_EQ(ShmGetSeverityName(0), "Нормальное сообщение"_cp);
    EXPECT_EQ(ShmGetSeverityName(5000), "Изменение статуса"_cp);
    const SeverityRecord twins[] = {{}, {.severity = 10, .soundNo = 1}, {.severity = 10, .soundNo = 2}};
    EXPECT_EQ(ShmGetSeveritySound(10, twins), 1);
    EXPECT_EQ(ShmGetSeveritySound(9, twins), 2);
    int textColor = 0;
    EXPECT_EQ(ShmGetSeverityColor(9, SeverityTable{twins}.first(1), &textColor) + textColor, -2);

    EXPECT_EQ(ShmGetStatusName(ShortCircuit | SensorBreak), "Короткое замыкание датчика"_cp);
    EXPECT_EQ(ShmGetStatusName({}), "");
    EXPECT_EQ(ShmGetStatusName({}, {}, StatusLookup::ShortName | StatusLookup::NormalState), "НОРМ"_cp);
    EXPECT_EQ(ShmGetStatusColor(H | HH), 0x0000FF);

    StatusBitRecord bit;
    SeverityRecord severity;
    EXPECT_EQ(ShmGetStatusBitDef(H, bit), 14);
    EXPECT_EQ(bit.shortName.View(), "H");
    EXPECT_EQ(ShmGetStatusBitDef(Calibration, bit), -1);
    EXPECT_EQ(ShmGetSeverityDef(1, severity), -1);
    EXPECT_EQ(ShmGetSeverityDef(800, severity), 2);
}

}  // namespace
}  // namespace velmora
