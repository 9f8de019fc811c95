#include "desktop/mimic/controls/buttons.h"

#include <gtest/gtest.h>

#include "desktop/designer/base/design_classes.h"
#include "desktop/mimic/actions/exec_items.h"
#include "desktop/mimic/controls/control_classes.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "platform/base/string_list.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;

namespace {

// Lets a test press keys and the mouse on a button.
template <class Base>
class TTouched : public Base {
public:
    void Key(TKey key, bool repeat = false) {
        TKeyEvent event{key, {}, repeat};
        this->KeyDown(event);
        if (!repeat) this->KeyUp(event);
    }
    void KeyHeld(TKey key) {
        TKeyEvent event{key};
        this->KeyDown(event);
    }
    void Click(TMouseButton button = TMouseButton::mbLeft) {
        const TMouseEvent event{.position = {10, 10}, .button = button};
        this->MouseDown(event);
        this->MouseUp(event);
    }
    void LoseFocus() { this->FocusChanged(false); }
    using Base::KeyDown;
    using Base::KeyUp;
};

class TTestButton : public TTouched<TMsButton> {
    VELMORA_CLASS(TTestButton, TMsButton)
};
class TTestCheckButton : public TTouched<TMsCheckButton> {
    VELMORA_CLASS(TTestCheckButton, TMsCheckButton)
};
VELMORA_DESCRIBE(TTestButton) {}
VELMORA_DESCRIBE(TTestCheckButton) {}

class Buttons : public testing::Test {
protected:
    Buttons() {
        RegisterControlClasses();
        RegisterClasses<TTestButton, TTestCheckButton>();
        host.AddPoint({.id = 12, .type = TBasicType::Lreal});
        host.AddPoint({.id = 13, .type = TBasicType::Lreal});
        host.AddPoint({.id = 14, .type = TBasicType::Lreal});
        host.Scheme().SetUnitName("Main");
        button.SetName("Start");
        button.SetParent(&host.Scheme());
    }

    static TVelSendValueExecItem& Send(TVelCustomEventExecutor& executor, double value, std::int32_t point = 12) {
        auto& send =
            static_cast<TVelSendValueExecItem&>(executor.GetAction(executor.AddAction(TActionType::atSendValue)));
        send.SetSrcValueTypeNo(TBasicType::Lreal);
        send.SetSrcValueText(std::to_string(static_cast<int>(value)));
        send.SetDstPointId(point);
        return send;
    }

    TTestCheckButton& Latching(std::string_view name, std::int32_t point, int group = 0) {
        auto& latching = *New<TTestCheckButton>(&host.Scheme());
        latching.SetName(name);
        latching.SetParent(&host.Scheme());
        latching.SetGroupIndex(group);
        Send(latching.GetDownEvent(), 1, point);
        Send(latching.GetUpEvent(), 0, point);
        TMsSpeedButtonDownExecItem& down = latching.DownConditions();
        down.SetSrcPointId(point);
        down.SetValueTypeNo(TBasicType::Lreal);
        down.SetValueCompareType(TValueCompareType::vctEqual);
        down.SetValue1Text("1");
        return latching;
    }

    std::vector<double> Sent() const {
        std::vector<double> values;
        for (const TSentCommand& command : host.commands) values.push_back(command.value.AsFloat64());
        return values;
    }

    // The host's point table follows what was sent, as a runtime would.
    void Cycle() {
        for (const TSentCommand& command : host.commands) {
            if (TTestPoint* const point = host.PointByNumber(command.target)) point->value = command.value.AsFloat64();
        }
        host.Scheme().Refresh();
    }

    MimicHost host;
    TTestButton& button = *New<TTestButton>(&host.Scheme());
};

}  // namespace

TEST_F(Buttons, EachClickOrKeyPressRunsTheActionsOnce) {
    Send(button.GetClickEvent(), 5);
    host.Prepare();
    ASSERT_TRUE(button.Enabled());
    EXPECT_EQ(button.Cursor(), TCursor::crHandPoint);
    button.Click();
    EXPECT_EQ(host.commands.size(), 1u);
    EXPECT_TRUE(host.Journalled("Кнопка \"Main.Start\" ЩЕЛЧОК"_cp));
    button.Key(TKey::Return);
    button.Key(TKey::Return, true);  // held down: the repeats click nothing
    EXPECT_EQ(host.commands.size(), 2u);
    button.Key(TKey::Space);
    EXPECT_EQ(host.commands.size(), 3u);
    // Other mouse buttons and Escape without Cancel click nothing; Escape is swallowed all the same.
    button.Click(TMouseButton::mbRight);
    TKeyEvent escape{TKey::Escape};
    button.KeyDown(escape);
    EXPECT_TRUE(escape.handled);
    EXPECT_EQ(host.commands.size(), 3u);
    button.SetCancel(true);
    button.Key(TKey::Escape);
    EXPECT_EQ(host.commands.size(), 4u);
}

