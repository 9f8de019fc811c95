#include "desktop/iec/model/catalogue/catalogue.h"

#include <gmock/gmock.h>

#include <fstream>
#include <set>

#include "desktop/iec/model/catalogue/template_store.h"
#include "desktop/iec/model/language_model.h"
#include "platform/os/cp1251.h"
#include "runtime/plcvm/lib/machine/machine.h"
#include "runtime/plcvm/testing/image_builder.h"
#include "tests/support/sandbox.h"

namespace velmora::test {
namespace {

using testing::ElementsAre;

class Catalogue : public testing::Test {
protected:
    Catalogue() { InitLanguageModel(); }
};

std::vector<std::size_t> SizesOf(const std::vector<TUnitCategory>& categories) {
    std::vector<std::size_t> sizes;
    for (const TUnitCategory& category : categories) sizes.push_back(category.items.size());
    return sizes;
}

bool MachineAccepts(const TLibUnitDecl& unit, std::size_t inputs) {
    ImageBuilder builder;
    builder.Call(
        unit.unitClass == ucBlock ? VmCallClass::Segment : VmCallClass::Stack,
        unit.unitKind == ukStd ? VmCallType::Standard : VmCallType::Host, unit.unitId,
        {.inputs = static_cast<std::uint8_t>(inputs), .outputs = static_cast<std::uint8_t>(unit.outputs.size())});
    std::vector<std::byte> image = builder.Build();
    BoundMachinePtr machine;
    return VmInitMachine(image, machine) == 0 && VmVerifyCode(*machine) == 0;
}

TEST_F(Catalogue, DeclaresEveryCategoryAndHasUniqueMarks) {
    EXPECT_THAT(SizesOf(GetStdLibUnits()), ElementsAre(33, 23, 12, 20, 35, 42, 10, 28, 4, 6, 3, 8, 14));
    EXPECT_THAT(SizesOf(GetHostLibUnits()), ElementsAre(4, 18, 4, 2, 36, 2, 7, 9, 5, 6));
    std::set<std::string_view> marks;
    for (const auto names : {GetStdLibNames(), GetHostLibNames()}) {
        for (const TLibUnitName& name : names) EXPECT_TRUE(marks.insert(name.unitMark).second) << name.unitName;
    }
    EXPECT_EQ(GetConstList().GetCount(), 88);
    EXPECT_EQ(GetConstList().FindByName("stat_clb")->GetValueText(), "16#80000000");
}

TEST_F(Catalogue, AgreesWithTheVirtualMachine) {
    const std::set<std::string> called = {"SEL", "MAX", "MIN", "LIMIT", "MUX", "NEXT", "PREV"};
    for (const auto* const library : {&GetStdLibUnits(), &GetHostLibUnits()}) {
        for (const TUnitCategory& category : *library) {
            for (const auto& [unit, look] : category.items) {
                const std::string& group = unit.group.groupName;
                const bool isCall = unit.unitKind == ukStd ? unit.unitClass == ucBlock || called.contains(group)
                                                           : !IsTimerFnId(unit.unitId);
                const std::size_t bounds = group == "NEXT" || group == "PREV" ? 2 : 0;  // the compiler adds them
                EXPECT_EQ(MachineAccepts(unit, unit.inVarMin + bounds), isCall) << unit.unitName;
                EXPECT_EQ(MachineAccepts(unit, unit.inVarMax + bounds), isCall) << unit.unitName;
            }
        }
    }
}

TEST_F(Catalogue, GivesMembersTheirTypesAndInitialValues) {
    const TDataSegment counter = GetLibUnitSegment(*FindStdLibUnitId("ctd_int")).value();
    EXPECT_EQ(FindInputVars(counter).first, 4);
    EXPECT_EQ(counter[counter.IndexOf("pvmin")].value.Get<std::int16_t>(), -32767);
    EXPECT_EQ(GetLibUnitSegment(*FindHostLibUnitId("pid2"))->Count(), 22);
    EXPECT_FALSE(GetLibUnitSegment(1000));
    EXPECT_FALSE(FindStdLibUnitId("MAX_STRING"));
    EXPECT_EQ(GetHostLibUnitName(6121).name, "BIT_PACK_DINT");

    const TTemplateStore& store = GetTemplateStore();
    EXPECT_EQ(store.FindTemplateByName("CTU_INT")->Inputs().GetItem(0).PinParam(), TPinParam::RisingEdge);
    EXPECT_EQ(store.FindTemplateByName("SUB_DT")->FnDataTypeNo(), kTimeType);
    EXPECT_EQ(store.FindTemplateByName("LOW_ENUM")->FnDataTypeNo(), kAnyEnumType);
    EXPECT_EQ(store.FindTemplateByName("LREAL_TRUNC_INT")->Inputs().GetItem(0).TypeNo(), kLrealType);

    const auto call = NewOwned<TFunctionTemplate>();
    call->Assign(*store.FindTemplateByName("ADD_INT"));
    call->SetInputCount(4, call->Inputs().GetItem(0));
    std::vector<std::string> names;
    for (const TCustomVar* input : call->Inputs().Items()) names.push_back(input->VarName());
    EXPECT_THAT(names, testing::ElementsAre("IN1", "IN2", "IN3", "IN4"));
    const auto selection = NewOwned<TFunctionTemplate>();
    selection->Assign(*store.FindTemplateByName("MUX_INT"));
    selection->SetInputCount(4, selection->Inputs().GetItem(1));
    EXPECT_EQ(selection->Inputs().GetItem(3).VarName(), "IN3");
}

TEST_F(Catalogue, LooksMembersUpByIdAndName) {
    EXPECT_TRUE(IsStdFunctionId(1047));  // registered, not declared
    EXPECT_TRUE(IsStdFunctionId(1098));  // no member, but inside the range
    EXPECT_FALSE(IsStdFunctionId(999));
    EXPECT_FALSE(IsStdFunctionId(1398));
    EXPECT_TRUE(IsStdBlockId(4500) && IsStdBlockId(4532));
    EXPECT_FALSE(IsStdBlockId(4533));

    struct Name {
        TLibUnitNameResult found;
        bool expectedFound;
        std::string_view expected;
    };
    const Name names[] = {
        {GetStdLibUnitName(1000), true, "ABS_INT"},
        {GetStdLibUnitName(6000), true, "SET_PROCESS_MODE"},
        {GetStdLibUnitName(1047), false, "Неизвестная стандартная функция или блок "_cp},
        {GetHostLibUnitName(6121), true, "BIT_PACK_DINT"},
        {GetHostLibUnitName(6122), true, "BIT_UNPACK_INT"},
        {GetHostLibUnitName(5999), false, "** Unknown Unit"},
    };
    for (const Name& name : names) {
        EXPECT_EQ(name.found.found, name.expectedFound) << name.expected;
        EXPECT_EQ(name.found.name, name.expected);
    }
    EXPECT_EQ(LookupStdLibUnitName(999), "** Unknown Unit");
    EXPECT_EQ(GetStdLibUnitMark(999), "");

    EXPECT_EQ(FindStdLibUnitId("abs_int"), 1000);
    EXPECT_FALSE(FindStdLibUnitId("ABS"));
    EXPECT_FALSE(FindHostLibUnitId("ABS_INT"));
    EXPECT_TRUE(IsHostLibBlockId(6181));
    EXPECT_FALSE(IsHostLibFunctionId(6181));

    EXPECT_FALSE(GetStdLibUnitSegment(1000));
    const TDataSegment timer = GetStdLibUnitSegment(4531).value();
    std::vector<std::string> timerNames;
    for (int i = 0; i < timer.Count(); ++i) timerNames.push_back(timer[i].name);
    EXPECT_THAT(timerNames, ElementsAre("%DS_First_Child", "%ARRAY_BaseIdx", "%STRING_BaseIdx", "%STRUCT_BaseIdx", "IN",
                                        "PT", "Q", "ET", "PTMAX", "TM", "M"));
    EXPECT_EQ(GetHostLibUnitSegment(6181)->Count(), 14);
}

TEST(DescriptionFile, SplitsAUnitsTextsAtTheEmptyLine) {
    const ScratchFolder folder;
    const auto path = folder.Path() / "workbench.iec";
    std::ofstream{path} << "[Locales]\nDefault=1033\n[$0409]\n1000=\"Short text\",\"\",one,\"line two\"\n1001=only\n";
    const TIecLocaleFile file{path};
    EXPECT_EQ(file.GetIecUnitTexts(1000).caption, "Short text");
    EXPECT_EQ(file.GetIecUnitTexts(1000).description, "one\r\nline two\r\n");
    EXPECT_EQ(file.GetIecUnitTexts(1001).description, "only\r\n");
}

}  // namespace
}  // namespace velmora::test
