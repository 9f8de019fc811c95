#include "desktop/mimic/elements/input_field.h"

#include <gtest/gtest.h>

#include "desktop/mimic/actions/exec_items.h"
#include "desktop/mimic/elements/context_menu.h"
#include "desktop/mimic/elements/range_control.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "platform/base/ini_file.h"
#include "platform/base/scope_exit.h"
#include "platform/components/class_builder.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/controls/services/main_thread.h"
#include "platform/controls/surface.h"
#include "platform/os/cp1251.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;

namespace {

// A ranged control that records the keys an input field passes on.
class TKeySlider : public TCustomControlDiapasonValueElement {
    VELMORA_CLASS(TKeySlider, TCustomControlDiapasonValueElement)

    std::vector<TKey> downs;
    std::vector<TKey> ups;

protected:
    void RunKeyDown(TKeyEvent& event) override { downs.push_back(event.key); }
    void RunKeyUp(TKeyEvent& event) override { ups.push_back(event.key); }
};

VELMORA_DESCRIBE(TKeySlider) {}

// Lets the test press keys on the field.
class TTestEdit : public TMsEdit {
    VELMORA_CLASS(TTestEdit, TMsEdit)

    void Press(TKey key) {
        TKeyEvent event{key};
        KeyDown(event);
        KeyUp(event);
    }
    void Type(std::string_view text) { TextEdited(text); }
};

VELMORA_DESCRIBE(TTestEdit) {}

class InputField : public testing::Test {
protected:
    InputField() {
        RegisterClasses<TKeySlider, TTestEdit>();
        host.AddPoint({.id = 12, .type = TBasicType::Dint, .value = 255});
        host.AddPoint({.id = 13, .type = TBasicType::Lreal});
        host.Scheme().SetUnitName("Main");
        edit.SetName("Setpoint");
        edit.SetParent(&host.Scheme());
        edit.GetValueConditions().SetSrcPointId(12);
    }

    TVelSendValueExecItem& SendTyped() {
        TMsEditPressEnterEvent& enter = edit.GetPressEnterExecutor();
        auto& send = static_cast<TVelSendValueExecItem&>(enter.GetAction(enter.AddAction(TActionType::atSendValue)));
        send.SetSrcKind(TSchemeDataSourceKind::skEdit);
        send.SetSrcEdit(&edit);
        send.SetDstPointId(13);
        return send;
    }

    MimicHost host;
    TTestEdit& edit = *New<TTestEdit>(&host.Scheme());
};

}  // namespace

TEST_F(InputField, ANewFieldIsEightyByTwenty) {
    EXPECT_EQ(edit.Width(), 80);
    EXPECT_EQ(edit.Height(), 20);
    EXPECT_FALSE(edit.AutoSize());
    EXPECT_TRUE(edit.LiveValueMode());
    EXPECT_FALSE(edit.GetPressEnterExecutor().AllowsActionType(TActionType::atGotoScheme));
    EXPECT_TRUE(edit.GetPressEnterExecutor().AllowsActionType(TActionType::atConfirmation));
}

TEST_F(InputField, ShowsTheLiveValue) {
    host.Prepare();
    host.Scheme().Refresh();
    EXPECT_EQ(edit.Text(), "255");
    edit.SetShowHexInt(true);
    host.FindPoint(12)->value = 254;
    host.Scheme().Refresh();
    EXPECT_EQ(edit.Text().substr(0, 2), "0x");
    EXPECT_NE(edit.Text().find("FE"), std::string::npos);
    edit.ShowValue(TBasicType::Lreal, TBasicValue::FromFloat64(2.5), "");
    EXPECT_FALSE(edit.LiveValueMode());
    EXPECT_EQ(edit.Text(), BasicValueToStr(TBasicType::Lreal, TBasicValue::FromFloat64(2.5)));
}

TEST_F(InputField, ATextFieldIsShownAsRead) {
    host.FindPoint(12)->name = "Насос 1"_cp;
    edit.GetValueConditions().SetSrcPointField(38);
    edit.SetFormat("0.00");
    host.Prepare();
    EXPECT_TRUE(edit.GetValueConditions().TextSource());
    host.Scheme().Refresh();
    EXPECT_EQ(edit.Text(), "Насос 1"_cp);
}

TEST_F(InputField, TypingStopsTheLiveValueAndEscBringsItBack) {
    host.Prepare();
    host.Scheme().Refresh();
    edit.Type("17");
    EXPECT_FALSE(edit.LiveValueMode());
    host.FindPoint(12)->value = 300;
    host.Scheme().Refresh();
    EXPECT_EQ(edit.Text(), "17");
    edit.Press(TKey::Escape);
    EXPECT_TRUE(edit.LiveValueMode());
    EXPECT_EQ(edit.Text(), "300");
}

