#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "desktop/operatorview/sources/event_source.h"
#include "desktop/operatorview/sources/trend_source.h"
#include "platform/components/class_builder.h"

using namespace velmora;

namespace {

constexpr int kRows = 4;

// A node's configuration tables with a pump on point row 1 and a tank on row 2.
class NodeTables {
public:
    NodeTables() : points_(kRows), nodes_(kRows), users_(kRows), severities_(kRows), statusBits_(kRows) {
        PointRecord& pump = points_[1];
        pump.pointId = 501;
        pump.pointName = "PUMP";
        pump.description = "Feed pump";
        pump.euUnits = "rpm";
        pump.euFormat = "%.0f";
        pump.daType = static_cast<TBasicType>(0x70005);
        pump.euMin = 0;
        pump.euMax = 3000;
        pump.llLimit = 100;
        pump.lLimit = 200;
        pump.hLimit = 2800;
        pump.hhLimit = 2900;
        points_[2].pointId = 502;
        points_[2].pointName = "TANK";
        points_[3].pointId = 501;  // a second row of the same id is never read
        points_[3].pointName = "OTHER";
        nodes_[1].nodeName = "NODE1";
        users_[2].userName = "operator";
        severities_[1] = {.severityNo = 1, .severity = 100, .severityName = "Low"};
        severities_[2] = {.severityNo = 2, .severity = 500, .severityName = "High"};
        statusBits_[1] = {.bitNo = 1, .shortName = "OK"};
        statusBits_[2] = {.bitNo = 2, .bitMask = PointStatus::IoError, .shortName = "IO"};
        tables.points = points_;
        tables.nodes = nodes_;
        tables.users = users_;
        tables.severities = severities_;
        tables.statusBits = statusBits_;
    }

    PointRecord& Point(int row) { return points_[row]; }
    TablePointers tables;

private:
    std::vector<PointRecord> points_;
    std::vector<NodeRecord> nodes_;
    std::vector<UserRecord> users_;
    std::vector<SeverityRecord> severities_;
    std::vector<StatusBitRecord> statusBits_;
};

}  // namespace

TEST(LiveTrendSource, ChannelsAreDescribedFromTheirPointsRowAtEveryLoad) {
    NodeTables node;
    Owned<TMsTrendServer> server{New<TMsTrendServer>(nullptr)};
    TTrendServerChannel& pump = server->AcquireChannel(501, 10);
    TTrendServerChannel& stray = server->AcquireChannel(999, 10);
    stray.SetPointName("kept");
    server->ConfigurationLoaded(&node.tables, 500);

    EXPECT_EQ(server->DefMaxDataCount(), 2400);
    EXPECT_EQ(pump.PointName(), "PUMP");
    EXPECT_EQ(pump.Description(), "Feed pump");
    EXPECT_EQ(pump.EuUnits(), "rpm");
    EXPECT_EQ(pump.EuFormat(), "%.0f");
    EXPECT_EQ(pump.DataType(), 5);
    EXPECT_EQ(pump.EuMax(), 3000);
    EXPECT_EQ(pump.LLLimit(), 100);
    EXPECT_EQ(pump.LLimit(), 200);
    EXPECT_EQ(pump.HLimit(), 2800);
    EXPECT_EQ(pump.HHLimit(), 2900);
    EXPECT_EQ(stray.PointName(), "kept");

    node.Point(1).pointName = "PUMP1";
    server->ConfigurationLoaded(&node.tables, 1000);
    EXPECT_EQ(server->DefMaxDataCount(), 1200);
    EXPECT_EQ(pump.PointName(), "PUMP1");

    server->MapChannels();
    EXPECT_EQ(server->ChannelOfRow(1), &pump);
    EXPECT_EQ(server->ChannelOfRow(2), nullptr);
    EXPECT_EQ(server->ChannelOfRow(3), nullptr);
    EXPECT_EQ(server->ChannelOfRow(kRows), nullptr);
    EXPECT_EQ(server->PointRow(502), 2);
}

namespace {

class Notices : public TComponent, public ITrendServerView {
    VELMORA_CLASS(Notices, TComponent)

    std::vector<int> codes;
    void ServerNotify(TCustomTrendServer& /*server*/, int code) override { codes.push_back(code); }
};

VELMORA_DESCRIBE(Notices) {}

}  // namespace

// A live trend would otherwise stand still: the views learn of the new descriptions inside one refresh bracket.
TEST(LiveTrendSource, AConfigurationLoadTellsTheViewsInsideOneRefreshBracket) {
    NodeTables node;
    Owned<TMsTrendServer> server{New<TMsTrendServer>(nullptr)};
    server->AcquireChannel(501, 10);
    server->AcquireChannel(502, 10);
    const Owned<Notices> view = NewOwned<Notices>();
    server->AttachView(*view);
    view->codes.clear();
    server->ConfigurationLoaded(&node.tables, 500);
    ASSERT_GE(view->codes.size(), 2u);
    EXPECT_EQ(view->codes.front(), kParamsRefreshing);
    EXPECT_EQ(view->codes.back(), kParamsRefreshed);
    EXPECT_EQ(std::ranges::count(view->codes, kParamsRefreshing), 1);
    EXPECT_EQ(std::ranges::count(view->codes, kParamsRefreshed), 1);
}

TEST(LiveEventSource, NamesComeFromTheRowsAndOtherNumbersGiveNothing) {
    NodeTables node;
    Owned<TMsEventServer> server{New<TMsEventServer>(nullptr)};
    server->ConfigurationLoaded(&node.tables);
    EXPECT_EQ(server->Events().MaxCount(), 3000);

    EXPECT_EQ(server->GetPointName(1), "PUMP");
    EXPECT_EQ(server->GetPointUnits(1), "rpm");
    EXPECT_EQ(server->GetPointFormat(1), "%.0f");
    for (const int index : {0, -1, kRows}) {
        EXPECT_EQ(server->GetPointName(index), "") << index;
        EXPECT_EQ(server->GetNodeName(index), "") << index;
        EXPECT_EQ(server->GetUserName(index), "") << index;
    }
    EXPECT_EQ(server->GetNodeName(1), "NODE1");
    EXPECT_EQ(server->GetUserName(2), "operator");
    EXPECT_EQ(server->GetSeverityName(700), "High");
    EXPECT_EQ(server->GetSeverityName(150), "Low");
    EXPECT_EQ(server->GetStatusText(0), "OK");
    EXPECT_EQ(server->GetStatusText(static_cast<std::uint32_t>(PointStatus::IoError)), "IO");
    EXPECT_EQ(server->GetNodeIndex(7), 0);  // the base's answer
}
