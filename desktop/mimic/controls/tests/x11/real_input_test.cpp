// Buttons, a check box and radio buttons on a scheme in a real window, driven from an X server of the test's own:
// xdotool clicks and types, the elements see what Qt makes of it. Skipped where Xvfb or xdotool is missing.
#include <string>
#include <utility>

#include "desktop/mimic/actions/exec_items.h"
#include "desktop/mimic/controls/buttons.h"
#include "desktop/mimic/controls/check_box.h"
#include "desktop/mimic/controls/control_classes.h"
#include "desktop/mimic/elements/context_menu.h"
#include "platform/os/cp1251.h"
#include "tests/support/mimic/placed_elements.h"
#include "tests/support/mimic/scheme_on_x_server.h"

namespace velmora {
namespace {

using Sends = std::vector<std::pair<std::int32_t, double>>;

class RealInput : public SchemeOnXServer {
protected:
    void SetUp() override {
        SchemeOnXServer::SetUp();
        if (IsSkipped()) return;
        RegisterControlClasses();
        for (int id = 20; id <= 24; ++id) host.AddPoint({.id = id, .type = TBasicType::Lreal});
        host.Scheme().SetUnitName("Main");
        host.Scheme().SetBounds({0, 0, 300, 130});
        pump = &Place<TMsButton>("Pump", {10, 10, 90, 40});
        Send(pump->GetClickEvent(), 20, 1);
        quiet = &Place<TMsButton>("Quiet", {100, 10, 180, 40});
        locked = &Place<TMsButton>("Locked", {190, 10, 270, 40});
        Send(locked->GetClickEvent(), 20, 7);
        locked->EnableConditions().SetSrcPointId(99);
        locked->EnableConditions().SetDisableOwnerOnConfigError(true);
        latch = &Place<TMsCheckButton>("Latch", {10, 50, 90, 80});
        Send(latch->GetDownEvent(), 21, 1);
        Send(latch->GetUpEvent(), 21, 0);
        WhenOne(latch->DownConditions(), 21);
        heater = &Check<TMsCheckBox>("Heater", {100, 55, 200, 75}, 22);
        auto& menu = *New<TMsContextMenu>(&host.Scheme());
        menu.SetName("Menu");
        menu.Items().AddItem().SetText("Паспорт"_cp);
        heater->SetContextMenu(&menu);
        first = &Check<TMsRadioButton>("First", {10, 95, 110, 115}, 23);
        second = &Check<TMsRadioButton>("Second", {120, 95, 220, 115}, 24);
        Show();
    }

    template <class Element>
    Element& Place(std::string_view name, TRect bounds) {
        auto& element = PlaceElement<Element>(host.Scheme(), name, bounds);
        element.SetText(name);
        return element;
    }
    template <class Element>
    Element& Check(std::string_view name, TRect bounds, std::int32_t point) {
        Element& element = Place<Element>(name, bounds);
        Send(element.GetCheckEvent(), point, 1);
        Send(element.GetUncheckEvent(), point, 0);
        WhenOne(element.CheckConditions(), point);
        return element;
    }
    static void Send(TVelCustomEventExecutor& executor, std::int32_t point, int value) {
        auto& send =
            static_cast<TVelSendValueExecItem&>(executor.GetAction(executor.AddAction(TActionType::atSendValue)));
        send.SetSrcValueTypeNo(TBasicType::Lreal);
        send.SetSrcValueText(std::to_string(value));
        send.SetDstPointId(point);
    }
    static void WhenOne(TVelCustomGetStateExecItem& condition, std::int32_t point) {
        condition.SetSrcPointId(point);
        condition.SetValueTypeNo(TBasicType::Lreal);
        condition.SetValueCompareType(TValueCompareType::vctEqual);
        condition.SetValue1Text("1");
    }

    // Moves the pointer to the middle of the element, then does the rest.
    static void On(const TControl& control, std::initializer_list<std::string> then) {
        At(control, {control.Width() / 2, control.Height() / 2}, then);
    }
    // Waits until what the server sent has been taken, then gives what the scheme sent so far (point id, value).
    Sends SentAfter(const std::function<bool()>& done) {
        EXPECT_TRUE(UiTestBed::ProcessEventsUntil(done));
        UiTestBed::ProcessEvents();
        Sends sent;
        for (const TSentCommand& command : host.commands) {
            sent.emplace_back(host.PointByNumber(command.target)->id, command.value.AsFloat64());
        }
        return sent;
    }
    // The point table follows what was sent, as a runtime would, and the scheme refreshes.
    void Cycle() {
        for (const TSentCommand& command : host.commands) {
            if (TTestPoint* const point = host.PointByNumber(command.target)) point->value = command.value.AsFloat64();
        }
        host.commands.clear();
        host.Scheme().Refresh();
        UiTestBed::ProcessEvents();
    }
    bool Sent() const { return !host.commands.empty(); }

