// The journal, its current events, the filter and the index over them.
#include "desktop/events/list/event_list.h"
#include "desktop/events/list/event_fields.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::uint32_t kActive = 0x1;
constexpr std::uint32_t kAck = 0x2;
constexpr std::uint32_t kEnable = 0x4;
constexpr std::uint32_t kEnabled = 0x1;
constexpr std::uint32_t kIsActive = 0x2;
constexpr std::uint32_t kAcked = 0x4;

struct RecordSpec {
    std::uint32_t change = kActive;
    std::uint32_t state = kEnabled | kIsActive;
    std::int32_t severity = 800;
    std::int32_t cookie = 0;
    std::int32_t user = 0;
    double time = 45000;
    std::string_view text = "Авария насоса"_cp;
};

TEventRecord Record(const RecordSpec& spec) {
    TEventRecord record{};
    record.time = spec.time;
    record.changeMask = FlagSet<EventChangeMask>{spec.change};
    record.state = FlagSet<EventState>{spec.state};
    record.severity = spec.severity;
    record.ackCookie = spec.cookie;
    record.ackUserNo = spec.user;
    record.text = spec.text;
    return record;
}

TEST(EventList, AFullJournalDropsItsOldestAndKeepsCounting) {
    TEventList list;
    list.SetMaxCount(3);
    for (int i = 0; i < 4; ++i) list.Add(1, i + 1, Record({}));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Items(0).SequenceNo, 2);
    EXPECT_EQ(list.Items(2).SequenceNo, 4);
    list.SetMaxCount(40000);
    EXPECT_EQ(list.MaxCount(), kMaxEventListCount);
}

TEST(EventList, AnnouncesOncePerBracketAndNotForClearingNothing) {
    TEventList list;
    TEventListChangeLink link;
    int heard = 0;
    link.OnChange = [&](TObject&) { ++heard; };
    link.SetList(&list);
    heard = 0;
    list.Clear();
    EXPECT_EQ(heard, 0);
    list.BeginUpdate();
    for (int i = 0; i < 3; ++i) list.Add(1, 1, Record({}));
    EXPECT_EQ(heard, 0);
    list.EndUpdate();
    EXPECT_EQ(heard, 1);
    list.Clear();
    EXPECT_EQ(heard, 2);
}

TEST(EventList, AnAcknowledgementPairsWithItsActivation) {
    TEventList list;
    list.Add(1, 5, Record({.cookie = 7, .time = 45000}));
    list.Add(1, 5,
             Record({.change = kAck, .state = kEnabled | kIsActive | kAcked, .cookie = 7, .user = 3, .time = 45001}));
    ASSERT_EQ(list.CurrentCount(), 1);
    const EventListEntry& current = list.CurrentEvents(0);
    EXPECT_EQ(current.SequenceNo, 1);
    EXPECT_EQ(current.Record.ackUserNo, 3);
    EXPECT_EQ(current.Record.ackTime, 45001);
    EXPECT_EQ(list.Items(1).Record.severity, kSeverityOperatorAction);

    // Over, and acknowledged: nothing needs the operator.
    list.Add(1, 5, Record({.state = kEnabled | kAcked, .cookie = 7, .user = 3, .time = 45002}));
    EXPECT_EQ(list.CurrentCount(), 0);
    EXPECT_TRUE((list.Items(0).Record.state.Bits() & kEventSuperseded) != 0);
}

// The mark of an event cut off from its node comes as its last record again, with no change.
TEST(EventList, ARecordOfNoChangeRestatesTheStatusOfWhatStandsForTheEvent) {
    TEventList list;
    TEventRecord marked = Record({.change = 0});
    marked.pointStatus = PointStatus::NetError;
    EXPECT_FALSE(list.Restate(1, 5, marked)) << "nothing of the event yet";
    list.Add(1, 5, Record({.cookie = 7, .time = 45000}));
    list.Add(1, 5,
             Record({.change = kAck, .state = kEnabled | kIsActive | kAcked, .cookie = 7, .user = 3, .time = 45001}));
    int announced = 0;
    list.OnChange = [&](TObject&) { ++announced; };

    ASSERT_TRUE(list.Restate(1, 5, marked));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(announced, 1);
    ASSERT_EQ(list.CurrentCount(), 1);
    EXPECT_EQ(list.CurrentEvents(0).SequenceNo, 1) << "the activation stands, with its acknowledgement";
    EXPECT_EQ(list.CurrentEvents(0).Record.pointStatus, PointStatus::NetError);
    EXPECT_EQ(list.CurrentEvents(0).Record.ackUserNo, 3);
    ASSERT_TRUE(list.Restate(1, 5, Record({.change = 0})));
    EXPECT_TRUE(list.CurrentEvents(0).Record.pointStatus.Empty());
}

