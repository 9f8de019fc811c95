#include <gtest/gtest.h>

#include <cstring>

#include "desktop/mimic/scheme/scheme.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;

namespace {

class TCountingElement : public TComponent, public ISchemeRefresh, public IAnimated {
    VELMORA_CLASS(TCountingElement, TComponent)

    bool wants = true;
    int prepared = 0;
    int refreshed = 0;
    int frames = 0;

    void Refresh() override { ++refreshed; }
    bool WantsRefresh() override { return wants; }
    void Prepare() override { ++prepared; }
    void AnimateStep() override { ++frames; }
};

VELMORA_DESCRIBE(TCountingElement) {}

class RuntimeBinding : public testing::Test {
protected:
    RuntimeBinding() {
        host.AddPoint({.id = 12, .type = TBasicType::Int});
        scheme.SetUnitName("Main");
    }

    TSchemeVar& Input(std::string_view name, TSchemeVarDataType kind, TBasicType type = TBasicType::Lreal) {
        TSchemeVar& var = scheme.GetInVars().GetVar(scheme.GetInVars().AddVar(name));
        var.SetVarDataType(kind);
        var.SetValueType(type);
        return var;
    }

    static std::string Block(std::initializer_list<TSchemeCallParamRec> rows, std::size_t extra = 0) {
        std::string block;
        for (const TSchemeCallParamRec& row : rows) block.append(reinterpret_cast<const char*>(&row), sizeof row);
        return block + std::string(extra, '\0');
    }

    MimicHost host;
    TScheme& scheme = host.Scheme();
};

}  // namespace

TEST_F(RuntimeBinding, VariablesBindToTheirPoints) {
    TSchemeVar& bound = Input("A", TSchemeVarDataType::vdtLink);
    bound.SetPointId(12);
    Input("B", TSchemeVarDataType::vdtLink);
    Input("C", TSchemeVarDataType::vdtLink).SetPointId(77);
    TSchemeVar& constant = Input("K", TSchemeVarDataType::vdtConst);
    scheme.PrepareRunTime();
    EXPECT_EQ(bound.binding.kind, TSchemeVarDataType::vdtLink);
    EXPECT_EQ(bound.binding.pointNumber, 1);
    EXPECT_EQ(constant.binding.kind, TSchemeVarDataType::vdtConst);
    EXPECT_EQ(
        host.JournalAt(kLogConfigError),
        (std::vector<std::string>{"Предупреждение: переменная Main.B не связана с точкой"_cp,
                                  "Предупреждение: переменная Main.C - неправильный идентификатор точки (77)"_cp}));
}

TEST_F(RuntimeBinding, CallParametersFillTheInputVariables) {
    TSchemeVar& link = Input("Pump", TSchemeVarDataType::vdtLink);
    TSchemeVar& real = Input("Limit", TSchemeVarDataType::vdtConst, TBasicType::Real);
    TSchemeVar& same = Input("Gain", TSchemeVarDataType::vdtConst, TBasicType::Real);
    TSchemeCallParamRec point{.linkId = link.VarId(), .kind = kCallParamPoint, .pointId = 12};
    TSchemeCallParamRec dint{.linkId = real.VarId(), .kind = kCallParamConst, .valueType = 2};
    dint.SetValue(TBasicValue::FromInt32(7));
    scheme.ApplyCallParams(Block({point, dint}, 1));  // 43 bytes: two records
    EXPECT_EQ(link.PointId(), 12);
    EXPECT_EQ(real.Value().AsFloat32(), 7.0F);
    ASSERT_EQ(host.journal.size(), 1u);
    EXPECT_NE(host.journal[0].text.find("(тип данных DINT) преобразовано к типу переменной (тип данных REAL)"_cp),
              std::string::npos);

    host.journal.clear();
    TSchemeCallParamRec silent{.linkId = same.VarId(), .kind = kCallParamConst, .valueType = 5};
    silent.SetValue(TBasicValue::FromFloat32(2.5F));
    TSchemeCallParamRec ignored{.linkId = link.VarId(), .kind = kCallParamPoint, .pointId = 99, .ignored = 1};
    TSchemeCallParamRec misfit{.linkId = real.VarId(), .kind = kCallParamPoint, .pointId = 13};
    scheme.ApplyCallParams(Block({silent, ignored, misfit}));
    EXPECT_EQ(same.Value().AsFloat32(), 2.5F);
    EXPECT_EQ(link.PointId(), 12);
    ASSERT_EQ(host.journal.size(), 1u);
    EXPECT_NE(host.journal[0].text.find("(тип Точка) не соответствует типу переменной (тип Константа)"_cp),
              std::string::npos);
}

TEST_F(RuntimeBinding, OnlyObjectsThatAskAreRefreshed) {
    auto& busy = *New<TCountingElement>(&scheme);
    auto& still = *New<TCountingElement>(&scheme);
    still.wants = false;
    scheme.PrepareRunTime();
    scheme.PrepareRunTime();  // after a configuration load: repeatable
    EXPECT_EQ(busy.prepared, 2);
    ASSERT_EQ(scheme.refreshList.size(), 1u);
    scheme.Refresh();
    scheme.AnimateStep();
    EXPECT_EQ(busy.refreshed, 1);
    EXPECT_EQ(still.refreshed, 0);
    EXPECT_EQ(still.frames, 1);
    busy.Free();
    scheme.Refresh();  // a freed member is skipped
    EXPECT_EQ(still.refreshed, 0);

    SetSchemeMode(TSchemeMode::Design);
    scheme.PrepareRunTime();
    EXPECT_TRUE(scheme.refreshList.empty());
    SetSchemeMode(TSchemeMode::Run);
}
