#include "desktop/mimic/conditions/conditions.h"

#include <gtest/gtest.h>

#include <functional>

#include "desktop/mimic/scheme/scheme_text.h"
#include "platform/base/string_list.h"
#include "platform/components/class_builder.h"
#include "platform/components/text/printer.h"
#include "platform/components/writer.h"
#include "platform/os/cp1251.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;
using enum TSchemeDataSourceKind;
using enum TValueCompareType;
using enum TStatusCompareType;

namespace {

// An element with an enable condition and range limits, which it publishes as sub-objects.
class TRangeElement : public TControl, public IElementValue {
    VELMORA_CLASS(TRangeElement, TControl)

    TGetEnabledExecItem enable;
    TGetMinExecItem minimum;
    TGetMaxExecItem maximum;
    std::optional<TTypedValue> limit;

    TRangeElement() {
        enable.SetOwner(this);
        minimum.SetOwner(this);
        maximum.SetOwner(this);
    }
    std::optional<TTypedValue> GetElementValue(TElementValueKind) override { return std::nullopt; }
    bool SetElementValue(TElementValueKind kind, const TTypedValue& value) override {
        if (kind != TElementValueKind::Maximum) return false;
        limit = value;
        return true;
    }
};

VELMORA_DESCRIBE(TRangeElement) {
    c.Object("EnableConditions", &TRangeElement::enable);
    c.Object("MaxConditions", &TRangeElement::maximum);
    c.Object("MinConditions", &TRangeElement::minimum);
}

class Conditions : public testing::Test {
protected:
    Conditions() {
        RegisterClasses<TRangeElement>();
        host.AddPoint({.id = 12, .type = TBasicType::Lreal, .value = 7.5, .status = 0x3});
        host.AddPoint({.id = 13, .type = TBasicType::Dint, .value = 0x25});
        host.AddPoint({.id = 14, .type = TBasicType::Time, .value = 1500});
        element.SetName("Valve");
        host.Scheme().SetUnitName("Main");
        condition.SetOwner(&element);
    }

    bool Prepared() { return condition.Prepare(); }

    MimicHost host;
    TRangeElement& element = *New<TRangeElement>(&host.Scheme());
    TGetDownExecItem condition;
};

struct Case {
    std::string_view name;
    std::function<void(TVelCustomGetStateExecItem&)> setUp;
    bool expected;
};

}  // namespace

