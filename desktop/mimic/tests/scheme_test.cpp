#include "desktop/mimic/scheme/scheme.h"

#include <gtest/gtest.h>

#include <cstring>

#include "desktop/mimic/actions/event_executor.h"
#include "desktop/mimic/actions/global_actions.h"
#include "desktop/mimic/actions/scheme_actions.h"
#include "platform/base/string_list.h"
#include "platform/os/cp1251.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;

namespace {

class Scheme : public testing::Test {
protected:
    MimicHost host{TSchemeMode::Design};
    TScheme& scheme = host.Scheme();

    TSchemeVar& AddVar(TSchemeVarList& list, std::string_view name, std::int32_t pointId = 0) {
        TSchemeVar& var = list.GetVar(list.AddVar(name));
        var.SetPointId(pointId);
        return var;
    }
};

}  // namespace

TEST_F(Scheme, SetsAreClampedOutsideLoadingOnly) {
    scheme.SetSchemeWidth(-5);
    EXPECT_EQ(scheme.SchemeWidth(), 0);
    scheme.SetMaxVarId(40);
    EXPECT_EQ(scheme.MaxVarId(), 0);
    EXPECT_EQ(scheme.NextVarId(), 1);
    EXPECT_EQ(scheme.NextVarId(), 2);
}

TEST_F(Scheme, VariablesAreFoundInputFirstInAnyCase) {
    TSchemeVar& input = AddVar(scheme.GetInVars(), "Level");
    AddVar(scheme.GetLocalVars(), "Flow");
    EXPECT_EQ(input.Name(), "Level");
    EXPECT_EQ(input.VarId(), 1);
    EXPECT_EQ(scheme.FindVar("LEVEL"), &input);
    EXPECT_EQ(scheme.FindVarById(2)->Name(), "Flow");
    EXPECT_THROW(scheme.GetInVars().GetVar(3), EListError);
    EXPECT_THROW(input.SetVarName("Flow 2"), EComponentError);
    TStringList names;
    scheme.GetVarNames(names, true);
    EXPECT_EQ(names.Lines(), (std::vector<std::string>{"Flow", "Level"}));
}

TEST_F(Scheme, VariableTypeChangesConvertTheConstant) {
    TSchemeVar& var = AddVar(scheme.GetLocalVars(), "K");
    var.SetValueStr("12.7");
    var.SetValueType(TBasicType::Dint);
    EXPECT_EQ(var.Value().AsInt32(), 13);
    var.SetValueType(TBasicType::Time);
    var.SetValueStr("1S");
    var.SetValueType(TBasicType::Dint);
    EXPECT_EQ(var.Value().AsInt32(), 0);
    const int version = scheme.SourceVersion();
    var.SetValue(var.Value());
    EXPECT_EQ(scheme.SourceVersion(), version);
}

TEST_F(Scheme, PendingNamesTakeTheFirstFreeNumbers) {
    AddVar(scheme.GetLocalVars(), "Lamp1");
    AddVar(scheme.GetLocalVars(), "Lamp1_2");
    TSchemeVar& first = scheme.GetLocalVars().NewVar();
    TSchemeVar& second = scheme.GetLocalVars().NewVar();
    scheme.PendingNames().emplace_back("Lamp1", &first);
    scheme.PendingNames().emplace_back("Lamp1", &second);
    scheme.FixupPendingNames();
    EXPECT_EQ(first.Name(), "Lamp1_3");
    EXPECT_EQ(second.Name(), "Lamp1_4");
    EXPECT_TRUE(scheme.PendingNames().empty());
}

// Every reference is remapped once, by the scheme's walk alone, and broken ids stay broken on a second pass.
TEST_F(Scheme, RemappingPointIdsChangesEachReferenceOnce) {
    TSchemeVar& linked = AddVar(scheme.GetInVars(), "A", 12);
    TSchemeVar& other = AddVar(scheme.GetInVars(), "B", 13);
    TSchemeVar& none = AddVar(scheme.GetLocalVars(), "C", 0);
    auto& executor = *New<TVelOnClickEventExecutor>(&scheme);
    auto& send = static_cast<TVelSendValueExecItem&>(executor.GetAction(executor.AddAction(TActionType::atSendValue)));
    send.SetDstPointId(12);
    send.SetSrcKind(TSchemeDataSourceKind::skPoint);
    send.SetSrcPointId(7);
    auto& show =
        static_cast<TVelShowSchemeExecItem&>(executor.GetAction(executor.AddAction(TActionType::atShowSchemePopup)));
    show.ShowParams().Add().SetPointId(12);
    auto& global = *New<TGlobalSendStatusActionItem>(&scheme.GetGlobalActions());
    global.SetSrcPointId(12);

    const TStringList map{"12=40", "40=99"};
    scheme.RemapPointIds(map);
    EXPECT_EQ(linked.PointId(), 40);
    EXPECT_EQ(other.PointId(), -13);
    EXPECT_EQ(none.PointId(), 0);
    EXPECT_EQ(send.DstPointId(), 40);
    EXPECT_EQ(send.SrcPointId(), -7);
    EXPECT_EQ(show.ShowParams()[0].PointId(), 40);
    EXPECT_EQ(global.SrcPointId(), 40);

    scheme.RemapPointIds(TStringList{"7=70"});
    EXPECT_EQ(send.SrcPointId(), -7);
    EXPECT_EQ(other.PointId(), -13);
}

