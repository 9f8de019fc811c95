#include "desktop/mimic/controls/scheme_action.h"

#include <gtest/gtest.h>

#include "desktop/designer/base/element_palette.h"
#include "desktop/mimic/actions/exec_items.h"
#include "desktop/mimic/controls/control_classes.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "platform/base/string_list.h"
#include "platform/os/cp1251.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;

namespace {

class SchemeAction : public testing::Test {
protected:
    SchemeAction() {
        RegisterControlClasses();
        host.AddPoint({.id = 12, .type = TBasicType::Bool, .value = 1});
        host.AddPoint({.id = 13, .type = TBasicType::Lreal});
        host.Scheme().SetUnitName("Main");
        action.SetName("Pump");
        TMsActionCondition& condition = action.ExecCondition();
        condition.SetSrcPointId(12);
        condition.SetValueTypeNo(TBasicType::Bool);
        condition.SetValueCompareType(TValueCompareType::vctEqual);
        condition.SetValue1Text("TRUE");
    }

    void Send(TVelCustomEventExecutor& executor, const char* value) {
        auto& send =
            static_cast<TVelSendValueExecItem&>(executor.GetAction(executor.AddAction(TActionType::atSendValue)));
        send.SetSrcValueTypeNo(TBasicType::Lreal);
        send.SetSrcValueText(value);
        send.SetDstPointId(13);
    }

    // The values sent so far, in order.
    std::vector<double> Sent() const {
        std::vector<double> values;
        for (const TSentCommand& command : host.commands) values.push_back(command.value.AsFloat64());
        return values;
    }

    void Cycle(bool condition) {
        host.FindPoint(12)->value = condition ? 1 : 0;
        host.Scheme().Refresh();
    }

    MimicHost host;
    TMsAction& action = *New<TMsAction>(&host.Scheme());
};

}  // namespace

TEST_F(SchemeAction, RunsItsListsOnceAtEachChangeOfTheCondition) {
    Send(action.GetStartEvent(), "1");
    Send(action.GetStopEvent(), "2");
    host.Prepare();
    ASSERT_FALSE(action.Blocked());
    ASSERT_TRUE(action.WantsRefresh());
    Cycle(true);
    Cycle(true);
    EXPECT_EQ(Sent(), (std::vector<double>{1}));
    Cycle(false);
    Cycle(true);
    Cycle(false);
    EXPECT_EQ(Sent(), (std::vector<double>{1, 2, 1, 2}));
    EXPECT_TRUE(host.Journalled("Действие \"Main.Pump\" НАЧАТО"_cp));
    EXPECT_TRUE(host.Journalled("Действие \"Main.Pump\" ОСТАНОВЛЕНО"_cp));
}

TEST_F(SchemeAction, StartsFromItsDefaultStateAndTracesEmptyLists) {
    action.SetDefaultState(TMsActionState::asStarted);
    const Owned<TScheme> read = TextToScheme(SchemeToText(host.Scheme()));
    auto* const copy = dynamic_cast<TMsAction*>(read->FindComponent("Pump"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->State(), TMsActionState::asStarted);
    host.Attach(*read);
    host.Prepare();
    for (bool condition : {true, false, true}) Cycle(condition);
    EXPECT_TRUE(host.commands.empty());
    // Both lists are stored, and empty ones still trace.
    EXPECT_NE(copy->StartEvent(), nullptr);
    EXPECT_NE(copy->StopEvent(), nullptr);
    EXPECT_EQ(host.JournalAt(kLogOperatorTrace).size(), 2u);
}

TEST_F(SchemeAction, ABrokenConditionBlocksItUntilPreparedAgain) {
    Send(action.GetStartEvent(), "1");
    action.ExecCondition().SetSrcPointId(99);
    action.ExecCondition().SetDisableOwnerOnConfigError(true);
    host.Prepare();
    EXPECT_TRUE(action.Blocked());
    EXPECT_FALSE(action.WantsRefresh());
    action.Refresh();
    EXPECT_TRUE(host.commands.empty());

    // Preparing again after the configuration is mended works "blocked" out afresh.
    action.ExecCondition().SetSrcPointId(12);
    host.Prepare();
    EXPECT_FALSE(action.Blocked());
    Cycle(true);
    EXPECT_EQ(Sent(), (std::vector<double>{1}));

    // Without blocking, a broken condition leaves the state unknown and fires nothing.
    action.ExecCondition().SetSrcPointId(99);
    action.ExecCondition().SetDisableOwnerOnConfigError(false);
    host.Prepare();
    EXPECT_FALSE(action.Blocked());
    action.Refresh();
    EXPECT_EQ(action.State(), TMsActionState::asUnknown);
    EXPECT_EQ(host.commands.size(), 1u);
}

TEST_F(SchemeAction, OutsideASchemeItNeverRuns) {
    TMsAction& loose = *New<TMsAction>(nullptr);
    loose.Prepare();
    EXPECT_TRUE(loose.Blocked());
    EXPECT_FALSE(loose.WantsRefresh());
    loose.Free();
}

TEST_F(SchemeAction, EveryPointIdIsRemappedOnce) {
    Send(action.GetStartEvent(), "1");
    auto& send = static_cast<TVelSendValueExecItem&>(action.GetStartEvent().GetAction(0));
    send.SetDstPointId(12);
    TStringList map;
    map.Add("12=40");
    map.Add("40=7");
    host.Scheme().RemapPointIds(map);
    EXPECT_EQ(action.ExecCondition().SrcPointId(), 40);
    EXPECT_EQ(send.DstPointId(), 40);
}

TEST_F(SchemeAction, VariableNoticesDoNotMakeMissingLists) {
    action.VarDeleted("Level");
    EXPECT_EQ(action.StartEvent(), nullptr);
    EXPECT_EQ(action.StopEvent(), nullptr);
    EXPECT_EQ(action.GetEventExecutorCount(), 2);
    EXPECT_EQ(action.GetEventExecutor(18), &action.GetStartEvent());
    EXPECT_EQ(action.GetEventExecutor(19), &action.GetStopEvent());
    EXPECT_EQ(action.GetEventExecutor(1), nullptr);
    EXPECT_TRUE(action.GetStartEvent().AllowsActionType(TActionType::atSendValue));
    EXPECT_FALSE(action.GetStartEvent().AllowsActionType(TActionType::atConfirmation));
    EXPECT_FALSE(action.GetStartEvent().AllowsActionType(TActionType::atSendPosition));
}

TEST(ControlPalette, EachElementIsOfferedOnItsPage) {
    TElements palette;
    AddControlPaletteItems(palette);
    ASSERT_EQ(palette.GetCount(), 2);
    EXPECT_EQ(palette.GetPage(0).GetItem(0).elementClass, &TMsAction::StaticClass());
    EXPECT_EQ(palette.GetPage(0).GetItem(0).elementType, 102);
    const TElementPage* const controls = palette.FindPage("Элементы управления"_cp);
    ASSERT_NE(controls, nullptr);
    std::vector<int> numbers;
    for (int index = 0; index < controls->GetCount(); ++index) numbers.push_back(controls->GetItem(index).elementType);
    EXPECT_EQ(numbers, (std::vector<int>{2, 3, 4, 5, 110}));
}