// A menu takes the release of the right button that opened it: the live value must not stay frozen behind it.
TEST_F(InputField, TheLiveValueGoesOnAfterAMenuOpenedOverTheField) {
    TMsContextMenu& menu = *New<TMsContextMenu>(&host.Scheme());
    // A menu that is closed without a choice.
    TDialogService closesMenus;
    TDialogService* const dialogs = InstallDialogs(&closesMenus);
    const ScopeExit restore{[dialogs] { InstallDialogs(dialogs); }};
    const Owned<TSurface> window = NewOwned<TSurface>();
    window->SetBounds({0, 0, 400, 300});
    host.Scheme().SetBounds({0, 0, 400, 300});
    host.Scheme().SetParent(window.Get());
    for (TMsContextMenu* const elementMenu : {static_cast<TMsContextMenu*>(nullptr), &menu}) {
        SCOPED_TRACE(elementMenu == nullptr ? "the edit's own menu" : "the element's menu");
        edit.SetContextMenu(elementMenu);
        host.FindPoint(12)->value = 255;
        host.Prepare();
        host.Scheme().Refresh();
        ASSERT_EQ(edit.Text(), "255");
        const TPoint inside = edit.BoundsRect().Center();
        MouseRouter& mouse = window->Mouse();
        mouse.Press({.position = inside, .button = TMouseButton::mbRight, .shift = {TShift::ssRight}});
        mouse.ContextPopup(inside);
        host.FindPoint(12)->value = 300;
        host.Scheme().Refresh();
        EXPECT_EQ(edit.Text(), "300");
    }
    EXPECT_EQ(host.menus.size(), 1u);
}

TEST_F(InputField, EnterSendsTheTypedValueAndPassesTheKeyOn) {
    SendTyped();
    TKeySlider& slider = *New<TKeySlider>(&host.Scheme());
    slider.SetParent(&host.Scheme());
    edit.SetActionControl(&slider);
    host.Prepare();
    host.Scheme().Refresh();
    edit.Type("12.5");
    edit.Press(TKey::Return);
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(host.commands[0].value.AsFloat64(), 12.5);
    EXPECT_TRUE(host.Journalled("Строка ввода \"Main.Setpoint\" ВВОД"_cp));
    // The action list has read the text: the live value shows again.
    EXPECT_TRUE(edit.LiveValueMode());
    // The keys reach the control after the field's own handling.
    EXPECT_TRUE(slider.downs.empty());
    RunPostedCalls();
    EXPECT_EQ(slider.downs, std::vector<TKey>{TKey::Return});
    EXPECT_EQ(slider.ups, std::vector<TKey>{TKey::Return});
    edit.Press(TKey::Up);
    RunPostedCalls();
    EXPECT_EQ(slider.downs.size(), 2u);
    slider.SetEnabled(false);
    edit.Press(TKey::Down);
    RunPostedCalls();
    EXPECT_EQ(slider.downs.size(), 2u);
    // A key posted to a control that has gone since is dropped.
    slider.SetEnabled(true);
    edit.Press(TKey::PageUp);
    slider.Free();
    RunPostedCalls();
}

TEST_F(InputField, ABrokenConditionBlocksTheField) {
    edit.GetValueConditions().SetSrcPointId(99);
    edit.GetValueConditions().SetDisableOwnerOnConfigError(true);
    SendTyped();
    host.Prepare();
    EXPECT_FALSE(edit.Enabled());
    EXPECT_FALSE(edit.WantsRefresh());
    EXPECT_TRUE(host.Journalled("Строка ввода \"Main.Setpoint\" БЛОКИРОВАНА"_cp)) << ToUtf8(host.JournalAt(5).back());
    edit.Type("5");
    edit.Press(TKey::Return);
    EXPECT_TRUE(host.commands.empty());
}

TEST_F(InputField, KeepsItsTabOrderAndBorder) {
    TTestEdit& second = *New<TTestEdit>(&host.Scheme());
    second.SetName("Second");
    second.SetParent(&host.Scheme());
    second.SetTabOrder(0);
    edit.SetBorderStyle(TBorderStyle::bsNone);
    ASSERT_EQ(edit.TabOrder(), 1);
    const std::string text = SchemeToText(host.Scheme());
    EXPECT_NE(text.find("AutoSize = False"), std::string::npos);
    const Owned<TScheme> read = TextToScheme(text);
    const auto* const first = dynamic_cast<TMsEdit*>(read->FindComponent("Setpoint"));
    const auto* const other = dynamic_cast<TMsEdit*>(read->FindComponent("Second"));
    ASSERT_TRUE(first != nullptr && other != nullptr);
    EXPECT_EQ(first->TabOrder(), 1);
    EXPECT_EQ(other->TabOrder(), 0);
    EXPECT_EQ(first->BorderStyle(), TBorderStyle::bsNone);
    EXPECT_EQ(other->BorderStyle(), TBorderStyle::bsSingle);
    EXPECT_FALSE(first->AutoSize());
    edit.SetAutoSize(true);
    const Owned<TScheme> sized = TextToScheme(SchemeToText(host.Scheme()));
    EXPECT_TRUE(dynamic_cast<TMsEdit&>(*sized->FindComponent("Setpoint")).AutoSize());
}

TEST_F(InputField, KeepsItsTextAndItsLinks) {
    TKeySlider& slider = *New<TKeySlider>(&host.Scheme());
    slider.SetName("Slider");
    slider.SetParent(&host.Scheme());
    edit.SetActionControl(&slider);
    edit.SetFormat("0.00");
    SendTyped();
    const Owned<TScheme> read = TextToScheme(SchemeToText(host.Scheme()));
    auto* const copy = dynamic_cast<TMsEdit*>(read->FindComponent("Setpoint"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Format(), "0.00");
    EXPECT_EQ(copy->GetValueConditions().SrcPointId(), 12);
    EXPECT_EQ(copy->GetPressEnterExecutor().GetActionCount(), 1);
    EXPECT_EQ(copy->ActionControl(), read->FindComponent("Slider"));

    TMemIniFile state;
    edit.SetText("42");
    edit.SaveState(state, edit.Name());
    edit.SetText("");
    edit.LoadState(state, edit.Name());
    EXPECT_EQ(edit.Text(), "42");
}
