// What the client library does without a server.
#include <gmock/gmock.h>

#include <cmath>

#include "core/format/formats.h"
#include "core/time/date_time.h"
#include "desktop/common/client/archive/date_range.h"
#include "desktop/common/client/archive/update_queue.h"
#include "desktop/common/client/client_data_set2.h"
#include "desktop/common/client/name_caches.h"
#include "desktop/common/client/server_callback.h"
#include "platform/base/exception_handler.h"
#include "platform/base/format.h"
#include "platform/data/data_link.h"
#include "platform/data/testing/memory_table.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using enum ArchiveRequestKind;

TEST(UpdateQueue, DropsRepeatsAndReplacesThePointsWaitingRange) {
    TUpdateQueue queue;
    const std::pair<ArchiveRequest, bool> pushes[] = {
        {{Disconnect}, true},
        {{Disconnect}, true},
        {{TimeZone}, true},
        {{TimeZone}, false},
        {{PointValues, 5, 1, 2}, true},
        {{PointValues, 6, 1, 2}, true},
        {{PointValues, 5, 1, 3}, true},
        {{PointValues, 5, 1, 3 + 1e-9}, false},
        {{Events, 0, 1, 2}, true},
        {{Events, 0, 7, 8}, false},
        {{Cancel}, true},
        {{Cancel}, true},
    };
    for (const auto& [request, queued] : pushes) EXPECT_EQ(queue.Push(request), queued);
    EXPECT_EQ(queue.CountKind(Cancel), 2);

    const ArchiveRequest expected[] = {
        {Disconnect}, {Disconnect}, {TimeZone}, {PointValues, 6, 1, 2}, {PointValues, 5, 1, 3}, {Events, 0, 1, 2},
        {Cancel},     {Cancel},     {None}};
    for (const ArchiveRequest& request : expected) EXPECT_EQ(queue.Pop(), request);
    EXPECT_EQ(WaitAny({queue.Fd()}, kNoWait), kWaitTimedOut);
}

TEST(UpdateQueue, RemovingAKindLetsTheSameReadBeQueuedAgain) {
    TUpdateQueue queue;
    queue.Push({PointValues, 5, 1, 2});
    queue.Push({Events, 0, 1, 2});
    queue.Push({PointValues, 6, 1, 2});
    queue.Remove(PointValues);
    EXPECT_TRUE(queue.Push({PointValues, 5, 1, 2}));
    EXPECT_EQ(queue.Pop(), (ArchiveRequest{Events, 0, 1, 2}));
    EXPECT_EQ(queue.Pop(), (ArchiveRequest{PointValues, 5, 1, 2}));
    EXPECT_TRUE(queue.Empty());
}

TEST(DateRange, StepsAndMovesByItsKind) {
    constexpr double kDay = 46000;
    constexpr double kHour = 1.0 / 24;
    TDateRange range;
    range.SetRangeType(TRangeType::rtCurrentHour);
    range.SetDate3(kDay + 10.5 * kHour);
    EXPECT_DOUBLE_EQ(range.StartTime(), kDay + 10 * kHour);
    range.NextPeriod();
    EXPECT_EQ(range.RangeType(), TRangeType::rtRange);
    EXPECT_DOUBLE_EQ(range.StartTime(), kDay + 11 * kHour);
    EXPECT_DOUBLE_EQ(range.EndTime(), kDay + 12 * kHour);
    range.SetDate2(kDay + 12 * kHour + 3);  // three days and an hour: four whole days
    range.MoveTo(+1, kDay + 20.25);
    EXPECT_DOUBLE_EQ(range.StartTime(), kDay + 17);
    EXPECT_DOUBLE_EQ(range.EndTime(), kDay + 21);
    range.MoveTo(-1, kDay + 5.5);
    EXPECT_DOUBLE_EQ(range.StartTime(), kDay + 5);
    range.SetRangeType(TRangeType::rtCurrentDay);
    range.PriorPeriod();
    EXPECT_EQ(range.RangeType(), TRangeType::rtOneDay);
    EXPECT_DOUBLE_EQ(range.StartTime(), kDay - 1);
}

TEST(DateRange, NowAndTodayAreTheProjectZones) {
    TDateRange range;
    range.SetTimeZone(*TzStrToTimeZone("LINT-14"));
    range.Reset();
    EXPECT_NEAR(range.Date3() - DtGetUtcTime(), 14.0 / 24, 1.0 / 86400);
    EXPECT_EQ(range.StartTime(), std::floor(range.Date3()));
    EXPECT_EQ(range.EndTime(), range.StartTime() + 1);
    EXPECT_EQ(range.GetText(), "текущие сутки"_cp);
}