TEST(EventList, ADisabledEventIsASystemEventAndNeverCurrent) {
    TEventList list;
    list.Add(1, 5, Record({.change = kEnable, .state = 0, .severity = 900}));
    EXPECT_EQ(list.Items(0).Record.severity, kSeveritySystemEvent);
    EXPECT_EQ(list.CurrentCount(), 0);
}

TEST(EventList, GrowingByAppendsGivesWhatAFullRebuildGives) {
    // One list fed a record at a time, another all at once; then both trimmed.
    TEventList stepwise;
    TEventList whole;
    std::vector<TEventRecord> records;
    for (int i = 0; i < 60; ++i) {
        const bool ack = i % 3 == 2;
        records.push_back(Record({.change = ack ? kAck : kActive,
                                  .state = kEnabled | (i % 4 != 3 ? kIsActive : 0) | (ack ? kAcked : 0),
                                  .severity = 300 + 50 * (i % 13),
                                  .cookie = i / 3,
                                  .user = ack ? 2 : 0,
                                  .time = 45000.0 + i}));
    }
    whole.BeginUpdate();
    for (int i = 0; i < 60; ++i) {
        stepwise.Add(1, i % 7, records[i]);
        whole.Add(1, i % 7, records[i]);
    }
    whole.EndUpdate();
    ASSERT_EQ(stepwise.CurrentCount(), whole.CurrentCount());
    for (int i = 0; i < whole.CurrentCount(); ++i) {
        EXPECT_EQ(stepwise.CurrentEvents(i).SequenceNo, whole.CurrentEvents(i).SequenceNo);
        EXPECT_EQ(stepwise.CurrentEvents(i).Record.ackUserNo, whole.CurrentEvents(i).Record.ackUserNo);
    }
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(stepwise.Items(i).Record.state.Bits(), whole.Items(i).Record.state.Bits()) << i;
        EXPECT_EQ(stepwise.Items(i).Record.severity, whole.Items(i).Record.severity) << i;
    }
}

TEST(EventList, EntriesLeavingInsideABracketOutliveTheIndexesPointingAtThem) {
    TEventList list;
    list.SetMaxCount(2);
    TEventIndex index;
    index.OnMatch = [](TEventFilter&, const EventListEntry&, bool& accept) { accept = true; };
    index.SetList(&list);
    list.Add(1, 1, Record({}));
    list.Add(1, 2, Record({}));
    const EventListEntry* const oldest = &index.Items(1);
    list.BeginUpdate();
    list.Add(1, 3, Record({}));
    list.Clear();
    // Still readable: the index has not been rebuilt yet.
    EXPECT_EQ(oldest->SequenceNo, 1);
    list.EndUpdate();
    EXPECT_EQ(index.Count(), 0);
}

TEST(EventServer, PlainLookUpsGiveNumbers) {
    const Owned<TEventServer> server = NewOwned<TEventServer>();
    EXPECT_EQ(server->GetStatusText(0x10000), "0x00010000");
    EXPECT_EQ(server->GetNodeName(0), "");
    EXPECT_EQ(server->GetPointName(12), "12");
    EXPECT_EQ(server->GetSeverityName(0), "0");
    server->SetStartTime(45000);
    server->SetRangeLength(0.5);
    EXPECT_EQ(server->EndTime(), 45000.5);
}

