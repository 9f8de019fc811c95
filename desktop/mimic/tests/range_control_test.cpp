#include "desktop/mimic/elements/range_control.h"

#include <gtest/gtest.h>

#include "desktop/mimic/scheme/scheme_text.h"
#include "platform/components/class_builder.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;
using enum TBasicType;

namespace {

// Clamps as the track bar does, and keeps what it was asked to clamp.
class TTestSlider : public TCustomControlDiapasonValueElement {
    VELMORA_CLASS(TTestSlider, TCustomControlDiapasonValueElement)

    std::optional<double> clamped;

protected:
    void ClampPosition(TBasicValue& value) override {
        clamped = BasicValueAsDouble(DiapasonTypeNo(), value);
        if (CompareBasicValues(DiapasonTypeNo(), value, Maximum()) > 0) value = Maximum();
        if (CompareBasicValues(DiapasonTypeNo(), value, Minimum()) < 0) value = Minimum();
    }
};

VELMORA_DESCRIBE(TTestSlider) {}

class RangeControl : public testing::Test {
protected:
    RangeControl() {
        RegisterClasses<TTestSlider>();
        host.AddPoint({.id = 12, .type = Dint, .value = 42});
        host.AddPoint({.id = 13, .type = Lreal});
        slider.SetName("Flow");
        slider.SetParent(&host.Scheme());
    }

    TBasicValue Lr(double value) const { return TBasicValue::FromFloat64(value); }

    MimicHost host;
    TTestSlider& slider = *New<TTestSlider>(&host.Scheme());
};

}  // namespace

TEST_F(RangeControl, DefaultsStayOutOfTheText) {
    EXPECT_EQ(slider.DiapasonTypeNo(), Lreal);
    EXPECT_EQ(slider.Maximum().AsFloat64(), 100);
    EXPECT_EQ(slider.PageIncrement().AsFloat64(), 5);
    EXPECT_TRUE(slider.AutoInc());
    const std::string text = SchemeToText(host.Scheme());
    for (const char* name : {"PositionStr", "LineIncrementStr", "PageIncrementStr", "DiapasonTypeNo", "TabStop"}) {
        EXPECT_EQ(text.find(name), std::string::npos) << name;
    }
    slider.SetAutoIncTime(0);
    EXPECT_EQ(slider.AutoIncTime(), 500);
}

TEST_F(RangeControl, StepsStayWithinTheRange) {
    slider.SetRange(Lr(80), Lr(20));
    EXPECT_EQ(slider.Minimum().AsFloat64(), 20);
    EXPECT_EQ(slider.Maximum().AsFloat64(), 80);
    slider.SetRange(Lr(0), Lr(100));
    TBasicValue value = Lr(98);
    EXPECT_TRUE(slider.StepPosition(value, false, true));
    EXPECT_EQ(*slider.clamped, 103);
    EXPECT_EQ(value.AsFloat64(), 100);
    EXPECT_FALSE(slider.StepPosition(value, true, true));
    value = Lr(0);
    EXPECT_FALSE(slider.StepPosition(value, true, false));

    slider.SetDiapasonTypeNo(Dint);
    value = TBasicValue::FromInt32(7);
    EXPECT_TRUE(slider.StepPosition(value, true, true));
    EXPECT_EQ(value.AsInt32(), 8);
}

TEST_F(RangeControl, ATypeChangeConvertsEveryValue) {
    slider.SetPositionValue(Lr(12.7));
    slider.SetDiapasonTypeNo(Int);
    EXPECT_EQ(slider.Position().AsInt16(), 13);
    EXPECT_EQ(slider.Maximum().AsInt16(), 100);
    EXPECT_EQ(slider.DiapasonMaxConditions().ValueTypeNo(), Int);
    slider.SetDiapasonTypeNo(DateAndTime);
    EXPECT_EQ(slider.DiapasonTypeNo(), Int);
    EXPECT_TRUE(slider.SetValue(TElementValueKind::Maximum, {Dint, TBasicValue::FromInt32(50)}));
    EXPECT_EQ(slider.DiapasonTypeNo(), Dint);
    EXPECT_EQ(slider.Maximum().AsInt32(), 50);
}

TEST_F(RangeControl, TheProcessFeedsPositionAndRange) {
    slider.CurrentValConditions().SetSrcPointId(12);
    slider.DiapasonMinConditions().SetSrcKind(TSchemeDataSourceKind::skPoint);
    slider.DiapasonMinConditions().SetSrcPointId(99);  // broken: the maximum still follows its own
    slider.DiapasonMaxConditions().SetValue1Text("250");
    host.Prepare();
    host.Scheme().Refresh();
    EXPECT_EQ(slider.DiapasonTypeNo(), Lreal);
    EXPECT_EQ(slider.Position().AsFloat64(), 42);
    EXPECT_EQ(slider.Maximum().AsFloat64(), 250);
    EXPECT_EQ(slider.Minimum().AsFloat64(), 0);
    host.FindPoint(12)->value = 900;
    host.Scheme().Refresh();
    EXPECT_EQ(slider.Position().AsFloat64(), 900);  // shown as it is, not clamped
}

TEST_F(RangeControl, AnOperatorChangeRunsItsActions) {
    TOnChangedPosEvent& changed = slider.GetChangedPosExecutor();
    EXPECT_FALSE(changed.AllowsActionType(TActionType::atGotoScheme));
    auto& send = static_cast<TVelSendElementPositionExecItem&>(
        changed.GetAction(changed.AddAction(TActionType::atSendPosition)));
    send.SetDstPointId(13);
    host.Prepare();
    EXPECT_TRUE(slider.Enabled());
    EXPECT_EQ(slider.Cursor(), TCursor::crHandPoint);
    slider.ChangePosition(Lr(30));
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(host.commands[0].value.AsFloat64(), 30);

    send.SetDstPointId(77);
    send.SetDisableOwnerOnConfigError(true);
    host.Prepare();
    EXPECT_FALSE(slider.Enabled());
    slider.ChangePosition(Lr(40));
    EXPECT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(slider.Position().AsFloat64(), 30);

    const Owned<TScheme> read = TextToScheme(SchemeToText(host.Scheme()));
    auto* const copy = dynamic_cast<TTestSlider*>(read->FindComponent("Flow"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetChangedPosExecutor().GetActionCount(), 1);
}