TEST_F(Buttons, APressThatLosesTheFocusSendsNothing) {
    Send(button.GetClickEvent(), 5);
    host.Prepare();
    button.KeyHeld(TKey::Space);
    EXPECT_EQ(button.DrawState(), TMsCustomButton::kPressed);
    button.LoseFocus();
    EXPECT_EQ(button.DrawState(), TMsCustomButton::kNormal);
    TKeyEvent up{TKey::Space};
    button.KeyUp(up);
    EXPECT_TRUE(host.commands.empty());
}

TEST_F(Buttons, ABlockedButtonSendsNothingUntilPreparedAgain) {
    Send(button.GetClickEvent(), 5);
    button.EnableConditions().SetSrcPointId(99);
    button.EnableConditions().SetDisableOwnerOnConfigError(true);
    button.SetEnabled(false);
    host.Prepare();
    EXPECT_FALSE(button.Enabled());
    EXPECT_FALSE(button.WantsRefresh());
    EXPECT_TRUE(host.Journalled("Кнопка \"Main.Start\" БЛОКИРОВАНА"_cp));
    button.DoClick();
    button.Key(TKey::Return);
    EXPECT_TRUE(host.commands.empty());

    button.EnableConditions().SetDisableOwnerOnConfigError(false);
    host.Prepare();
    EXPECT_TRUE(button.Enabled());  // a broken enable condition counts as enabled
    host.Scheme().Refresh();
    EXPECT_TRUE(button.Enabled());
    button.Key(TKey::Return);
    EXPECT_EQ(host.commands.size(), 1u);
}

TEST_F(Buttons, ALatchingButtonFollowsItsDownCondition) {
    TTestCheckButton& pump = Latching("Pump", 13);
    EXPECT_EQ(pump.GetDownEvent().GetCaption(), "Нажатие кнопки"_cp);
    EXPECT_EQ(pump.GetUpEvent().GetCaption(), "Отжатие кнопки"_cp);
    EXPECT_EQ(GetClassCaption(TMsSpeedButtonDownEvent::StaticClass()), "Нажатие кнопки"_cp);
    EXPECT_EQ(GetClassCaption(TMsSpeedButtonUpEvent::StaticClass()), "Отжатие кнопки"_cp);
    pump.SetDownText("Pump on");
    pump.SetText("Pump off");
    host.Prepare();
    pump.Click();
    EXPECT_EQ(Sent(), (std::vector<double>{1}));
    EXPECT_TRUE(host.Journalled("Кнопка \"Main.Pump\" НАЖАТА"_cp));
    // Down only once the point says so.
    EXPECT_FALSE(pump.Down());
    Cycle();
    EXPECT_TRUE(pump.Down());
    EXPECT_EQ(pump.ShownText(), "Pump on");
    EXPECT_EQ(pump.Text(), "Pump off");
    pump.Key(TKey::Return);
    EXPECT_EQ(Sent(), (std::vector<double>{1, 0}));
    EXPECT_FALSE(pump.Down());
    EXPECT_TRUE(host.Journalled("Кнопка \"Main.Pump\" ОТПУЩЕНА"_cp));
}

TEST_F(Buttons, AGroupKeepsOneButtonDown) {
    TTestCheckButton& manual = Latching("Manual", 13, 1);
    TTestCheckButton& automatic = Latching("Automatic", 14, 1);
    host.Prepare();
    manual.Click();
    Cycle();
    ASSERT_TRUE(manual.Down());
    host.commands.clear();
    // The other one's release runs first, then the press.
    automatic.Key(TKey::Return);
    ASSERT_EQ(host.commands.size(), 2u);
    EXPECT_EQ(host.PointByNumber(host.commands[0].target)->id, 13);
    EXPECT_EQ(host.commands[0].value.AsFloat64(), 0);
    EXPECT_EQ(host.PointByNumber(host.commands[1].target)->id, 14);
    EXPECT_EQ(host.commands[1].value.AsFloat64(), 1);
    Cycle();
    host.commands.clear();
    // Space clicks a grouped button without toggling it; the down one stays down without AllowAllUp.
    manual.Key(TKey::Space);
    automatic.Click();
    EXPECT_TRUE(host.commands.empty());
    automatic.SetAllowAllUp(true);
    EXPECT_TRUE(manual.AllowAllUp());
    automatic.Click();
    EXPECT_EQ(Sent(), (std::vector<double>{0}));
}