    TMsButton* pump = nullptr;
    TMsButton* quiet = nullptr;
    TMsButton* locked = nullptr;
    TMsCheckButton* latch = nullptr;
    TMsCheckBox* heater = nullptr;
    TMsRadioButton* first = nullptr;
    TMsRadioButton* second = nullptr;
};

TEST_F(RealInput, EachClickOrKeyPressRunsTheActionsOnce) {
    On(*pump, {"click", "1"});
    EXPECT_EQ(SentAfter([&] { return Sent(); }), (Sends{{20, 1}}));
    Cycle();
    ASSERT_TRUE(pump->Focused());
    Xdotool({"key", "Return"});
    EXPECT_EQ(SentAfter([&] { return Sent(); }), (Sends{{20, 1}}));
    Cycle();
    Xdotool({"key", "space"});
    EXPECT_EQ(SentAfter([&] { return Sent(); }), (Sends{{20, 1}}));
    Cycle();
    // The server repeats a key held long enough; the repeats click nothing more.
    KeyRepeatCounter counter;
    qApp->installEventFilter(&counter);
    Xdotool({"keydown", "Return"});
    const bool repeated = UiTestBed::ProcessEventsUntil([&] { return counter.repeats >= 2; });
    Xdotool({"keyup", "Return"});
    qApp->removeEventFilter(&counter);
    EXPECT_TRUE(repeated) << "the server never repeated the key";
    EXPECT_EQ(SentAfter([&] { return Sent(); }), (Sends{{20, 1}}));
    Cycle();

    // The latching button presses, is drawn down by its condition, and releases.
    On(*latch, {"click", "1"});
    EXPECT_EQ(SentAfter([&] { return Sent(); }), (Sends{{21, 1}}));
    Cycle();
    EXPECT_TRUE(latch->Down());
    Xdotool({"key", "Return"});
    EXPECT_EQ(SentAfter([&] { return Sent(); }), (Sends{{21, 0}}));
    Cycle();
    EXPECT_FALSE(latch->Down());

    // The check box: a click checks, Space unchecks; the press that opens its context menu sends nothing.
    On(*heater, {"click", "3"});
    EXPECT_TRUE(SentAfter([&] { return !host.menus.empty(); }).empty());
    Xdotool({"click", "1"});  // where it is: a move to the same place would wait for a motion that never comes
    EXPECT_EQ(SentAfter([&] { return Sent(); }), (Sends{{22, 1}}));
    Cycle();
    EXPECT_TRUE(heater->Checked());
    SavePicture(UiTestBed::Screenshot(*window), "controls_real_input");
    Xdotool({"key", "space"});
    EXPECT_EQ(SentAfter([&] { return Sent(); }), (Sends{{22, 0}}));
    Cycle();

    // A radio button unchecks the checked one of its group first; a click on the checked one does nothing.
    On(*second, {"click", "1"});
    EXPECT_EQ(SentAfter([&] { return Sent(); }), (Sends{{24, 1}}));
    Cycle();
    ASSERT_TRUE(second->Checked());
    Xdotool({"mousedown", "1"});
    ASSERT_TRUE(UiTestBed::ProcessEventsUntil([&] { return second->MouseCapture(); }));
    Xdotool({"mouseup", "1"});
    EXPECT_TRUE(SentAfter([&] { return !second->MouseCapture(); }).empty());
    On(*first, {"click", "1"});
    EXPECT_EQ(SentAfter([&] { return Sent(); }), (Sends{{24, 0}, {23, 1}}));
}

TEST_F(RealInput, ABlockedButtonSendsNothing) {
    ASSERT_FALSE(locked->Enabled());
    quiet->SetFocus();
    On(*locked, {"click", "1"});
    Xdotool({"key", "Return", "space"});
    EXPECT_EQ(SentAfter([&] { return quiet->DrawState() == TMsCustomButton::kNormal; }), Sends{});
    EXPECT_FALSE(locked->Focused());
}

TEST_F(RealInput, APressThatLosesTheFocusOrTheMouseSendsNothing) {
    pump->SetFocus();
    Xdotool({"keydown", "space"});
    ASSERT_TRUE(UiTestBed::ProcessEventsUntil([&] { return pump->DrawState() == TMsCustomButton::kPressed; }));
    // A press on another element takes the focus away; that one has nothing to run.
    On(*quiet, {"mousedown", "1"});
    ASSERT_TRUE(UiTestBed::ProcessEventsUntil([&] { return quiet->Focused(); }));
    EXPECT_EQ(pump->DrawState(), TMsCustomButton::kNormal);
    Xdotool({"keyup", "space"});
    Xdotool({"mouseup", "1"});
    EXPECT_EQ(SentAfter([&] { return !quiet->MouseCapture(); }), Sends{});

    // Held with the mouse, then hidden: the release sends nothing.
    for (TCustomControlElement* const element : std::initializer_list<TCustomControlElement*>{pump, heater}) {
        On(*element, {"mousedown", "1"});
        ASSERT_TRUE(UiTestBed::ProcessEventsUntil([&] { return element->MouseCapture(); }));
        element->SetVisible(false);
        Xdotool({"mouseup", "1"});
        EXPECT_EQ(SentAfter([] { return true; }), Sends{}) << element->Name();
        element->SetVisible(true);
    }
}

}  // namespace
}  // namespace velmora