TEST(DateRange, StepTextsNameTheLengthInRussianForms) {
    TDateRange range;
    range.SetRangeType(TRangeType::rtOneDay);
    EXPECT_EQ(range.GetStepText(), "сутки"_cp);
    range.SetRangeType(TRangeType::rtRange);
    const struct {
        double length;
        const char* text;
    } cases[] = {{2 + 3.0 / 24, "2 дня 3 часа"_cp},
                 {21 + 1.0 / 24 + 11.0 / 1440, "21 день 1 час 11 минут"_cp},
                 {5.0 / 1440, "5 минут"_cp},
                 {22.0 / 1440, "22 минуты"_cp}};
    for (const auto& step : cases) {
        range.SetDate1(46000);
        range.SetDate2(46000 + step.length);
        EXPECT_EQ(range.GetStepText(), step.text);
    }
    EXPECT_EQ(range.GetPeriodText(), Format("с %s до %s"_cp, FmtDateTimeToStr("ddddd t", 46000),
                                            FmtDateTimeToStr("ddddd t", 46000 + 22.0 / 1440)));
}

TEST(DateRange, IsStoredInFixedFormsAndMendsAnEmptyPeriod) {
    TMemIniFile ini;
    TDateRange range;
    range.SetRangeType(TRangeType::rtRange);
    range.SetDate1(46000);
    range.SetDate2(46000.5);
    range.SaveToIni(ini, "R");
    EXPECT_EQ(ini.ReadString("R", "Date1"), "09.12.2025");
    EXPECT_EQ(ini.ReadString("R", "Date2"), "09.12.2025 12:00:00");
    ini.WriteString("R", "Date2", "08.12.2025");
    ini.WriteString("R", "Date0", "nonsense");
    ini.WriteInteger("R", "DateRange", 9);
    TDateRange loaded;
    const double day = loaded.Date0();
    loaded.LoadFromIni(ini, "R");
    EXPECT_EQ(loaded.RangeType(), TRangeType::rtRange);
    EXPECT_DOUBLE_EQ(loaded.Date2(), 46001);
    EXPECT_EQ(loaded.Date0(), day);
}

TEST(NameCaches, NewestEntryWinsAndCaseCounts) {
    TNodeCache nodes;
    TStringHash byName;
    byName.Add("plc", nodes.Add({.id = 10, .name = "plc"}));
    byName.Add("plc", nodes.Add({.id = 20, .name = "plc"}));
    EXPECT_EQ(nodes.GetItem(byName.ValueOf("plc")).id, 20);
    EXPECT_THROW(nodes.GetItem(byName.ValueOf("PLC")), EListError);
}

TEST(NameCaches, MultiHashKeepsEveryValueInTheOrderAdded) {
    TIntegerMultiHash byDevice;
    for (const int index : {4, 1, 7}) byDevice.Add(12, index);
    EXPECT_THAT(byDevice.Find(12), testing::ElementsAre(4, 1, 7));
    EXPECT_TRUE(byDevice.Find(13).empty());
}

TEST(ServerCallback, LinksMayLeaveOrThrowWithoutDisturbingTheOthers) {
    std::vector<std::string> heard;
    SetExceptionHook([&](const std::exception& error) { heard.emplace_back(error.what()); });
    const auto queue = std::make_shared<CallbackQueue>();
    const auto callback = std::make_shared<TVelServerCallback>(queue);
    auto leaving = std::make_unique<TVelCallbackLink>();
    TVelCallbackLink throwing;
    TVelCallbackLink2 both;
    leaving->OnCallback = [&](auto&, auto&) {
        leaving.reset();
        heard.emplace_back("left");
    };
    throwing.OnCallback = [](auto&, auto&) { throw Exception{"thrown"}; };
    both.OnCallback = [&](auto&, const TVelCallbackMessage& message) { heard.push_back(message.sParam); };
    both.OnChange = [&](auto&, const ChangeNotice& notice) { heard.push_back(std::to_string(notice.changeCode)); };
    for (TVelCallbackLink* link : {leaving.get(), &throwing, &throwing}) callback->AddLink(*link);
    callback->AddLink(both);

    callback->OnMessage(1, CM_TABLE_CHANGE, 0, 0, "first");
    callback->OnMessage(1, CM_TABLE_CHANGE, 0, 0, "second");
    callback->NotifyChange(nullptr, TreeChangeCode(TreeTable::Points, TreeChange::DeviceMoved), 1, -7);
    queue->RunPending();
    EXPECT_THAT(heard, ElementsAre("145", "left", "thrown", "first", "thrown", "second"));
    SetExceptionHook({});
}

