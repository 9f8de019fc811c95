#include "desktop/mimic/elements/control_element.h"

#include <gtest/gtest.h>

#include <any>

#include "desktop/mimic/scheme/scheme_text.h"
#include "platform/base/string_list.h"
#include "platform/components/class_builder.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;

namespace {

// The pattern of a concrete element: its Prepare decides whether a configuration fault disables it.
class TTestButton : public TCustomControlElement {
    VELMORA_CLASS(TTestButton, TCustomControlElement)

    int accelerated = 0;

    void Prepare() override {
        EnableConditions().Prepare();
        SetDisabledByConfig(EnableConditions().ConfigError() && EnableConditions().DisableOwnerOnConfigError());
        SetEnabled(true);
    }
    void UpdateEnabled() override { SetEnabled(EnableConditions().IsEnabled()); }

    using TCustomControlElement::DialogChar;

protected:
    void DoAccelerator() override { ++accelerated; }
};

VELMORA_DESCRIBE(TTestButton) {
    c.Redeclare("TabStop").Default(true);
}

class ControlElement : public testing::Test {
protected:
    ControlElement() {
        RegisterClasses<TTestButton>();
        host.AddPoint({.id = 12, .type = TBasicType::Bool, .value = 1});
        button.SetName("Start");
        button.SetParent(&host.Scheme());
        button.SetText("&Start");
    }

    MimicHost host;
    TTestButton& button = *New<TTestButton>(&host.Scheme());
};

}  // namespace

TEST_F(ControlElement, AnElementDisabledByConfigurationStaysDisabled) {
    button.SetEnabled(false);
    EXPECT_FALSE(button.Enabled());
    button.SetEnabled(true);
    EXPECT_FALSE(button.Enabled());  // not prepared yet
    EXPECT_FALSE(button.IsActive());

    button.EnableConditions().SetSrcPointId(99);
    button.EnableConditions().SetDisableOwnerOnConfigError(true);
    host.Prepare();
    EXPECT_FALSE(button.Enabled());
    EXPECT_TRUE(host.Scheme().refreshList.empty());

    SetSchemeMode(TSchemeMode::Design);
    button.SetEnabled(true);
    EXPECT_TRUE(button.Enabled());
    SetSchemeMode(TSchemeMode::Run);
}

TEST_F(ControlElement, ItsEnableConditionDecidesEachCycle) {
    button.EnableConditions().SetSrcPointId(12);
    button.EnableConditions().SetValueTypeNo(TBasicType::Bool);
    button.EnableConditions().SetValueCompareType(TValueCompareType::vctEqual);
    button.EnableConditions().SetValue1Text("TRUE");
    host.Prepare();
    ASSERT_EQ(host.Scheme().refreshList.size(), 1u);
    host.Scheme().Refresh();
    EXPECT_TRUE(button.Enabled());
    host.FindPoint(12)->value = 0;
    host.Scheme().Refresh();
    EXPECT_FALSE(button.Enabled());
}

TEST_F(ControlElement, NoticesReachItsConditionOnce) {
    button.EnableConditions().SetSrcPointId(12);
    button.EnableConditions().SetSrcVarName("Level");
    host.Scheme().RemapPointIds(TStringList{"12=40"});
    EXPECT_EQ(button.EnableConditions().SrcPointId(), 40);
    host.Scheme().NotifyVarRenamed("LEVEL", "Tank");
    EXPECT_EQ(button.EnableConditions().SrcVarName(), "Tank");
    std::any param;
    ASSERT_TRUE(button.GetParam(param, param_kind::kEnabledCondition));
    EXPECT_EQ(std::any_cast<TVelCustomGetStateExecItem*>(param), &button.EnableConditions());
}

TEST_F(ControlElement, AcceleratorsFollowTheCaption) {
    EXPECT_TRUE(button.DialogChar('s'));
    EXPECT_EQ(button.accelerated, 1);
    EXPECT_FALSE(button.DialogChar('t'));
    button.SetShowAccelChar(false);
    EXPECT_FALSE(button.DialogChar('s'));
    EXPECT_EQ(button.accelerated, 1);
}

TEST_F(ControlElement, ItsConditionIsStoredWithIt) {
    button.EnableConditions().SetSrcPointId(12);
    button.EnableConditions().SetStatusCompareType(TStatusCompareType::sctAllSelected);
    const std::string text = SchemeToText(host.Scheme());
    EXPECT_NE(text.find("EnableConditions.SrcPointId = 12"), std::string::npos);
    EXPECT_EQ(text.find("TabStop"), std::string::npos);
    const Owned<TScheme> read = TextToScheme(text);
    auto* const copy = dynamic_cast<TTestButton*>(read->FindComponent("Start"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->EnableConditions().SrcPointId(), 12);
    EXPECT_EQ(copy->EnableConditions().StatusCompareType(), TStatusCompareType::sctAllSelected);
    EXPECT_EQ(copy->EnableConditions().Owner(), copy);
    EXPECT_EQ(copy->GetNamePath(), ".Start");
}