TEST_F(Conditions, EveryComparisonDecidesByTable) {
    const auto point = [](std::int32_t id) { return [id](TVelCustomGetStateExecItem& c) { c.SetSrcPointId(id); }; };
    const auto compare = [](TValueCompareType type, std::string_view first, std::string_view second = "0") {
        return [=](TVelCustomGetStateExecItem& c) {
            c.SetSrcPointId(12);
            c.SetValueCompareType(type);
            c.SetValue1Text(first);
            c.SetValue2Text(second);
        };
    };
    const auto status = [](TStatusCompareType type, std::uint32_t bits) {
        return [=](TVelCustomGetStateExecItem& c) {
            c.SetSrcPointId(12);
            c.SetStatusCompareType(type);
            c.SetStatuses(bits);
        };
    };
    const Case cases[] = {
        {"any", point(12), true},
        {"equal", compare(vctEqual, "7.5"), true},
        {"not equal", compare(vctNotEqual, "7.5"), false},
        {"less", compare(vctLessThan, "8"), true},
        {"less or equal", compare(vctLessOrEqual, "7.5"), true},
        {"greater", compare(vctGreaterThan, "7.5"), false},
        {"greater or equal", compare(vctGreaterOrEqual, "7.5"), true},
        {"interval", compare(vctInterval, "7", "8"), true},
        {"reversed interval", compare(vctInterval, "8", "7"), false},
        {"one-value interval", compare(vctInterval, "7.5", "7.5"), true},
        {"any selected", status(sctAnySelected, 0x2), true},
        {"any selected, none set", status(sctAnySelected, 0x4), false},
        {"any not set", status(sctAnyNonSelected, 0x6), true},
        {"any not set of none", status(sctAnyNonSelected, 0), false},
        {"all selected", status(sctAllSelected, 0x3), true},
        {"all of none", status(sctAllSelected, 0), true},
        {"all but selected", status(sctAllNonSelected, 0x803FBFFC), true},
        {"all but selected, not all", status(sctAllNonSelected, 0), false},
        {"masked",
         [](TVelCustomGetStateExecItem& c) {
             c.SetSrcPointId(13);
             c.SetUseIntMask(true);
             c.SetIntMask(0xF);
             c.SetValueTypeNo(TBasicType::Lreal);  // stays DINT while masking
             c.SetValueCompareType(vctEqual);
             c.SetValue1Text("5");
         },
         true},
        {"TIME against DINT, equal",
         [](TVelCustomGetStateExecItem& c) {
             c.SetSrcPointId(14);
             c.SetValueTypeNo(TBasicType::Dint);
             c.SetValueCompareType(vctEqual);
         },
         false},
        {"TIME against DINT, any",
         [](TVelCustomGetStateExecItem& c) {
             c.SetSrcPointId(14);
             c.SetValueTypeNo(TBasicType::Dint);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        condition.Reset();
        c.setUp(condition);
        ASSERT_TRUE(Prepared());
        EXPECT_EQ(condition.IsDown(), c.expected);
    }
}

TEST_F(Conditions, AMissingSourceIsJournalledAtPreparation) {
    struct Fault {
        std::function<void(TVelCustomGetStateExecItem&)> setUp;
        std::string_view journalled;
    };
    const Fault faults[] = {
        {[](auto& c) { c.SetSrcPointId(99); }, "Точка источника данных не существует (99)"_cp},
        {[](auto& c) { c.SetSrcPointId(-12); }, "Не указана точка источника данных"_cp},
        {[](auto& c) {
             c.SetSrcKind(skVar);
             c.SetSrcVarName("Z");
         },
         "Переменная источника данных не существует (Z)"_cp},
        {[](auto& c) {
             c.SetSrcPointId(14);
             c.SetValueTypeNo(TBasicType::DateAndTime);
         },
         "Несовместимые типы данных источника и условия (TIME и DATE_AND_TIME)"_cp},
    };
    for (const Fault& fault : faults) {
        condition.Reset();
        fault.setUp(condition);
        EXPECT_FALSE(Prepared()) << fault.journalled;
        EXPECT_TRUE(host.Journalled("Условие \"Main.Valve.Условие нажатого состояния\" ОТКЛЮЧЕНО. "_cp));
        EXPECT_TRUE(host.Journalled(fault.journalled)) << fault.journalled;
        EXPECT_FALSE(condition.IsDown());
    }
    condition.Reset();
    condition.SetSrcPointId(12);
    condition.SetValueTypeNo(TBasicType::DateAndTime);
    EXPECT_TRUE(Prepared());  // LREAL on DATE_AND_TIME is accepted
}

TEST_F(Conditions, AnEnableConditionInErrorFollowsItsOwnerSetting) {
    TGetEnabledExecItem& enable = element.enable;
    enable.SetSrcKind(skEmpty);
    EXPECT_FALSE(enable.Prepare());
    EXPECT_TRUE(host.Journalled("Источник данных отключен"_cp));
    element.SetEnabled(false);
    enable.Refresh();
    EXPECT_TRUE(element.Enabled());
    enable.SetSrcKind(skPoint);
    enable.SetSrcPointId(99);
    enable.SetDisableOwnerOnConfigError(true);
    enable.Prepare();
    enable.Refresh();
    EXPECT_FALSE(element.Enabled());
}

TEST_F(Conditions, AConstantVariableIsDecidedByItsValue) {
    TSchemeVar& var = host.Scheme().GetLocalVars().GetVar(host.Scheme().GetLocalVars().AddVar("K"));
    var.SetVarDataType(TSchemeVarDataType::vdtConst);
    var.SetValueStr("3");
    host.Prepare();
    condition.SetSrcKind(skVar);
    condition.SetSrcVarName("k");
    condition.SetStatusCompareType(sctAnySelected);
    condition.SetStatuses(0x1);
    ASSERT_TRUE(Prepared());
    EXPECT_TRUE(condition.IsDown());
    host.Scheme().NotifyVarRenamed("K", "Gain");
    element.enable.SetSrcVarName("K");
    element.enable.VarRenamed("k", "Gain");
    EXPECT_EQ(element.enable.SrcVarName(), "Gain");
}

TEST_F(Conditions, RangeLimitsReachTheirElement) {
    TGetMaxExecItem& maximum = element.maximum;
    EXPECT_EQ(maximum.SrcPointField(), 10);
    ASSERT_TRUE(maximum.Prepare());
    maximum.Refresh();
    ASSERT_TRUE(element.limit);
    EXPECT_EQ(element.limit->value.AsFloat64(), 100.0);
    maximum.SetSrcKind(skPoint);
    maximum.SetSrcPointId(12);
    maximum.SetSrcPointField(44);
    ASSERT_TRUE(maximum.Prepare());
    maximum.Refresh();
    EXPECT_EQ(element.limit->value.AsFloat64(), 7.5);
}

TEST_F(Conditions, StoredTextKeepsOnlyWhatDiffers) {
    const auto stored = [&] { return PrintObjectText(WriteComponent(element)); };
    // A new element stores none of its conditions: each starts at its declared defaults, the limits' fields too.
    EXPECT_EQ(stored().find("Conditions."), std::string::npos) << stored();
    EXPECT_EQ(element.minimum.SrcPointField(), 9);
    EXPECT_EQ(element.maximum.SrcPointField(), 10);
    element.maximum.SetValueTypeNo(TBasicType::Dint);
    EXPECT_NE(stored().find("MaxConditions.ValueTypeNo = 2"), std::string::npos);
    EXPECT_EQ(stored().find("MaxConditions.Value ="), std::string::npos);
    element.maximum.SetValueTypeNo(TBasicType::Lreal);
    element.maximum.SetValue1Text("100.5");
    EXPECT_NE(stored().find("MaxConditions.Value = '100.5'"), std::string::npos);
    EXPECT_EQ(stored().find("MaxConditions.ValueTypeNo"), std::string::npos);

    const Owned<TScheme> read = TextToScheme(
        "object Scheme: TScheme\r\n  SourceVersion = 0\r\n  object Valve: TRangeElement\r\n"
        "    EnableConditions.CompareType = ctStatus\r\n  end\r\nend\r\n");
    const auto* const valve = dynamic_cast<TRangeElement*>(read->FindComponent("Valve"));
    ASSERT_NE(valve, nullptr);
    EXPECT_EQ(valve->enable.ValueCompareType(), vctAny);
    EXPECT_EQ(valve->enable.StatusCompareType(), sctAnySelected);
}

// A limit set back to its default in a scheme is kept against a template that changed it.
TEST_F(Conditions, AValueSetBackToItsDefaultOutweighsTheTemplate) {
    const Owned<TScheme> base = NewOwned<TScheme>();
    auto& valve = *New<TRangeElement>(base.Get());
    valve.SetName("Valve");
    valve.maximum.SetValue1Text("50");
    valve.maximum.SetValueTypeNo(TBasicType::Dint);
    const Owned<TScheme> scheme = TextToScheme(SchemeToText(*base));
    auto* const own = dynamic_cast<TRangeElement*>(scheme->FindComponent("Valve"));
    ASSERT_NE(own, nullptr);
    own->maximum.SetValueTypeNo(TBasicType::Lreal);
    own->maximum.SetValue1Text("100");
    const std::string difference = SchemeToText(*scheme, base.Get());

    const Owned<TScheme> reopened = TextToScheme(SchemeToText(*base));
    TextToScheme(*reopened, difference, 0);
    auto* const read = dynamic_cast<TRangeElement*>(reopened->FindComponent("Valve"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->maximum.ValueTypeNo(), TBasicType::Lreal) << difference;
    EXPECT_EQ(read->maximum.Value1().AsFloat64(), 100.0) << difference;
}

TEST_F(Conditions, TypeChangesConvertOrReset) {
    condition.SetValue1Text("12.7");
    condition.SetValueTypeNo(TBasicType::Dint);
    EXPECT_EQ(condition.Value1().AsInt32(), 13);
    auto& global = *New<TGlobalGetDownActionItem>(&host.Scheme().GetGlobalActions());
    global.SetValue1(TBasicValue::FromFloat64(12.7));
    global.SetValueType(TBasicType::Dint);
    EXPECT_EQ(global.Value1().AsInt32(), 0);
    EXPECT_EQ(global.ActionDescript(), "Условие нажатого состояния"_cp);
}

TEST_F(Conditions, RemapsAreTakenOnceAndKeepBrokenIds) {
    condition.SetSrcPointId(12);
    condition.RemapPointIds(TStringList{"12=40"});
    EXPECT_EQ(condition.SrcPointId(), 40);
    condition.RemapPointIds(TStringList{"7=8"});
    EXPECT_EQ(condition.SrcPointId(), -40);
    condition.RemapPointIds(TStringList{"7=8"});
    EXPECT_EQ(condition.SrcPointId(), -40);
}

TEST_F(Conditions, LinksFollowAGlobalCondition) {
    auto& global = *New<TGlobalGetDownActionItem>(&host.Scheme().GetGlobalActions());
    global.SetSrcPointId(12);
    global.SetValueCompareType(vctEqual);
    condition.Link().Bind(&global);
    condition.Link().ApplyGlobal(false);
    EXPECT_EQ(condition.SrcPointId(), 12);
    EXPECT_EQ(condition.ValueCompareType(), vctEqual);
    condition.SetSrcPointId(13);
    global.SetSrcPointId(14);
    global.SetValueCompareType(vctLessThan);
    EXPECT_EQ(condition.SrcPointId(), 13);
    EXPECT_EQ(condition.ValueCompareType(), vctLessThan);
}

TEST_F(Conditions, DescriptionsNameTheTests) {
    condition.SetSrcPointId(12);
    condition.SetValueCompareType(vctInterval);
    condition.SetValue1Text("1");
    condition.SetValue2Text("2");
    condition.SetStatusCompareType(sctAnySelected);
    condition.SetStatuses(0x8);
    EXPECT_EQ(GetActionItemText(&condition, true),
              "Условие нажатого состояния: Точка P12 (номер 1); Значение: 1 - 2; Статус: Любой из HH"_cp);
}