TEST(ServerCallback, NoticesOfABatchShareItsNumberAndAnInnerBatchJoinsTheOuter) {
    const auto callback = std::make_shared<TVelServerCallback>(std::make_shared<CallbackQueue>());
    std::vector<std::uint64_t> batches;
    TVelCallbackLink2 link;
    link.OnChange = [&](auto&, const ChangeNotice& notice) { batches.push_back(notice.batch); };
    callback->AddLink(link);
    const auto notify = [&] { callback->NotifyChange(nullptr, 142, 0, 0); };
    notify();
    {
        const ChangeNoticeBatch outer{*callback};
        notify();
        {
            const ChangeNoticeBatch inner{*callback};
            notify();
        }
        notify();
    }
    notify();
    {
        const ChangeNoticeBatch next{*callback};
        notify();
    }
    ASSERT_EQ(batches.size(), 6u);
    EXPECT_EQ(batches[0], 0u);
    EXPECT_NE(batches[1], 0u);
    EXPECT_EQ(batches[2], batches[1]);
    EXPECT_EQ(batches[3], batches[1]);
    EXPECT_EQ(batches[4], 0u);
    EXPECT_NE(batches[5], 0u);
    EXPECT_NE(batches[5], batches[1]);
}

class DataSet2 : public testing::Test {
protected:
    DataSet2() {
        DataPacket data{.fields = {{.name = "ID", .key = true}}};
        for (const int id : {1, 2, 3, 4}) data.rows.push_back(Record::Of({id}));
        const auto provider = std::make_shared<TDataSetProvider>(std::make_shared<MemoryTable>(data.fields, data.rows));
        provider->OnGetData = [this](DataPacket&) { ++reads; };
        master.SetProvider(provider);
        master.AddField({.name = "SCALED"}, FieldKind::Calculated);
        master.OnCalcInternalFields = [this](TDataSet& rows) {
            rows.FieldByName("SCALED").SetValue(rows.FieldByName("ID").AsInteger() * scale);
        };
    }

    int reads = 0;
    int scale = 10;
    TClientDataSet2 master;
};

TEST_F(DataSet2, RefreshWaitsUntilSomebodyLooksAndNeverAsksTheServer) {
    TClientDataSet2& view = master.GetDetailDataSet(0);
    EXPECT_EQ(view.FieldByName("SCALED").AsInteger(), 10);

    scale = 20;
    master.RefreshDetail(0);
    EXPECT_EQ(view.FieldByName("SCALED").AsInteger(), 10);
    EXPECT_EQ(&master.GetDetailDataSet(0), &view);
    EXPECT_EQ(view.FieldByName("SCALED").AsInteger(), 20);

    TDataSource shown;
    shown.SetDataSet(&view);
    scale = 30;
    master.RefreshDetail(0);
    EXPECT_EQ(view.FieldByName("SCALED").AsInteger(), 30);
    EXPECT_EQ(reads, 1);
}

TEST_F(DataSet2, ViewFollowsItsMasterAndStaysNearADeletedRow) {
    int posts = 0;
    master.AfterPost = [&](TDataSet&) { ++posts; };
    TClientDataSet2& view = master.GetDetailDataSet(0);
    for (TClientDataSet2* detail : {&view, &master.GetDetailDataSet(1)}) {
        detail->Last();
        detail->Edit();
        detail->FieldByName("SCALED").SetValue(0);
        detail->Post();
    }
    EXPECT_EQ(posts, 1);

    view.SetRecNo(3);
    master.SetRecNo(3);
    master.Delete();
    master.ApplyUpdates();
    EXPECT_EQ(view.FieldByName("ID").AsInteger(), 4);

    master.SetReadOnly(true);
    EXPECT_THROW(view.Edit(), EDataSetError);
    master.Close();
    EXPECT_FALSE(master.IsDetailActive(0) || master.IsDetailActive(1));
}

}  // namespace
}  // namespace velmora
