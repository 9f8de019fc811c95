#include "desktop/iec/model/catalogue/template_store.h"
#include "desktop/iec/model/editing/editor_defaults.h"
#include "desktop/iec/model/editing/names.h"
#include "desktop/iec/model/editing/notifications.h"
#include "desktop/iec/model/exchange/transfer.h"
#include "desktop/iec/model/tests/sample_program.h"
#include "desktop/iec/model/units/diagram.h"
#include "platform/base/ini_file.h"
#include "platform/components/component_text.h"

namespace velmora::test {
namespace {

using testing::ElementsAre;
using Editing = SampleProgram;

TEST_F(Editing, UnitsKeepTheirListsPagesAndTypesInStep) {
    const TTemplateStore& store = GetTemplateStore();
    const int libraryPages = store.GetPageCount();
    TBlock& valve = NewBlock("Valve");
    TBlock& pump = NewBlock("Pump");
    valve.SetLangType(IecLangType::St);
    valve.SetStSourceText("FUNCTION_BLOCK Valve");

    valve.SetProgramName("Gate");
    RenameUnitType(*program, kFirstUserUnitId, "Gate");
    EXPECT_EQ(valve.SourceText()[0], "FUNCTION_BLOCK Gate");
    EXPECT_EQ(program->FindUnitByName("gate"), &valve);
    EXPECT_EQ(store.FindTemplate("gate", program.Get()), valve.Template());
    EXPECT_EQ(store.FindTemplateByName("gate"), nullptr);
    EXPECT_EQ(Global("G", kFirstUserUnitId).GetTypeName(), "Gate");

    program->DeleteBlock(valve);
    EXPECT_EQ(store.FindTemplate("gate", program.Get()), nullptr);
    EXPECT_EQ(Types().FindByTypeNo(kFirstUserUnitId), nullptr);
    EXPECT_EQ(program->IndexOfBlockMark(pump.GetUnitMark()), 0);

    program->Free();
    EXPECT_EQ(store.GetPageCount(), libraryPages);
}

TEST_F(Editing, ABlockOfTwoProgramsIsFoundInTheOneLoadedLast) {
    const TTemplateStore& store = GetTemplateStore();
    const TBlock& first = NewBlock("FB1");
    const auto other = NewOwned<TProgram>();
    const TBlock& second = CreateUserBlock(*other, "FB1", kFirstUserUnitId);

    EXPECT_EQ(store.FindTemplate("FB1", program.Get()), first.Template());
    EXPECT_EQ(store.FindTemplateEx("fb1", ucBlock, ukUser), second.Template());
    EXPECT_EQ(store.FindTemplateByMark(first.GetUnitMark(), ucBlock, ukUser), first.Template());
    EXPECT_EQ(store.FindTemplateEx("fb1", ucFunction, ukUser), nullptr);
    EXPECT_EQ(&GetUserBlocksPage(*other), &GetUserBlocksPage(*other));
    EXPECT_NE(&GetUserBlocksPage(*other), &GetUserBlocksPage(*program));
}

TEST_F(Editing, ADeletedTypeLeavesNoReference) {
    TDataType& level = Derive("Level", kIntType);
    const TDataType& child = Derive("Child", level.TypeNo());
    const TDataType& row = NewArray("Row", level.TypeNo(), {});
    const TCustomVar& input = Declare(NewFunction("F").Template()->Inputs(), "X", vcIn, level.TypeNo());
    program->SetChanged(false);
    EXPECT_FALSE(input.IsChanged());

    program->DataTypeChanged({TTypeChangeKind::Deleted, &level});
    Types().DeleteTypeNo(level.TypeNo());

    EXPECT_EQ(input.TypeNo(), kDeletedType);
    EXPECT_EQ(child.ParentTypeNo(), kDeletedType);
    EXPECT_EQ(row.GetDefinitionText(), "ARRAY [0..0] of (unknown)");
    EXPECT_EQ(NextTypeNo(), kFirstProgramTypeNo);
    EXPECT_TRUE(program->IsChanged());
}

TEST_F(Editing, ANewInitialValueReachesThoseThatHadTheOldOne) {
    const TDataType& level = Derive("Level", kIntType);
    const TDataType& own = Derive("Own", level.TypeNo());
    const TDataType& belowOwn = Derive("BelowOwn", own.TypeNo());
    const TDataType& plain = Derive("Plain", level.TypeNo());
    const TDataType& row = NewArray("Row", level.TypeNo(), {1, {{{1, 3}}}});
    own.Container()->SetInitValueText("7");
    row.Container()->Holder().SetArrayValue(1, MakeIntValue(7));
    Global("First", kIntType);
    const TCustomVar& follower = Global("Follower", plain.TypeNo());

    const auto old = level.InitValue().Clone();
    level.Container()->SetInitValueText("5");
    EXPECT_THROW(level.Container()->SetInitValueText("five"), EConvertError);
    Types().PropagateInitValue(level.TypeNo(), *old);
    program->DataTypeChanged({.kind = TTypeChangeKind::InitValueChanged, .type = &level, .oldInitValue = old.Get()});

    EXPECT_EQ(own.Container()->GetInitValueText(), "7");
    EXPECT_EQ(belowOwn.Container()->GetInitValueText(), "0");
    EXPECT_EQ(plain.Container()->GetInitValueText(), "5");
    EXPECT_EQ(row.Container()->GetInitValueText(), "(5, 7, 5)");
    EXPECT_EQ(follower.GetValueText(), "5");
}

TEST_F(Editing, ANewDefinitionReachesDerivedTypesAndVariables) {
    const TDataType& row = NewArray("Row", kDintType, {1, {{{1, 2}}}});
    const TCustomVar& cells = Global("Cells", Derive("Copy", row.TypeNo()).TypeNo());
    const auto old = NewOwned<TDataType>();
    old->Assign(row);

    row.AsArray()->SetDim(1, 0, 3);
    Types().PropagateTypeChange(row.TypeNo());
    program->DataTypeChanged({TTypeChangeKind::DefinitionChanged, &row, old.Get()});

    EXPECT_EQ(cells.InitValue().ArrayLen(), 3);
    EXPECT_EQ(cells.GetValueText(), "(0, 0, 0)");
}

TEST_F(Editing, AValueFollowsItsNewTypeAndABadTypeIsRefused) {
    TCustomVar& speed = Global("Speed", kRealType);
    speed.InitValue().SetValue(MakeRealValue(3.5F));
    speed.SetTypeNo(kDintType);
    EXPECT_EQ(speed.GetValueText(), "4");
    EXPECT_THROW(speed.SetTypeNo(9999), Exception);
    EXPECT_THROW(Constant("C", kDintType).SetTypeNo(NewType("Mode", tcEnum).TypeNo()), Exception);
}

TEST_F(Editing, NewNamesAvoidTakenOnesWithinTheirLength) {
    const TFunction& function = NewFunction("F");
    Global("I", kBoolType);
    EXPECT_EQ(MakeUniqueVarName("", vcIn, function), "I");
    EXPECT_EQ(MakeUniqueVarName("", vcIn, *program), "I_2");
    EXPECT_EQ(MakeUniqueUnitName("ton", program.Get()), "ton_2");
    EXPECT_EQ(MakeUniqueTypeName("12 ab", program.Get()), "T12_ab");
    EXPECT_EQ(GetFunctionNameKind("result", function), IecNameKind::UserFunctionOutput);

    struct : IUnitDiagram {
        TProgram* DiagramProgram() const override { return nullptr; }
        TCustomUnitContainer* DiagramUnit() const override { return nullptr; }
        bool HasLabel(std::string_view name) const override { return !name.ends_with("_3:"); }
    } diagram;
    EXPECT_EQ(MakeUniqueLabelName(std::string(40, 'L'), diagram), std::string(32, 'L') + "_3:");
}

TEST_F(Editing, AnExportCarriesItsTypesInOrderAndIsRenumberedWhenPasted) {
    TDataType& a = Derive("A", kDintType);
    TDataType& b = Derive("B", a.TypeNo());
    TDataType& row = NewArray("Row", b.TypeNo(), {});
    TCustomVar& cells = Global("Cells", row.TypeNo());
    const auto info = NewOwned<TIecExchangeInfo>();
    TComponentList exported{info.Get()};
    CollectVarExport(cells, exported, *info);
    ASSERT_THAT(exported, ElementsAre(info.Get(), GetTypeList().FindByTypeNo(kDintType), &a, &b, &row, &cells));

    std::vector<Owned<TComponent>> pasted;
    TextToComponents(ComponentsToText(exported), 0, info->GetCount(), pasted);
    TComponentList transfer;
    for (const auto& object : pasted) transfer.push_back(object.Get());
    CollectTypeAncestors(transfer, 3);
    ReplaceTypeNo(transfer, 1, a.TypeNo(), 10010);

    EXPECT_EQ(As<TIecExchangeInfo>(*transfer[0]).GetObjectType(5), TIecExchangeObjectType::eoVar);
    EXPECT_EQ(As<TDataType>(*transfer[2]).TypeNo(), a.TypeNo());
    EXPECT_EQ(As<TDataType>(*transfer[3]).ParentTypeNo(), 10010);
    EXPECT_THAT(As<TDataType>(*transfer[3]).ancestorNumbers, ElementsAre(10010, kDintType));
}

TEST(SyntaxColors, AreKeptByItemAndAspectAndReadBackAsStored) {
    TMemIniFile settings;
    SaveSyntaxColors(IecLangType::Fbd, settings);
    SaveSyntaxColors(IecLangType::St, settings);
    const auto stored = [&](std::string_view item, std::string_view aspect) {
        return TColor{settings.ReadInteger("FontsAndColors\\" + std::string{item}, aspect, 0)};
    };
    EXPECT_EQ(stored("FBD\\Standard Unit", "Background"), TColor{0xB4FFFF});
    EXPECT_EQ(stored("FBD\\User Unit", "Background"), TColor{0xFFE5C7});
    EXPECT_EQ(stored("FBD\\Variable", "Library"), TColor{0xFFB4B4});
    EXPECT_EQ(stored("ST\\Breakpoint (Disabled)", "Background"), clGray);
    EXPECT_EQ(stored("ST\\Plain Text", "Foreground"), clWindowText);

    settings.WriteInteger("FontsAndColors\\ST\\Comment", "Foreground", 0x123456);
    settings.WriteInteger("FontsAndColors\\FBD\\Variable", "Global", 0x000080);
    LoadSyntaxColors(IecLangType::Il, settings);
    EXPECT_EQ(StColors().comment, clGreen);
    LoadSyntaxColors(IecLangType::St, settings);
    LoadSyntaxColors(IecLangType::Fbd, settings);
    EXPECT_EQ(StColors().comment, TColor{0x123456});
    EXPECT_EQ(FbdColors().globalVar, clMaroon);  // not lightened again
    EXPECT_EQ(FbdColors().standardUnit, TColor{0xB4FFFF});
    StColors() = {};
    FbdColors() = {};
}

TEST(UnitNotifyCenter, SkipsLinksAddedOrRemovedDuringANotification) {
    TUnitNotifyCenter center;
    int calls = 0;
    TUnitNotifyLink removed{4, [&](auto&&...) { ++calls; }};
    TUnitNotifyLink added{5, removed.handler};
    TUnitNotifyLink first{1, [&](auto&&...) {
                              center.RemoveLinksOf(4);
                              center.AddLink(added);
                          }};
    center.AddLink(first);
    center.AddLink(removed);
    center.Notify(nullptr, nullptr, 1);
    EXPECT_EQ(calls, 0);
    center.Notify(nullptr, nullptr, 1);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace velmora::test