TEST(SeverityList, ReadsRangesAndDropsWhatDoesNotParse) {
    TSeverityList levels;
    levels.SetAsText("400-500, 1 ,x,800-799,-3");
    EXPECT_EQ(levels.AsText(), "1,400-500");
    EXPECT_EQ(levels.Count(), 102);
    levels.SetAsText("1023");
    levels.Include(1024);
    EXPECT_EQ(levels.AsText(), "1023");
    levels.SetAsText("1,2,3,400,800");
    EXPECT_EQ(levels.AsText(), "1-3,400,800");
}

TEST(EventFilter, WordsAreCaseSensitiveSubstringsAndQuotesGroup) {
    TEventFilter filter;
    filter.SetKeyWords("авар \"АРМ Оператора\""_cp);
    EXPECT_FALSE(filter.MatchKeyWords("Авария"_cp));
    EXPECT_TRUE(filter.MatchKeyWords("Пуск с АРМ Оператора"_cp));
    EXPECT_FALSE(filter.MatchKeyWords("АРМ"_cp));
    EXPECT_EQ(filter.KeyWords(), "авар \"АРМ Оператора\""_cp);
    EXPECT_TRUE(filter.MatchNodes("anything"));
}

TEST(EventFilter, PassesEverythingUnlessEnabledAndSurvivesAFile) {
    TEventFilter filter;
    EventListEntry entry{.SequenceNo = 1, .Record = Record({.severity = 5})};
    filter.SetSeverities("400-500");
    EXPECT_TRUE(filter.Match(entry));
    filter.SetEnabled(true);
    EXPECT_FALSE(filter.Match(entry));

    filter.SetNodes("Узел1 Узел2"_cp);
    TMemIniFile file;
    SaveFilterFile(filter, file);
    EXPECT_THAT(file.Text(), testing::HasSubstr("[Filter]"));
    TEventFilter loaded;
    LoadFilterFile(loaded, file);
    EXPECT_TRUE(loaded.Enabled());
    EXPECT_EQ(loaded.Nodes(), filter.Nodes());
    EXPECT_EQ(loaded.Severities(), "400-500");

    // A file saved in a nested section.
    TMemIniFile nested{"[Filter\\Filter]\r\nEnabled=1\r\nSeverities=1-3\r\n"};
    LoadFilterFile(loaded, nested);
    EXPECT_EQ(loaded.Severities(), "1-3");
    EXPECT_EQ(loaded.Nodes(), "");
}

class Index : public testing::Test {
protected:
    Index() {
        index.OnMatch = [this](TEventFilter& filter, const EventListEntry& entry, bool& accept) {
            accept = MatchEventFields(filter, server.Get(), entry);
        };
        index.OnChange = [this](TObject&) { ++rebuilds; };
        index.SetList(&server->Events());
    }

    std::vector<std::int32_t> Listed() const {
        std::vector<std::int32_t> numbers;
        for (int i = 0; i < index.Count(); ++i) numbers.push_back(index.Items(i).SequenceNo);
        return numbers;
    }

    Owned<TEventServer> server = NewOwned<TEventServer>();
    TEventIndex index;
    int rebuilds = 0;
};

