#include "desktop/mimic/controls/check_box.h"

#include <gtest/gtest.h>

#include "desktop/mimic/actions/exec_items.h"
#include "desktop/mimic/controls/control_classes.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "platform/base/string_list.h"
#include "platform/components/class_builder.h"
#include "platform/components/component_text.h"
#include "platform/components/filer.h"
#include "platform/os/cp1251.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;

namespace {

template <class Base>
class TTouched : public Base {
public:
    void Key(TKey key) {
        TKeyEvent event{key};
        this->KeyDown(event);
        this->KeyUp(event);
    }
    void Click(TMouseButton button = TMouseButton::mbLeft, TPoint up = {10, 10}) {
        this->MouseDown({.position = {10, 10}, .button = button});
        this->MouseUp({.position = up, .button = button});
    }
    void LoseFocus() { this->FocusChanged(false); }
    using Base::KeyDown;
    using Base::KeyUp;
};

class TTestCheckBox : public TTouched<TMsCheckBox> {
    VELMORA_CLASS(TTestCheckBox, TMsCheckBox)
};
class TTestRadioButton : public TTouched<TMsRadioButton> {
    VELMORA_CLASS(TTestRadioButton, TMsRadioButton)
};
VELMORA_DESCRIBE(TTestCheckBox) {}
VELMORA_DESCRIBE(TTestRadioButton) {}

class CheckElements : public testing::Test {
protected:
    CheckElements() {
        RegisterControlClasses();
        RegisterClasses<TTestCheckBox, TTestRadioButton>();
        for (int id = 12; id <= 14; ++id) host.AddPoint({.id = id, .type = TBasicType::Lreal});
        host.Scheme().SetUnitName("Main");
    }

    template <class Element>
    Element& Make(std::string_view name, std::int32_t point) {
        auto& element = *New<Element>(&host.Scheme());
        element.SetName(name);
        element.SetParent(&host.Scheme());
        element.SetBounds({0, 0, 100, 20});
        for (auto [executor, value] : {std::pair{&element.GetCheckEvent(), 1}, {&element.GetUncheckEvent(), 0}}) {
            auto& send =
                static_cast<TVelSendValueExecItem&>(executor->GetAction(executor->AddAction(TActionType::atSendValue)));
            send.SetSrcValueTypeNo(TBasicType::Lreal);
            send.SetSrcValueText(std::to_string(value));
            send.SetDstPointId(point);
        }
        TGetCheckedExecItem& checked = element.CheckConditions();
        checked.SetSrcPointId(point);
        checked.SetValueTypeNo(TBasicType::Lreal);
        checked.SetValueCompareType(TValueCompareType::vctEqual);
        checked.SetValue1Text("1");
        return element;
    }

    // The host's point table follows what was sent, as a runtime would.
    void Cycle() {
        for (const TSentCommand& command : host.commands) {
            if (TTestPoint* const point = host.PointByNumber(command.target)) point->value = command.value.AsFloat64();
        }
        host.commands.clear();
        host.Scheme().Refresh();
    }

    std::vector<std::pair<std::int32_t, double>> Sent() const {
        std::vector<std::pair<std::int32_t, double>> sent;
        for (const TSentCommand& command : host.commands) {
            sent.emplace_back(const_cast<MimicHost&>(host).PointByNumber(command.target)->id,
                              command.value.AsFloat64());
        }
        return sent;
    }

    MimicHost host;
};

using Sends = std::vector<std::pair<std::int32_t, double>>;

}  // namespace

TEST_F(CheckElements, AClickRunsTheActionsAndTheConditionShowsTheMark) {
    auto& box = Make<TTestCheckBox>("Heater", 12);
    host.Prepare();
    EXPECT_EQ(box.Cursor(), TCursor::crHandPoint);
    box.Click();
    EXPECT_EQ(Sent(), (Sends{{12, 1}}));
    EXPECT_FALSE(box.Checked());
    Cycle();
    EXPECT_TRUE(box.Checked());
    box.Key(TKey::Space);
    EXPECT_EQ(Sent(), (Sends{{12, 0}}));
    Cycle();
    EXPECT_FALSE(box.Checked());
    // Released outside: nothing runs, and the journal says so.
    box.Click(TMouseButton::mbLeft, {300, 10});
    EXPECT_TRUE(host.commands.empty());
    EXPECT_TRUE(host.Journalled("Флажок \"Main.Heater\" ЩЕЛЧОК, состояние не изменилось"_cp));
}

TEST_F(CheckElements, TheContextMenuButtonAndALostFocusToggleNothing) {
    auto& box = Make<TTestCheckBox>("Heater", 12);
    host.Prepare();
    box.Click(TMouseButton::mbRight);
    box.Click(TMouseButton::mbMiddle);
    TKeyEvent space{TKey::Space};
    box.KeyDown(space);
    box.LoseFocus();
    box.KeyUp(space);
    EXPECT_TRUE(host.commands.empty());
}