TEST_F(Buttons, PressingOneReleasesTheOthersAlsoWhileTheirConditionDisablesThem) {
    TTestCheckButton& manual = Latching("Manual", 13, 1);
    TTestCheckButton& automatic = Latching("Automatic", 14, 1);
    TGetEnabledExecItem& enabled = manual.EnableConditions();
    enabled.SetSrcPointId(12);
    enabled.SetValueTypeNo(TBasicType::Lreal);
    enabled.SetValueCompareType(TValueCompareType::vctEqual);
    enabled.SetValue1Text("1");
    host.FindPoint(12)->value = 1;
    host.Prepare();
    manual.Click();
    Cycle();
    host.commands.clear();
    host.FindPoint(12)->value = 0;
    host.Scheme().Refresh();
    ASSERT_TRUE(manual.Down());
    ASSERT_FALSE(manual.Enabled());
    automatic.Key(TKey::Return);
    ASSERT_EQ(host.commands.size(), 2u);
    EXPECT_EQ(host.PointByNumber(host.commands[0].target)->id, 13);
    EXPECT_EQ(host.commands[0].value.AsFloat64(), 0);
    EXPECT_EQ(host.PointByNumber(host.commands[1].target)->id, 14);
}

TEST_F(Buttons, LaysOutItsPictureAndTurnsIt) {
    button.SetBounds({0, 0, 80, 30});
    button.OrigSize().SetOrigRect({0, 0, 80, 30});
    EXPECT_EQ(button.GetContentRect(), (TRect{5, 5, 75, 25}));
    button.UpdateLayout();
    EXPECT_EQ(button.OrigTextRect(), (TRect{5, 5, 75, 25}));
    button.Rotate(TRotateType::rCounterClockWise);
    button.Rotate(TRotateType::rCounterClockWise);
    button.Rotate(TRotateType::rCounterClockWise);
    EXPECT_EQ(button.Image().Angle(), -270);
    for (int turn = 0; turn < 7; ++turn) button.Rotate(TRotateType::rClockWise);
    EXPECT_EQ(button.Image().Angle(), 0);
    button.Flip(TFlipType::fHorz);
    EXPECT_TRUE(button.Image().MirrorH());

    button.SetImageId(3);
    TStringList map;
    map.Add("4=8");
    host.Scheme().RemapMediaIds(TMediaKind::Image, map);
    EXPECT_EQ(button.ImageId(), -3);
}

TEST_F(Buttons, StoredButtonsReadBackUnchangedAndRemapPointsOnce) {
    Send(button.GetClickEvent(), 5);
    button.SetText("&Start");
    button.SetDefault(true);
    button.SetLayout(TButtonLayout::blGlyphTop);
    button.EnableConditions().SetSrcPointId(12);
    TTestCheckButton& pump = Latching("Pump", 13, 2);
    pump.SetDownImageId(4);
    pump.SetDownText("On");
    const std::string text = SchemeToText(host.Scheme());
    const Owned<TScheme> read = TextToScheme(text);
    EXPECT_EQ(SchemeToText(*read), text);
    auto* const copy = dynamic_cast<TMsSpeedButton*>(read->FindComponent("Pump"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GroupIndex(), 2);
    EXPECT_EQ(copy->DownImageId(), 4);
    EXPECT_EQ(copy->GetDownEvent().GetActionCount(), 1);
    EXPECT_EQ(copy->GetEventExecutorCount(), 3);

    TStringList map;
    map.Add("12=40");
    map.Add("40=7");
    map.Add("13=41");
    host.Scheme().RemapPointIds(map);
    EXPECT_EQ(button.EnableConditions().SrcPointId(), 40);
    EXPECT_EQ(static_cast<TVelSendValueExecItem&>(button.GetClickEvent().GetAction(0)).DstPointId(), 40);
    EXPECT_EQ(pump.DownConditions().SrcPointId(), 41);
    EXPECT_EQ(static_cast<TVelSendValueExecItem&>(pump.GetDownEvent().GetAction(0)).DstPointId(), 41);
}
