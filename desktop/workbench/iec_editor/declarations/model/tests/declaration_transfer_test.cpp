#include "desktop/workbench/iec_editor/declarations/model/declaration_transfer.h"

#include <gmock/gmock.h>

#include "desktop/iec/model/tests/sample_program.h"
#include "platform/base/strings.h"

namespace velmora::test {
namespace {

using testing::ElementsAre;

// Two programs: the one copied from (of project "A") and the one pasted into (of project "B").
class DeclarationTransfer : public SampleProgram {
protected:
    DeclarationTransfer() { target->SetProgramName("Receiver"); }

    TDeclarationTarget Globals() const {
        return {.scope = target.Get(), .variables = &target->Template()->Locals(), .varClass = vcGlobal};
    }
    TPasteOutcome PasteVariables(std::span<TCustomVar* const> variables, std::string_view into = "B",
                                 int capacity = INT_MAX) {
        TPasteOutcome outcome;
        TDeclarationTarget where = Globals();
        where.capacity = capacity;
        PasteDeclarations(VariablesTransferText(variables, {.projectGuid = "A"}), *target, into, where, outcome);
        return outcome;
    }
    TDataType* TargetType(const TCustomDeclaration* item) const { return FindTypeByNo(item->TypeNo(), target.Get()); }

    const Owned<TProgram> target = NewOwned<TProgram>();
};

TEST_F(DeclarationTransfer, TypesAddedUnderNewNumbersKeepTheirOwnVariables) {
    TDataType& colors = NewType("Colors", tcEnum);
    colors.AsEnum()->AddEnum("RED");
    TDataType& level = NewType("Level", tcSubrange);
    level.AsSubrange()->SetBounds(0, 9);
    TCustomVar& paint = Global("Paint", colors.TypeNo());
    TCustomVar& height = Global("Height", level.TypeNo());
    TDataType& taken = *TDataType::CreateType(&target->Types(), {}, {}, "Colors", tcBasic, kFirstProgramTypeNo);

    TCustomVar* const copied[] = {&paint, &height};
    const TPasteOutcome outcome = PasteVariables(copied);
    ASSERT_EQ(outcome.items.size(), 2u);
    ASSERT_EQ(outcome.types.size(), 2u);
    EXPECT_EQ(outcome.types[0]->TypeNo(), 10001);
    EXPECT_EQ(outcome.types[0]->TypeName(), "Colors_2");
    EXPECT_EQ(outcome.types[1]->TypeNo(), 10002);
    EXPECT_EQ(TargetType(outcome.items[0]), outcome.types[0]);
    EXPECT_EQ(TargetType(outcome.items[1]), outcome.types[1]);
    EXPECT_EQ(TargetType(outcome.items[0])->AsEnum()->GetEnumValueName(0), "RED");
    EXPECT_EQ(taken.TypeNo(), kFirstProgramTypeNo);
}

TEST_F(DeclarationTransfer, APasteInTheSameProjectReusesTheTypesItFindsByMark) {
    TDataType& colors = NewType("Colors", tcEnum);
    TCustomVar& paint = Global("Paint", colors.TypeNo());
    TCustomVar* const copied[] = {&paint};

    TPasteOutcome outcome;
    TDeclarationTarget here{.scope = program.Get(), .variables = &program->Template()->Locals(), .varClass = vcGlobal};
    PasteDeclarations(VariablesTransferText(copied, {.projectGuid = "{A}"}), *program, "{a}", here, outcome);
    EXPECT_TRUE(outcome.types.empty());
    ASSERT_EQ(outcome.items.size(), 1u);
    EXPECT_EQ(static_cast<TCustomVar*>(outcome.items[0])->VarName(), "Paint_2");
    EXPECT_EQ(outcome.items[0]->TypeNo(), colors.TypeNo());
    EXPECT_NE(outcome.items[0]->ObjectMark(), paint.ObjectMark());
}

TEST_F(DeclarationTransfer, ABlockInstanceBringsItsBlockAndThePasteStopsAtTheCapacity) {
    TBlock& valve = NewBlock("Valve");
    TCustomVar& first = Global("First", valve.Template()->UnitId());
    TCustomVar& second = Global("Second", kIntType);
    TBlock& other = CreateUserBlock(*target, "Valve", kFirstUserUnitId);

    TCustomVar* const copied[] = {&first, &second};
    const TPasteOutcome outcome = PasteVariables(copied, "B", 1);
    ASSERT_EQ(outcome.blocks.size(), 1u);
    EXPECT_EQ(outcome.blocks[0]->Template()->UnitId(), kFirstUserUnitId + 1);
    EXPECT_EQ(outcome.blocks[0]->GetProgramName(), "Valve_2");
    ASSERT_EQ(outcome.items.size(), 1u);
    EXPECT_EQ(outcome.items[0]->TypeNo(), kFirstUserUnitId + 1);
    EXPECT_EQ(other.Template()->UnitId(), kFirstUserUnitId);
}

TEST_F(DeclarationTransfer, ConstantsRefuseOtherObjectsAndAnUnknownTypeStopsThePaste) {
    TCustomConst& limit = Constant("Limit", kIntType);
    TCustomConst* const copied[] = {&limit};
    TPasteOutcome outcome;
    TDeclarationTarget constants{
        .scope = target.Get(), .constants = &target->Template()->Consts(), .constClass = ccGlobal};
    PasteDeclarations(ConstantsTransferText(copied, {}), *target, "", constants, outcome);
    ASSERT_EQ(outcome.items.size(), 1u);
    EXPECT_EQ(static_cast<TCustomConst*>(outcome.items[0])->ConstName(), "Limit");

    TCustomVar& paint = Global("Paint", kIntType);
    TCustomVar* const variables[] = {&paint};
    EXPECT_EQ(
        ErrorOf([&] { PasteDeclarations(VariablesTransferText(variables, {}), *target, "", constants, outcome); }),
        ToUtf8("Неизвестный класс объекта для вставки: TGlobalVar"_cp));
}

TEST_F(DeclarationTransfer, ATypeCopyIsInsertedAnewAndReusesWhatItNeedsInTheSameProject) {
    TDataType& speed = Derive("Speed", kRealType);
    TDataType& speeds = NewArray("Speeds", speed.TypeNo(), {1, {{{0, 3}}}});
    TDataType* const chosen[] = {&speeds};
    const std::string text = TypesTransferText(chosen, {.projectGuid = "A"});
    EXPECT_FALSE(speeds.Import_RequareInsert);

    const TPasteOutcome same = ImportTypes(text, *program, "A");
    ASSERT_EQ(same.types.size(), 1u);
    EXPECT_EQ(same.types[0]->TypeName(), "Speeds_2");
    EXPECT_EQ(same.types[0]->AsArray()->GetElementTypeNo(), speed.TypeNo());

    const TPasteOutcome other = ImportTypes(text, *target, "B");
    ASSERT_EQ(other.types.size(), 2u);
    EXPECT_EQ(other.types[0]->TypeName(), "Speed");
    EXPECT_EQ(other.types[1]->AsArray()->GetElementTypeNo(), other.types[0]->TypeNo());
    EXPECT_THAT(ImportTypes("not a transfer", *target, "B").types, ElementsAre());
}

TEST_F(DeclarationTransfer, AnArrayThatCannotBeHeldIsLeftOutAndTheOthersArePasted) {
    TDataType& huge = NewArray("Huge", kIntType, {1, {{{0, 3}}}});
    TDataType& level = NewType("Level", tcSubrange);
    TDataType* const chosen[] = {&huge, &level};
    const std::string text =
        ReplaceStr(TypesTransferText(chosen, {.projectGuid = "A"}), "XCount = 3", "XCount = 2000000000");

    const TPasteOutcome outcome = ImportTypes(text, *target, "B");
    ASSERT_EQ(outcome.types.size(), 1u);
    EXPECT_EQ(outcome.types[0]->TypeName(), "Level");
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_THAT(outcome.failures[0], testing::StartsWith("Huge: "));
    EXPECT_EQ(target->Types().FindByName("Huge"), nullptr);
}

}  // namespace
}  // namespace velmora::test