TEST_F(CheckElements, ABlockedBoxSendsNothing) {
    auto& box = Make<TTestCheckBox>("Heater", 12);
    box.CheckConditions().SetSrcPointId(99);
    box.CheckConditions().SetDisableOwnerOnConfigError(true);
    host.Prepare();
    EXPECT_TRUE(box.Blocked());
    EXPECT_TRUE(host.Journalled("Флажок \"Main.Heater\" БЛОКИРОВАН"_cp));
    box.Toggle();
    box.Key(TKey::Space);
    EXPECT_TRUE(host.commands.empty());
    // Without blocking, a broken condition leaves the box unchecked.
    box.CheckConditions().SetDisableOwnerOnConfigError(false);
    box.SetChecked(true);
    host.Prepare();
    EXPECT_FALSE(box.Blocked());
    host.Scheme().Refresh();
    EXPECT_FALSE(box.Checked());
}

TEST_F(CheckElements, KeepsItsValuesAndStoresThemOnlyWhenTheyDiffer) {
    auto& box = Make<TTestCheckBox>("Mode", 12);
    EXPECT_FALSE(box.CheckValueStored());
    EXPECT_FALSE(box.UncheckValueStored());
    {
        // The designer's snapshots keep both texts, the defaults too.
        const StoreAllPropertiesSection all;
        const std::string snapshot = ComponentToText(box);
        EXPECT_NE(snapshot.find("CheckValueStr = 'TRUE'"), std::string::npos) << snapshot;
        EXPECT_NE(snapshot.find("UncheckValueStr = 'FALSE'"), std::string::npos) << snapshot;
    }
    box.SetValuesTypeNo(2);
    EXPECT_EQ(box.CheckValueStr(), "1");
    EXPECT_EQ(box.UncheckValueStr(), "0");
    box.SetCheckValueStr("25");
    EXPECT_THROW(box.SetUncheckValueStr("many"), Exception);
    EXPECT_EQ(box.UncheckValueStr(), "0");
    box.SetValuesTypeNo(9);
    EXPECT_EQ(box.ValuesTypeNo(), 2);
    box.SetTextPlace(TAlignment::taLeftJustify);
    const std::string text = SchemeToText(host.Scheme());
    EXPECT_NE(text.find("CheckValueStr = '25'"), std::string::npos);
    const Owned<TScheme> read = TextToScheme(text);
    EXPECT_EQ(SchemeToText(*read), text);
    auto* const copy = dynamic_cast<TMsCheckBox*>(read->FindComponent("Mode"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetValue(TElementValueKind::Checked)->value.AsInt32(), 25);
    EXPECT_EQ(copy->GetValue(TElementValueKind::Position)->value.AsInt32(), 0);
    EXPECT_EQ(copy->CheckConditions().SrcPointId(), 12);
    EXPECT_EQ(copy->GetCheckEvent().GetActionCount(), 1);
    EXPECT_EQ(copy->TextPlace(), TAlignment::taLeftJustify);
    copy->Flip(TFlipType::fHorz);
    EXPECT_EQ(copy->TextPlace(), TAlignment::taRightJustify);
}

TEST_F(CheckElements, TheBoxSitsInTheMiddleBesideItsCaption) {
    auto& box = Make<TTestCheckBox>("Heater", 12);
    box.OrigSize().SetOrigRect({0, 0, 100, 21});
    box.UpdateLayout();
    EXPECT_EQ(box.BoxRect(), (TRect{1, 3, 14, 16}));
    EXPECT_EQ(box.OrigTextRect(), (TRect{18, 1, 99, 20}));
}

TEST_F(CheckElements, ARadioButtonUnchecksItsGroupFirst) {
    auto& left = Make<TTestRadioButton>("Left", 12);
    auto& middle = Make<TTestRadioButton>("Middle", 13);
    auto& right = Make<TTestRadioButton>("Right", 14);
    host.FindPoint(12)->value = 1;
    host.FindPoint(13)->value = 1;  // conditions that disagree
    host.Prepare();
    host.Scheme().Refresh();
    ASSERT_TRUE(left.Checked());
    ASSERT_TRUE(middle.Checked());
    right.Click();
    EXPECT_EQ(Sent(), (Sends{{12, 0}, {13, 0}, {14, 1}}));
    Cycle();
    EXPECT_TRUE(right.Checked());
    EXPECT_FALSE(left.Checked());
    // A checked button does nothing, and Space on it is left to others.
    right.Click();
    TKeyEvent space{TKey::Space};
    right.KeyDown(space);
    EXPECT_FALSE(space.handled);
    EXPECT_TRUE(host.commands.empty());
    left.Key(TKey::Space);
    EXPECT_EQ(Sent(), (Sends{{14, 0}, {12, 1}}));
    EXPECT_EQ(left.GetEventExecutorCount(), 2);  // as its list
}