// Only picture maps reach the background picture, by the same rule as point ids.
TEST_F(Scheme, MediaRemapsReachTheBackgroundPictureOnce) {
    scheme.SetBackImageId(8);
    scheme.RemapMediaIds(TMediaKind::Sound, TStringList{"8=9"});
    EXPECT_EQ(scheme.BackImageId(), 8);
    const TStringList map{"8=80"};
    scheme.RemapMediaIds(TMediaKind::Image, map);
    EXPECT_EQ(scheme.BackImageId(), 80);
    scheme.RemapMediaIds(TMediaKind::Image, map);
    EXPECT_EQ(scheme.BackImageId(), -80);
    scheme.RemapMediaIds(TMediaKind::Image, TStringList{"80=81"});
    EXPECT_EQ(scheme.BackImageId(), -80);
}

TEST_F(Scheme, VariableNoticesReachActions) {
    auto& executor = *New<TVelOnClickEventExecutor>(&scheme);
    auto& send = static_cast<TVelSendValueExecItem&>(executor.GetAction(executor.AddAction(TActionType::atSendValue)));
    send.SetSrcKind(TSchemeDataSourceKind::skVar);
    send.SetSrcVarName("LEVEL");
    send.SetDstVarName("Other");
    scheme.NotifyVarRenamed("Level", "Tank");
    EXPECT_EQ(send.SrcVarName(), "Tank");
    EXPECT_EQ(send.DstVarName(), "Other");
    TSchemeVar& other = AddVar(scheme.GetLocalVars(), "Other");
    scheme.NotifyVarDeleted(other);
    EXPECT_EQ(send.DstVarName(), "");
}

TEST_F(Scheme, CallBlockHoldsOneRowPerParameter) {
    SetSchemeMode(TSchemeMode::Run);
    TSchemeVar& constant = AddVar(scheme.GetLocalVars(), "K");
    constant.SetVarDataType(TSchemeVarDataType::vdtConst);
    constant.SetValueType(TBasicType::Real);
    constant.binding.kind = TSchemeVarDataType::vdtConst;
    auto& executor = *New<TVelOnClickEventExecutor>(&scheme);
    auto& show =
        static_cast<TVelShowSchemeExecItem&>(executor.GetAction(executor.AddAction(TActionType::atShowSchemePopup)));
    auto& point = show.ShowParams().Add();
    point.SetPointId(12);
    point.SetLink(3, "In", TSchemeVarDataType::vdtLink);
    auto& number = show.ShowParams().Add();
    number.SetKind(TSchemeDataSourceKind::skConst);
    number.SetValueType(TBasicType::Int);
    number.SetValueStr("5");
    auto& variable = show.ShowParams().Add();
    variable.SetKind(TSchemeDataSourceKind::skVar);
    variable.SetVarId(constant.VarId());

    const std::string block = show.ShowParams().BuildCallBlock();
    ASSERT_EQ(block.size(), 63u);
    TSchemeCallParamRec rows[3];
    std::memcpy(rows, block.data(), block.size());
    EXPECT_EQ(rows[0].kind, kCallParamPoint);
    EXPECT_EQ(rows[0].pointId, 12);
    EXPECT_EQ(rows[0].linkId, 3);
    EXPECT_EQ(rows[1].kind, kCallParamConst);
    EXPECT_EQ(rows[1].valueType, 4);
    EXPECT_EQ(rows[1].Value().AsInt16(), 5);
    EXPECT_EQ(rows[2].kind, kCallParamConst);
    EXPECT_EQ(rows[2].valueType, static_cast<int>(TBasicType::Real));

    SetSchemeMode(TSchemeMode::Design);
    EXPECT_TRUE(show.ShowParams().BuildCallBlock().empty());
}

TEST_F(Scheme, RequestsWithoutAHostAnswerFalseWithEmptyOutputs) {
    scheme.OnRuntimeRequest = nullptr;
    EXPECT_FALSE(scheme.BeginActions());
    EXPECT_FALSE(scheme.GetPointValue(1));
    EXPECT_EQ(scheme.FindPointById(5), 0);
    EXPECT_EQ(scheme.GetSchemeName(3), std::nullopt);
}

TEST_F(Scheme, BindingsReportTheirFaultsInOrder) {
    host.AddPoint({.id = 12, .type = TBasicType::Int});
    TPointBinding point;
    EXPECT_EQ(scheme.BindPointSource(0, 57, point), TBindResult::BadField);
    EXPECT_EQ(scheme.BindPointSource(0, 44, point), TBindResult::NoPoint);
    EXPECT_EQ(scheme.BindPointSource(13, 44, point), TBindResult::PointNotFound);
    EXPECT_EQ(scheme.BindPointSource(12, 44, point), TBindResult::Bound);
    EXPECT_EQ(point.type, TBasicType::Int);
    EXPECT_EQ(scheme.BindPointSource(12, 9, point), TBindResult::Bound);
    EXPECT_EQ(point.type, TBasicType::Lreal);

    TSchemeVar& constant = AddVar(scheme.GetLocalVars(), "K");
    constant.SetValueType(TBasicType::Dint);
    constant.binding.kind = TSchemeVarDataType::vdtConst;
    TVarBinding var;
    EXPECT_EQ(scheme.BindVarSource(" K ", 44, var), TBindResult::Bound);
    EXPECT_EQ(var.type, TBasicType::Dint);
    EXPECT_EQ(scheme.BindVarDestination("K", 44, var), TBindResult::VarIsConst);
    EXPECT_EQ(scheme.BindVarSource("", 44, var), TBindResult::NoVarName);
    EXPECT_EQ(scheme.BindVarSource("Z", 44, var), TBindResult::NoVar);
    EXPECT_FALSE(scheme.GetPointFieldValue(1, 38));
}