TEST_F(Index, ShowsNewestFirstInEveryModeAndFiltersWhatArrives) {
    TEventList& list = server->Events();
    list.Add(1, 1, Record({.severity = 100, .text = "Пуск"_cp}));
    list.Add(1, 2, Record({.severity = 800, .cookie = 4}));
    list.Add(1, 3, Record({.severity = 500}));
    list.Add(1, 2, Record({.change = kAck, .state = kEnabled | kIsActive | kAcked, .cookie = 4, .user = 1}));
    EXPECT_EQ(Listed(), (std::vector<std::int32_t>{4, 3, 2, 1}));
    index.SetViewMode(EventViewMode::Current);
    EXPECT_EQ(Listed(), (std::vector<std::int32_t>{3, 2}));
    index.SetViewMode(EventViewMode::Unacknowledged);
    EXPECT_EQ(Listed(), (std::vector<std::int32_t>{3}));
    const int before = rebuilds;
    index.SetViewMode(EventViewMode::Unacknowledged);
    EXPECT_EQ(rebuilds, before);

    index.SetViewMode(EventViewMode::Journal);
    index.Filter().SetKeyWords("Авария"_cp);
    index.Filter().SetEnabled(true);
    EXPECT_EQ(Listed(), (std::vector<std::int32_t>{4, 3, 2}));
    list.Add(1, 9, Record({.text = "Пуск"_cp}));
    list.Add(1, 9, Record({.text = "Авария котла"_cp}));
    EXPECT_EQ(Listed(), (std::vector<std::int32_t>{6, 4, 3, 2}));
    // "КВИТИРОВАНО"_cp is part of the message as shown.
    index.Filter().SetKeyWords("КВИТИРОВАНО"_cp);
    index.Rebuild();
    EXPECT_EQ(Listed(), (std::vector<std::int32_t>{4}));
    EXPECT_EQ(index.UnackedCount(), 0);
    // Words edited in place without a rebuild: the next record brings the whole index in line with them.
    index.Filter().SetKeyWords("Пуск"_cp);
    list.Add(1, 9, Record({.text = "Стоп"_cp}));
    EXPECT_EQ(Listed(), (std::vector<std::int32_t>{5, 1}));
}

TEST_F(Index, LeavesOutTheEndOfALiveActivationButNotOfAnArchivedOne) {
    TEventList& list = server->Events();
    list.Add(1, 12, Record({.change = kActive, .state = kEnabled}));
    list.Add(1, 0, Record({.change = kActive, .state = kEnabled}));
    EXPECT_EQ(Listed(), (std::vector<std::int32_t>{2}));
}

TEST_F(Index, FindsByBisectionNewestFirst) {
    int position = -1;
    EXPECT_FALSE(index.Find(5, position));
    EXPECT_EQ(position, 0);
    for (int i = 0; i < 3; ++i) server->Events().Add(1, 1, Record({}));
    EXPECT_TRUE(index.Find(1, position));
    EXPECT_EQ(position, 2);
    EXPECT_FALSE(index.Find(9, position));
    EXPECT_EQ(position, 0);
    EXPECT_FALSE(index.Find(0, position));
}

TEST_F(Index, UnacknowledgedCurrentEventsLineUpBySeverity) {
    TEventList& list = server->Events();
    list.Add(1, 1, Record({.severity = 900, .cookie = 1}));
    list.Add(1, 2, Record({.severity = 450, .cookie = 2}));
    list.Add(1, 3, Record({.severity = 700, .cookie = 3}));
    ASSERT_EQ(index.UnackedCount(), 3);
    EXPECT_EQ(index.UnackedItems(0).Record.severity, 450);
    EXPECT_EQ(index.UnackedItems(2).Record.severity, 900);
}

TEST(EventFields, TextsOfAnEntry) {
    const Owned<TEventServer> server = NewOwned<TEventServer>();
    EventListEntry entry{.SequenceNo = 1, .Record = Record({.change = kEnable, .state = 0})};
    entry.Record.pointStatus = PointStatusWord{0x10000};
    EXPECT_EQ(EventFieldText(*server, entry, kFieldMessage), "Авария насоса МАСКИРОВАНО"_cp);
    EXPECT_EQ(EventFieldText(*server, entry, kFieldChange), "Отключение"_cp);
    entry.Record.conditionType = ConditionType::BitSet;
    entry.Record.limitValue = 20;
    EXPECT_EQ(EventFieldText(*server, entry, kFieldLimit), "0x00000014");
    entry.Record.valueType = TBasicType::Bool;
    entry.Record.pointValue = 0.5;
    EXPECT_EQ(EventFieldText(*server, entry, kFieldValue), "TRUE");
    EXPECT_EQ(EventFieldText(*server, entry, kFieldActiveTime), "");
    EXPECT_EQ(EventFieldCaption(kFieldDuration), "Длительность"_cp);
    EXPECT_EQ(EventFieldDefaultWidth(kFieldDuration), -120);
    EXPECT_EQ(EventFieldDefaultWidth(99), 64);
    EXPECT_EQ(EventTypeName(9), "9");
}

}  // namespace
}  // namespace velmora
