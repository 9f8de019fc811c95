#include "desktop/mimic/controls/hot_spot.h"

#include <gtest/gtest.h>

#include "desktop/mimic/actions/exec_items.h"
#include "desktop/mimic/controls/control_classes.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "platform/base/string_list.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;

namespace {

class TTestHotSpot : public TMsHotSpot {
    VELMORA_CLASS(TTestHotSpot, TMsHotSpot)

    void Release(TPoint at, TMouseButton button = TMouseButton::mbLeft, bool twice = false) {
        TMouseEvent event{.position = at, .button = button};
        if (twice) event.shift.Include(TShift::ssDouble);
        MouseUp(event);
    }
};
VELMORA_DESCRIBE(TTestHotSpot) {}

class HotSpot : public testing::Test {
protected:
    HotSpot() {
        RegisterControlClasses();
        RegisterClasses<TTestHotSpot>();
        host.AddPoint({.id = 12, .type = TBasicType::Lreal});
        host.Scheme().SetUnitName("Main");
        spot.SetName("Valve");
        spot.SetParent(&host.Scheme());
        const TPoint triangle[] = {{0, 0}, {100, 0}, {0, 100}};
        spot.AssignNodes(triangle, false);
    }

    TVelSendValueExecItem& Send() {
        TMsHotSpotClickEvent& click = spot.GetClickEvent();
        auto& send = static_cast<TVelSendValueExecItem&>(click.GetAction(click.AddAction(TActionType::atSendValue)));
        send.SetSrcValueTypeNo(TBasicType::Lreal);
        send.SetSrcValueText("1");
        send.SetDstPointId(12);
        return send;
    }

    MimicHost host;
    TTestHotSpot& spot = *New<TTestHotSpot>(&host.Scheme());
};

}  // namespace

TEST_F(HotSpot, ALeftReleaseInsideThePolygonRunsTheActionsOnce) {
    Send();
    host.Prepare();
    EXPECT_EQ(spot.Cursor(), TCursor::crHandPoint);
    EXPECT_TRUE(spot.ContainsPoint({20, 20}));
    EXPECT_FALSE(spot.ContainsPoint({80, 80}));  // inside the bounds, outside the triangle
    spot.Release({20, 20});
    spot.Release({20, 20}, TMouseButton::mbLeft, true);  // the second release of a double click
    spot.Release({20, 20}, TMouseButton::mbRight);
    spot.Release({80, 80});
    EXPECT_EQ(host.commands.size(), 1u);
    EXPECT_TRUE(host.Journalled("Зона реагирования \"Main.Valve\" ЩЕЛЧОК"_cp));
}

TEST_F(HotSpot, ABrokenConditionBlocksItOnlyWhenAskedTo) {
    Send();
    spot.EnableConditions().SetSrcPointId(99);
    host.Prepare();
    EXPECT_FALSE(spot.Blocked());
    host.Scheme().Refresh();
    EXPECT_TRUE(spot.Enabled());
    spot.EnableConditions().SetDisableOwnerOnConfigError(true);
    host.Prepare();
    EXPECT_TRUE(spot.Blocked());
    EXPECT_EQ(spot.Cursor(), TCursor::crDefault);
    EXPECT_TRUE(host.Journalled("Зона реагирования \"Main.Valve\" БЛОКИРОВАНА"_cp));
    spot.Release({20, 20});
    EXPECT_TRUE(host.commands.empty());
}

TEST_F(HotSpot, ReadsBackUnchangedAndRemapsEveryPointOnce) {
    TVelSendValueExecItem& send = Send();
    spot.EnableConditions().SetSrcPointId(12);
    const std::string text = SchemeToText(host.Scheme());
    EXPECT_NE(text.find("TMsHotSpotClickEvent"), std::string::npos);
    const Owned<TScheme> read = TextToScheme(text);
    EXPECT_EQ(SchemeToText(*read), text);
    auto* const copy = dynamic_cast<TMsHotSpot*>(read->FindComponent("Valve"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetNodeCount(), 3);
    EXPECT_EQ(copy->GetClickEvent().GetActionCount(), 1);

    TStringList map;
    map.Add("12=40");
    map.Add("40=7");
    host.Scheme().RemapPointIds(map);
    EXPECT_EQ(spot.EnableConditions().SrcPointId(), 40);
    EXPECT_EQ(send.DstPointId(), 40);
}

TEST_F(HotSpot, ItsNodesAreEditedAsAClosedPolygon) {
    int first = 0;
    int second = 0;
    const TPoint node = spot.Points()[0];
    // The closing edge, from the last node back to the first, takes an inserted node too.
    ASSERT_TRUE(spot.FindSegmentAt(node + TPoint{0, 50}, first, second));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(spot.FindSegmentAt(node + TPoint{50, 0}, first, second));
    EXPECT_EQ(first, 0);
    EXPECT_FALSE(spot.FindSegmentAt(node + TPoint{10, 10}, first, second));
}
