#include "desktop/mimic/indicators/value_view.h"

#include <gtest/gtest.h>

#include "core/points/display_defaults.h"
#include "desktop/mimic/indicators/indicator_classes.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "platform/os/cp1251.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;

namespace {

class ValueView : public testing::Test {
protected:
    ValueView() {
        RegisterIndicatorClasses();
        host.AddPoint({.id = 12, .type = TBasicType::Dint, .value = 26, .name = "P12"});
        host.Scheme().SetUnitName("Main");
        view.SetName("Flow");
        view.SetParent(&host.Scheme());
        view.GetValueConditions().SetSrcPointId(12);
    }

    std::string Shown(TBasicType type, double value) {
        host.FindPoint(12)->type = type;
        host.FindPoint(12)->value = value;
        host.Prepare();
        host.Scheme().Refresh();
        return view.Text();
    }

    MimicHost host;
    TMsViewValue& view = *New<TMsViewValue>(&host.Scheme());
};

}  // namespace

TEST_F(ValueView, FormatsTheValueInHexadecimalOnlyForIntegers) {
    view.SetShowHexInt(true);
    const struct {
        TBasicType type;
        double value;
        std::string_view text;
    } cases[] = {
        {TBasicType::Dint, 26, "0x1A"},      {TBasicType::Dint, 0, "0x00000000"}, {TBasicType::Int, 0, "0x0000"},
        {TBasicType::Int, -1, "0xFFFFFFFF"}, {TBasicType::Lreal, 2.5, "2.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(Shown(c.type, c.value), c.text) << c.value;
    view.SetShowHexInt(false);
    view.SetFormat("0.00");
    EXPECT_EQ(Shown(TBasicType::Lreal, 2.5), "2.50");
}

TEST_F(ValueView, PutsTheLabelBesideOrUnderTheValue) {
    view.SetValueLabel("Q=");
    view.SetValueLabelPosition(TViewValueLabelPos::vlpLeft);
    EXPECT_EQ(Shown(TBasicType::Dint, 7), "Q=7");
    view.SetValueLabel("m3/h");
    view.SetValueLabelPosition(TViewValueLabelPos::vlpBelow);
    EXPECT_EQ(Shown(TBasicType::Dint, 7), "7\r\nm3/h");
}

TEST_F(ValueView, ShowsATextFieldAsReadAndChangesOnlyWhenTheValueDoes) {
    view.GetValueConditions().SetSrcPointField(38);
    host.Prepare();
    EXPECT_TRUE(view.GetValueConditions().TextMode());
    host.Scheme().Refresh();
    EXPECT_EQ(view.Text(), "P12");
    view.GetValueConditions().SetSrcPointField(44);
    Shown(TBasicType::Dint, 5);
    const int before = view.Invalidations();
    host.Scheme().Refresh();
    host.Scheme().Refresh();
    EXPECT_EQ(view.Invalidations(), before);
}

TEST_F(ValueView, ColoursByStatusAndGreysOutWhenBlocked) {
    host.Scheme().SetStatusBits(ShmGetStatusBitsDef());
    view.SetStatusTextColor(true);
    Shown(TBasicType::Dint, 5);
    const auto normal = view.GetStatusColors();
    ASSERT_TRUE(normal.has_value());
    host.FindPoint(12)->status = 0x1;
    host.Scheme().Refresh();
    EXPECT_EQ(view.GetStatusColors(), static_cast<TColor>(ShmGetStatusColor(PointStatusWord{0x1}, ShmGetStatusBitsDef(),
                                                                            StatusLookup::NormalState)));
    view.GetValueConditions().SetSrcPointId(999);
    view.GetValueConditions().SetDisableOwnerOnConfigError(true);
    host.Prepare();
    EXPECT_TRUE(view.Blocked());
    EXPECT_EQ(view.Text(), "Отключено"_cp);
    EXPECT_TRUE(host.Journalled("Просмотр значения Main.Flow: ОТКЛЮЧЕН."_cp));
}

TEST_F(ValueView, ReadsTheSourceOfOldTextsAndSavesUnchanged) {
    const std::string old =
        "object Main: TScheme\n"
        "  object V1: TMsViewValue\n"
        "    SrcKind = skPoint\n"
        "    SrcPointId = 12\n"
        "    SrcPointField = 38\n"
        "    NoSuchProperty = 5\n"
        "    Format = '0.0'\n"
        "  end\n"
        "end\n";
    MimicHost other;
    TScheme& scheme = other.Load(old);
    auto* const back = dynamic_cast<TMsViewValue*>(scheme.FindComponent("V1"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetValueConditions().SrcPointId(), 12);
    EXPECT_EQ(back->GetValueConditions().SrcPointField(), 38);
    EXPECT_EQ(back->Format(), "0.0");
    const std::string text = SchemeToText(scheme);
    EXPECT_EQ(text.find("SrcPointId = 12\n    SrcPointField"), std::string::npos);
    EXPECT_EQ(SchemeToText(other.Load(text)), text);
}
