#include "desktop/mimic/elements/context_menu.h"

#include <gtest/gtest.h>

#include "desktop/mimic/scheme/scheme_text.h"
#include "platform/base/string_list.h"
#include "platform/os/cp1251.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;

namespace {

class ContextMenu : public testing::Test {
protected:
    ContextMenu() {
        host.AddPoint({.id = 12, .type = TBasicType::Bool, .value = 0});
        host.AddPoint({.id = 13, .type = TBasicType::Lreal});
        menu.SetName("Menu1");
        TMsMenuItem& start = menu.Items().AddItem();
        start.SetText("Пуск"_cp);
        start.SetDefault(true);
        TGetEnabledExecItem& enable = start.EnableConditions();
        enable.SetSrcPointId(12);
        enable.SetValueTypeNo(TBasicType::Bool);
        enable.SetValueCompareType(TValueCompareType::vctEqual);
        enable.SetValue1Text("TRUE");
        auto& send = static_cast<TVelSendValueExecItem&>(
            start.ExecItems()->GetAction(start.ExecItems()->AddAction(TActionType::atSendValue)));
        send.SetDstPointId(13);
        menu.Items().AddItem().SetText("-");
    }

    void Ready() {
        host.Prepare();
        host.commands.clear();
    }

    MimicHost host;
    TMsContextMenu& menu = *New<TMsContextMenu>(&host.Scheme());
};

}  // namespace

TEST_F(ContextMenu, ADisabledCommandSendsNothingByAnyGesture) {
    Ready();
    menu.ExecuteDefault(10, 20);  // a double click
    host.menuChoice = "Пуск"_cp;
    EXPECT_TRUE(menu.Popup(menu, 10, 20));
    EXPECT_TRUE(host.commands.empty());
    ASSERT_EQ(host.menus.size(), 1u);
    EXPECT_EQ(host.menus[0].enabled, (std::vector<bool>{false, false}));

    host.FindPoint(12)->value = 1;
    menu.ExecuteDefault(30, 40);
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(LastClickPoint(), (TPoint{30, 40}));
    menu.Popup(menu, 10, 20);
    EXPECT_EQ(host.commands.size(), 2u);
    EXPECT_EQ(host.menus[1].enabled, (std::vector<bool>{true, false}));
}

TEST_F(ContextMenu, TheHostShowsTheCommandsAtTheLastClick) {
    UiTestBed bed;
    Ready();
    bed.menuChoice = "Пуск"_cp;
    EXPECT_TRUE(ShowSchemeMenu(menu));  // disabled: the choice finds no entry to run
    EXPECT_TRUE(host.commands.empty());
    host.FindPoint(12)->value = 1;
    bed.menuChoice = "Пуск"_cp;
    EXPECT_TRUE(ShowSchemeMenu(menu));
    UiTestBed::ProcessEvents();
    ASSERT_EQ(bed.menus.size(), 2u);
    const TMenuItems& shown = bed.menus[1];
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "Пуск"_cp);
    EXPECT_TRUE(shown[0].isDefault);
    EXPECT_FALSE(bed.menus[0][0].enabled);
    EXPECT_TRUE(shown[0].enabled);
    EXPECT_EQ(shown[1].kind, TMenuItem::Kind::Separator);
    EXPECT_EQ(host.commands.size(), 1u);
}

TEST_F(ContextMenu, NoticesReachCommandsAndTheirConditions) {
    TMsMenuItem& start = menu.Items()[0];
    start.EnableConditions().SetSrcKind(TSchemeDataSourceKind::skVar);
    start.EnableConditions().SetSrcVarName("Level");
    auto& send = static_cast<TVelSendValueExecItem&>(start.ExecItems()->GetAction(0));
    send.SetSrcKind(TSchemeDataSourceKind::skVar);
    send.SetSrcVarName("level");
    host.Scheme().NotifyVarRenamed("Level", "Tank");
    EXPECT_EQ(start.EnableConditions().SrcVarName(), "Tank");
    EXPECT_EQ(send.SrcVarName(), "Tank");

    start.EnableConditions().SetSrcPointId(12);
    host.Scheme().RemapPointIds(TStringList{"12=40", "13=41"});
    EXPECT_EQ(start.EnableConditions().SrcPointId(), 40);
    EXPECT_EQ(send.DstPointId(), 41);
}

TEST_F(ContextMenu, ItemsTakeFreeCaptionsAndOneDefault) {
    TMsMenuItems& items = menu.Items();
    items.Clear();
    items.AddItem();
    items.AddItem();
    items.AddItem();
    EXPECT_EQ(items[2].Text(), "Команда3"_cp);
    items[0].SetText("Стоп"_cp);
    EXPECT_EQ(items.AddItem().Text(), "Команда1"_cp);
    items[1].SetDefault(true);
    items[2].SetDefault(true);
    EXPECT_FALSE(items[1].Default());
    const int executors = menu.ComponentCount();
    items.SetMenuItemCount(2);
    EXPECT_EQ(items.Count(), 2);
    EXPECT_EQ(menu.ComponentCount(), executors - 2);
}

TEST_F(ContextMenu, CommandsAndTheirActionsAreStored) {
    const std::string text = SchemeToText(host.Scheme());
    const Owned<TScheme> read = TextToScheme(text);
    auto* const copy = dynamic_cast<TMsContextMenu*>(read->FindComponent("Menu1"));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->Items().Count(), 2);
    TMsMenuItem& start = copy->Items()[0];
    EXPECT_TRUE(start.Default());
    EXPECT_EQ(start.EnableConditions().SrcPointId(), 12);
    ASSERT_NE(start.ExecItems(), nullptr);
    ASSERT_EQ(start.ExecItems()->GetActionCount(), 1);
    EXPECT_EQ(start.ExecItems()->GetAction(0).DstPointId(), 13);
    EXPECT_TRUE(copy->Items()[1].IsSeparator());
    EXPECT_NE(copy->Items()[1].ExecItems(), nullptr);
    EXPECT_EQ(SchemeToText(*read), text);
}
