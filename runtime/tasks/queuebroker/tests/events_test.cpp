#include "platform/os/cp1251.h"
#include "runtime/tasks/queuebroker/tests/broker_fixture.h"

namespace velmora {
namespace {

using testing::HasSubstr;
using enum ConditionType;

class Events : public BrokerFixture {
protected:
    EventRuntime& Event(int eventNo) { return node.Shm().eventRuntime[eventNo]; }

    // The one record of a cycle.
    EventRuntime CycleOne() {
        const auto found = CycleEvents();
        EXPECT_EQ(found.size(), 1U);
        return found.empty() ? EventRuntime{} : found.begin()->second;
    }
};

struct ConditionCase {
    EventType eventType;
    ConditionType conditionType;
    std::array<double, 4> inputs;  // of four cycles: values, or for a STATUS event status words
    std::string_view active;       // after each of them
    double reportedLimit;
};

// The point's limits are 60, 70, 80, 90 and 40, 30, 20, 10; its hysteresis is 2. An event's deadband is 1, and
// LIMIT_VALUE is 6.
constexpr ConditionCase kConditionCases[] = {
    {EventType::Limit, HHH, {89, 90, 88.5, 88}, "0110", 90},
    {EventType::Limit, HH, {79, 80, 78.5, 78}, "0110", 80},
    {EventType::Limit, H, {69, 70, 68.5, 68}, "0110", 70},
    {EventType::Limit, NH, {61, 58, 59, 60}, "1001", 60},
    {EventType::Limit, NL, {41, 40, 41.5, 42}, "0110", 40},
    {EventType::Limit, L, {31, 30, 31.5, 32}, "0110", 30},
    {EventType::Limit, LL, {21, 20, 21.5, 22}, "0110", 20},
    {EventType::Limit, LLL, {11, 10, 11.5, 12}, "0110", 10},
    {EventType::Status, HHH, {0xBFF, 0x400, 0xFFF, 0}, "0110", 0x400},
    {EventType::Status, HH, {0xFF7, 0x8, 0xFFF, 0}, "0110", 0x8},
    {EventType::Status, H, {0xFFB, 0x4, 0xFFF, 0}, "0110", 0x4},
    {EventType::Status, NH, {0xDFF, 0x200, 0xFFF, 0}, "0110", 0x200},
    {EventType::Status, NL, {0xEFF, 0x100, 0xFFF, 0}, "0110", 0x100},
    {EventType::Status, L, {0xFFD, 0x2, 0xFFF, 0}, "0110", 0x2},
    {EventType::Status, LL, {0xFFE, 0x1, 0xFFF, 0}, "0110", 0x1},
    {EventType::Status, LLL, {0x7FF, 0x800, 0xFFF, 0}, "0110", 0x800},
    {EventType::Digital, EQ, {5, 5.5, 6, 7}, "0110", 6},
    {EventType::Digital, NE, {5, 5.5, 6, 7}, "1001", 6},
    {EventType::Analog, GE, {5.5, 6, 5.5, 5}, "0110", 6},
    {EventType::Analog, LE, {6.5, 6, 6.5, 7}, "0110", 6},
    {EventType::BitPattern, BitSet, {9, 2.9, -1, NAN}, "0110", 6},
    {EventType::BitPattern, BitClear, {0, 2, 6, 9}, "0000", 0},
    {EventType::Analog, H, {0, 6, 70, 100}, "0000", 0},
    {EventType::Analog, Norm, {0, 6, 70, 100}, "0000", 6},
    {EventType::RateOfChange, RateOfChange, {0, 100, 0, 100}, "0000", 0},
    {EventType::Deviation, GE, {0, 6, 70, 100}, "0000", 0},
    {EventType::System, EQ, {6, 6, 6, 6}, "0000", 0},
    {EventType::User, NE, {0, 0, 0, 0}, "0000", 0},
};

void SetLimits(PointRecord& point) {
    point.euZoneAl = 2;
    point.hhhLimit = 90;
    point.hhLimit = 80;
    point.hLimit = 70;
    point.nhLimit = 60;
    point.nlLimit = 40;
    point.lLimit = 30;
    point.llLimit = 20;
    point.lllLimit = 10;
}

TEST_F(Events, EveryKindOfConditionHoldsAndLetsGoWithItsHysteresis) {
    constexpr int kCases = std::size(kConditionCases);
    for (int no = 1; no <= kCases; ++no) {
        const ConditionCase& given = kConditionCases[no - 1];
        SetLimits(node.AddPoint(no));
        node.AddEvent(no, given.eventType, no, {{.conditionType = given.conditionType, .limitValue = 6}}).euDeadband =
            1;
    }
    Start();

    std::map<int, EventRuntime> seen;  // by a reader of the queue
    for (std::size_t step = 0; step < 4; ++step) {
        for (int no = 1; no <= kCases; ++no) {
            const ConditionCase& given = kConditionCases[no - 1];
            if (given.eventType == EventType::Status) {
                node.Point(no).status = PointStatusWord{static_cast<std::uint32_t>(given.inputs[step])};
            } else {
                node.Point(no).value = given.inputs[step];
            }
        }
        for (const auto& [no, event] : CycleEvents()) seen[no] = event;
        for (int no = 1; no <= kCases; ++no) {
            const bool active = kConditionCases[no - 1].active[step] == '1';
            EXPECT_EQ(seen[no].state.Bits(), active ? 3U : 1U) << "case " << no << ", step " << step;
        }
    }
    for (int no = 1; no <= kCases; ++no) {
        EXPECT_EQ(double{seen[no].limitValue}, kConditionCases[no - 1].reportedLimit) << "case " << no;
    }
}

TEST_F(Events, TheFirstConditionThatHoldsDescribesTheEventAndSetsItsStatePoints) {
    for (int pointNo = 1; pointNo <= 4; ++pointNo) SetLimits(node.AddPoint(pointNo));
    EventRecord& event =
        node.AddEvent(1, EventType::Limit, 1,
                      {{.conditionType = HHH, .flags = ConditionFlags::Disabled},
                       {.conditionType = HH, .severity = 800, .statePointNo = 3, .msgText = "very high"},
                       {.conditionType = H, .statePointNo = 4, .msgText = std::string(127, 'm')}});
    event.baseText = "Boiler";
    event.statePointNo = 2;
    Start();
    CyclePoints();
    CycleEvents();

    node.Point(1).value = 95;
    EXPECT_EQ(CyclePoints(), (Values{{1, 95}, {2, 1}, {3, 1}}));  // in the same cycle
    const EventRuntime raised = CycleOne();
    EXPECT_EQ(raised.text.View(), "Boiler very high");
    EXPECT_EQ(raised.changeMask, EventChangeMask::Active | EventChangeMask::Condition);
    EXPECT_EQ(int{raised.severity}, 800);
    EXPECT_EQ(double{raised.pointValue}, 95);
    EXPECT_EQ(double{raised.activeTime}, double{node.Point(1).time});

    node.Point(1).value = 75;
    EXPECT_EQ(CyclePoints(), (Values{{1, 75}, {3, 0}, {4, 1}}));
    EXPECT_EQ(CycleOne().text.View(), "Boiler " + std::string(120, 'm'));

    node.Point(1).status.Set(PointStatus::Masked);
    const EventRuntime masked = CycleOne();
    EXPECT_EQ(masked.changeMask, EventChangeMask::Enabled);
    EXPECT_EQ(masked.state, EventState::Active);
    EXPECT_EQ(CyclePoints(), (Values{{1, 75}, {2, 0}, {4, 0}}));
}

TEST_F(Events, AnAcknowledgementStaysOwedThroughTheReturnToNormal) {
    node.AddPoint(1);
    node.AddEvent(
        1, EventType::Analog, 1,
        {{.conditionType = GE, .flags = ConditionFlags::AckRequired, .limitValue = 5}, {.conditionType = Norm}});
    Start();
    EXPECT_EQ(int{CycleOne().ackCookie}, 0);

    node.Point(1).value = 5;
    const int raisedCookie = CycleOne().ackCookie;
    node.Point(1).value = 0;
    const int returnedCookie = CycleOne().ackCookie;
    EXPECT_NE(raisedCookie, 0);
    EXPECT_NE(returnedCookie, 0);
    EXPECT_NE(returnedCookie, raisedCookie);

    node.Point(1).value = 5;
    CycleOne();
    Event(1).state.Set(EventState::Acknowledged);
    EXPECT_EQ(CycleOne().changeMask, EventChangeMask::Acknowledged);
    EXPECT_EQ(double{Event(1).ackTime}, double{Event(1).time});

    node.Point(1).value = 0;
    const EventRuntime settled = CycleOne();
    EXPECT_EQ(int{settled.ackCookie}, 0);
    EXPECT_EQ(settled.state, EventState::Enabled);
}

TEST_F(Events, OfOtherNodesComeOnlyThroughHistory) {
    node.AddPoint(1);
    node.AddEvent(1, EventType::Analog, 1, {{.conditionType = Norm}}).nodeNo = 4;
    Start();
    EXPECT_TRUE(CycleEvents().empty());

    LinkPacketBuilder packet{LinkPacketType::Events};
    packet.Add(1, EventRuntime{.state = EventState::Active, .text = "far away"});
    ASSERT_EQ(LinkPutHistoryPacket(history, packet.Bytes(), LinkPutMode::Overwrite), 0);
    EXPECT_EQ(CycleOne().text.View(), "far away");
    EXPECT_EQ(Event(1).state, EventState::Active);
    EXPECT_TRUE(CycleEvents().empty());
}

TEST_F(Events, StatusBitsWithAMessageAreReportedWhenSetAndCleared) {
    const std::span<StatusBitRecord> bits = node.Shm().statusBits;
    bits[8] = {.bitNo = 8, .bitMask = PointStatus::IoError, .bitName = "I/O", .flags = StatusBitFlags::Message};
    bits[3] = {.bitNo = 3, .bitMask = PointStatus::H, .bitName = "High"};
    node.AddPoint(1);
    node.AddPoint(2).nodeNo = 4;
    node.Point(1).status = node.Point(2).status = PointStatus::IoError | PointStatus::H;
    Start();

    const EventRuntime set = CycleOne();
    EXPECT_EQ(set.text.View(), std::string_view{"I/O УСТАНОВЛЕНО"_cp});
    EXPECT_EQ(set.state, EventState::Enabled | EventState::Active);
    EXPECT_EQ(int{set.pointNo}, 1);
    EXPECT_TRUE(CycleEvents().empty());

    node.Point(1).status = {};
    EXPECT_EQ(CycleOne().text.View(), std::string_view{"I/O СНЯТО"_cp});

    // A row whose number is not that of its mask leaves the bit without a configured name.
    bits[9] = {.bitNo = 9, .bitMask = PointStatus::Calibration, .bitName = "?", .flags = StatusBitFlags::Message};
    node.Switch(kBroker, TableFlags::StatusBits);
    node.Point(1).status = PointStatus::Calibration;
    const EventRuntime builtIn = CycleOne();
    EXPECT_EQ(builtIn.text.View(), std::string_view{"Калибровка параметра УСТАНОВЛЕНО"_cp});
    EXPECT_EQ(double{builtIn.limitValue}, -2147483648.0);
}

// Such a point is queued for its status alone, but its identity is known all the same: a bit that stays set is news
// once.
TEST_F(Events, AStatusBitOfAPointFedByHistoryIsReportedOnlyWhenItChanges) {
    node.Shm().statusBits[8] = {
        .bitNo = 8, .bitMask = PointStatus::IoError, .bitName = "I/O", .flags = StatusBitFlags::Message};
    node.AddPoint(1).flags = PointFlags::History;
    node.Point(1).status = PointStatus::IoError;
    Start();

    EXPECT_EQ(CycleOne().text.View(), std::string_view{"I/O УСТАНОВЛЕНО"_cp});
    EXPECT_TRUE(CycleEvents().empty());
    EXPECT_TRUE(CycleEvents().empty());
    node.Point(1).status = {};
    EXPECT_EQ(CycleOne().text.View(), std::string_view{"I/O СНЯТО"_cp});
}

// The HISTORY step puts into the queued image what it writes into the table, before the status events compare the
// two: a bit that a HISTORY packet sets or clears is reported all the same, once.
TEST_F(Events, AStatusBitThatHistoryBringsIsReportedWhenSetAndCleared) {
    node.Shm().statusBits[8] = {
        .bitNo = 8, .bitMask = PointStatus::IoError, .bitName = "I/O", .flags = StatusBitFlags::Message};
    node.AddPoint(1).flags = PointFlags::History;
    Start();
    EXPECT_TRUE(CycleEvents().empty());

    const auto putHistory = [&](PointStatusWord status) {
        LinkPacketBuilder packet{LinkPacketType::Points};
        packet.Add(1, PointRuntime{.time = 40000, .value = 1, .status = status, .valueType = TBasicType::Lreal});
        ASSERT_EQ(LinkPutHistoryPacket(history, packet.Bytes(), LinkPutMode::Overwrite), 0);
    };
    putHistory(PointStatus::IoError);
    EXPECT_EQ(CycleOne().text.View(), std::string_view{"I/O УСТАНОВЛЕНО"_cp});
    EXPECT_TRUE(CycleEvents().empty());
    putHistory(PointStatus::IoError);
    EXPECT_TRUE(CycleEvents().empty()) << "the bit stayed set";
    putHistory({});
    EXPECT_EQ(CycleOne().text.View(), std::string_view{"I/O СНЯТО"_cp});
    EXPECT_TRUE(CycleEvents().empty());
}

TEST_F(Events, ThatCannotWorkAreJournalledAndDamagedOnesDoNoHarm) {
    node.AddPoint(1);
    node.AddEvent(1, EventType::Analog, 1, {{.conditionType = GE}}).flags = EventFlags::Disabled;
    node.AddEvent(2, EventType::Analog, 1, {});
    node.AddEvent(3, EventType::Analog, 0, {{.msgText = "x"}, {.sourcePointNo = 1}});
    node.AddEvent(4, EventType::Analog, 1, {{.sourcePointNo = 9000, .statePointNo = -3, .msgText = "x"}});
    node.Shm().conditions[4].nextCondition = 4;
    Start();
    EXPECT_THAT(node.JournalText(), HasSubstr("Event 1 disabled by user\n"
                                              "Event 2 disabled: no conditions\n"
                                              "Condition 2 of event 3 disabled: no source point\n"
                                              "Condition 3 of event 3 disabled: no message text\n"
                                              "Event 3 disabled: all event conditions are disabled\n"
                                              "SHM update: points 1, events 4, disabled events 3\n"));
    const auto first = CycleEvents();
    EXPECT_EQ(first.size(), 4U);
    for (const auto& [no, event] : first) EXPECT_TRUE(event.state.Empty()) << no;
}

}  // namespace
}  // namespace velmora
