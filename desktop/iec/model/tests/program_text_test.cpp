#include "desktop/iec/model/units/program_text.h"

#include "desktop/iec/model/tests/sample_program.h"
#include "desktop/iec/model/units/diagram.h"
#include "platform/base/format.h"
#include "platform/base/strings.h"
#include "platform/components/text/parser.h"

namespace velmora::test {
namespace {

using testing::HasSubstr;
using testing::Not;

Owned<TProgram> Load(std::string_view text) {
    auto program = NewOwned<TProgram>();
    ProgramFromText(*program, text);
    return program;
}

Owned<TProgram> LoadDeclarations(std::string_view lists, int formatVersion = kCurrentSourceFormatVersion) {
    return Load(Format("object Program: TProgram SourceFormatVersion = %d object TProgramTemplate %s end end",
                       formatVersion, lists));
}

using ProgramText = SampleProgram;

TEST_F(ProgramText, SurvivesALoadButForItsVersion) {
    program->SetStSourceText("PROGRAM Plant\nEND_PROGRAM;");
    program->SetUnitMark("{MARK}");
    program->CompilerParams.Include(cpPackGraph);
    TDataType& mode = NewType("Mode", tcEnum);
    mode.AsEnum()->SetEnums({"Off", "On"});
    mode.AsEnum()->SetInitValue(1);
    NewType("Percent", tcSubrange).AsSubrange()->SetBounds(-5, 100);
    const TDataType& grid = NewArray("Grid", Derive("Level", kIntType).TypeNo(), {2, {{{-1, 2}, {0, 3}}}});
    Global("State", mode.TypeNo());
    Global("Cells", grid.TypeNo()).InitValue().SetArrayValue(4, MakeIntValue(7));
    Global("Delay", 4531);
    Constant("Limit", kDintType).SetIntCalcBase(cbHex);
    Declare(NewFunction("Scale").Template()->Inputs(), "X", vcIn, kRealType).SetPinParam(TPinParam::Not);
    Declare(NewBlock("Valve").Template()->Locals(), "Since", vcLocal, kDateTimeType).SetPointId(3);

    const std::string text = UnitToText(*program);
    const auto loaded = Load(text);

    EXPECT_EQ(loaded->SourceVersion--, program->SourceVersion + 1);
    EXPECT_EQ(UnitToText(*loaded), text);
    EXPECT_FALSE(loaded->HasStateFlags());
    EXPECT_EQ(FindUnitVar(*loaded->Template(), "state")->GetValueText(), "On");
    EXPECT_EQ(FindUnitVar(*loaded->Template(), "cells")->GetValueText(), "((0, 0, 0), (0, 7, 0))");
    EXPECT_EQ(loaded->Types().FindByName("Grid")->GetDefinitionText(), "ARRAY [-1..0, 0..2] of Level");
    EXPECT_EQ(loaded->IndexOfBlockMark(program->GetBlock(0).GetUnitMark()), 0);
    EXPECT_EQ(FindBlockUnitOfType(*loaded->Types().FindByName("Valve")), loaded->FindBlockByName("VALVE"));
}

// A whole stored program as the project keeps it.
constexpr std::string_view kStoredPump =
    "object Program: TProgram\r\n"
    "  LangType = 3\r\n"
    "  SourceText.Strings = (\r\n"
    "    'PROGRAM Pump1'\r\n"
    "    'X := X + 1;'\r\n"
    "    'END_PROGRAM;')\r\n"
    "  SourceFormatVersion = 40001\r\n"
    "  SourceVersion = 1\r\n"
    "  SourceBuild = 0\r\n"
    "  ProgramName = 'Pump1'\r\n"
    "  object TProgramTemplate\r\n"
    "    UnitKind = ukUser\r\n"
    "    UnitName = 'Pump1'\r\n"
    "    object TLocalVarList\r\n"
    "      object TGlobalVar\r\n"
    "        PointId = 12\r\n"
    "        PointField = 44\r\n"
    "        PointAccess = 3\r\n"
    "        TypeNo = 2\r\n"
    "        VarName = 'X'\r\n"
    "        object TCustomInitValue\r\n"
    "          SimpleValue = (\r\n"
    "            3\r\n"
    "            0\r\n"
    "            5\r\n"
    "            0)\r\n"
    "        end\r\n"
    "      end\r\n"
    "    end\r\n"
    "  end\r\n"
    "end\r\n";

// Without the marks and the face's font, which a stored program need not hold.
std::string WithoutMarksAndFont(std::string_view text) {
    std::string kept;
    for (const std::string_view line : SplitLines(text)) {
        if (!ContainsText(line, "Mark = '{") && !ContainsText(line, "Font.")) kept.append(line).append("\r\n");
    }
    return kept;
}

TEST(StoredProgram, IsStoredAsItWasReadButForItsVersionMarksAndFont) {
    const auto loaded = NewOwned<TProgram>();
    ProgramFromText(*loaded, kStoredPump);
    const TCustomVar& x = *FindUnitVar(*loaded->Template(), "X");
    EXPECT_EQ(x.GetValueText(), "5");
    EXPECT_TRUE(x.IsPointLinkComplete());
    EXPECT_EQ(loaded->GetStText(), "PROGRAM Pump1\r\nX := X + 1;\r\nEND_PROGRAM;\r\n");

    const std::string stored = UnitToText(*loaded);
    std::string expected{kStoredPump};
    expected.replace(expected.find("SourceVersion = 1"), 17, "SourceVersion = 2");
    EXPECT_EQ(WithoutMarksAndFont(stored), expected);
    EXPECT_THAT(stored, HasSubstr("    Font.Name = 'Tahoma'\r\n"));
    EXPECT_THAT(stored, HasSubstr("    UnitMark = '{"));
    EXPECT_THAT(stored, HasSubstr("        ObjectMark = '{"));
}

TEST_F(ProgramText, IsReadWithoutMarksAndDropsWhatItDoesNotKnow) {
    const auto loaded = LoadDeclarations(R"(object TLocalVarList object TGlobalVar
        PointId = 12 Future = 1 PointField = 44 PointAccess = 3 TypeNo = 2 VarName = 'X'
        object TCustomInitValue SimpleValue = (4 0 5 0 9) end end object TDataType end end)");
    const std::string text = UnitToText(*loaded);
    EXPECT_THAT(text, HasSubstr("        PointAccess = 3\r\n        TypeNo = 2\r\n        VarName = 'X'\r\n"
                                "        object TCustomInitValue\r\n          SimpleValue = (\r\n            3\r\n"
                                "            0\r\n            5\r\n            0)\r\n"));
    EXPECT_THAT(text, Not(HasSubstr("Future")));
    EXPECT_THAT(text, Not(HasSubstr("TDataType")));
    EXPECT_FALSE(loaded->GetUnitMark().empty());
    EXPECT_THROW(Load("object Program: TProgram LangType = "), EParserError);
}

TEST_F(ProgramText, OfTheOldFormatIsUpgraded) {
    const auto loaded = LoadDeclarations(R"(object TTypeList
          object TEnumDataType TypeName = 'Mode' TypeNo = 10000 Enums.Strings = ('A' 'B') InitValue = 1 end
          object TArrayDataType TypeName = 'Row' TypeNo = 10001 XCount = 4 XLo = 1 end end
        object TLocalVarList object TGlobalVar TypeNo = 4 VarName = 'N' end object TGlobalVar VarName = 'R' end end)",
                                         0);
    EXPECT_EQ(loaded->SourceFormatVersion, kCurrentSourceFormatVersion);
    EXPECT_EQ(loaded->SourceVersion, 1);
    EXPECT_EQ(loaded->GetStateFlags(), 1 << kStateTypesConverted | 1 << kStateSourceUpgraded);
    EXPECT_EQ(FindUnitVar(*loaded->Template(), "N")->GetTypeName(), "DINT");
    EXPECT_EQ(FindUnitVar(*loaded->Template(), "R")->GetTypeName(), "LREAL");
    EXPECT_EQ(loaded->Types().GetItem(0).Container()->GetInitValueText(), "B");
    EXPECT_EQ(loaded->Types().GetItem(1).GetDefinitionText(), "ARRAY [1..4] of LREAL");
    EXPECT_EQ(ErrorOf([] { LoadDeclarations("object TTypeList object TStringDataType end end", 0); }),
              "Unsupported Data Type Class: STRING");
}

TEST_F(ProgramText, OfAnOldDiagramNeedsTheUpgrader) {
    constexpr std::string_view kOld = "object Program: TProgram LangType = 5 end";
    EXPECT_THROW(Load(kOld), Exception);
    DiagramUpgrader() = [](TCustomUnitContainer&) { return std::to_string(TypeNoAsRead(4)); };
    EXPECT_EQ(Load(kOld)->SourceText()[0], "2");
    EXPECT_FALSE(IsConvertingSource());
    DiagramUpgrader() = nullptr;
}

TEST_F(ProgramText, CannotMakeSizesDisagreeOrATypeItsOwnAncestor) {
    const auto loaded = LoadDeclarations(R"(object TTypeList
          object TDataType TypeClass = tcArray TypeNo = 10000 object TArrayDataTypeContainer ElementTypeNo = 2 XCount = 3 end end
          object TDataType TypeClass = tcArray TypeNo = 10001
            object TArrayDataTypeContainer DimCount = 2 XCount = 65536 YCount = 65536 end end
          object TDataType ParentTypeNo = 10003 TypeNo = 10002 end
          object TDataType ParentTypeNo = 10002 TypeNo = 10003 end end
        object TLocalVarList object TGlobalVar TypeClass = tcArray TypeNo = 10000 VarName = 'A'
          object TCustomInitValue ArrayLen = 1 ArrayValues = ((3 0 8 0) (3 0 9 0)) end end end)");
    loaded->BuildDebugArrays();
    EXPECT_EQ(FindUnitVar(*loaded->Template(), "A")->GetValueText(), "(8, 0, 0)");
    EXPECT_EQ(loaded->Template()->ArrayPool().GetItem(0).TotalSize(), 86);
    EXPECT_THROW(loaded->Types().GetItem(1).GetDataSize(), Exception);
    EXPECT_EQ(GetTypeAncestors(loaded->Types().GetItem(2)).size(), 2U);
}

TEST_F(ProgramText, OfANewProgramHasItsFrame) {
    EXPECT_EQ(Load(NewProgramText(IecLangType::St, "Pump1"))->GetStText(), "PROGRAM Pump1\r\n\r\nEND_PROGRAM;\r\n");
    EXPECT_EQ(Load(NewProgramText(IecLangType::Fbd, "Pump1"))->SourceText()[0], "object FbdProgram: TFbdContainer");
    EXPECT_THROW(NewProgramText(IecLangType::Il, "Pump1"), Exception);
}

TEST(UnitHeader, IsRenamedOutsideComments) {
    const std::pair<std::string, std::string> cases[] = {
        {"(* FUNCTION a *)\r\n// function b\r\nfunction  Old_1 {c}\r\n",
         "(* FUNCTION a *)\r\n// function b\r\nfunction  New {c}\r\n"},
        {"FUNCTION\r\nEND_FUNCTION;\r\n", "FUNCTION New\r\nEND_FUNCTION;\r\n"},
        {"FUNCTION_BLOCK Old\r\n", "FUNCTION_BLOCK Old\r\n"},
    };
    for (const auto& [before, after] : cases) {
        TStringList lines;
        lines.SetText(before);
        ReplaceUnitNameInSource(lines, "FUNCTION", "New");
        EXPECT_EQ(lines.Text(), after);
    }
}

}  // namespace
}  // namespace velmora::test
