// The watch panel's texts and edits, and the virtual-machine panel's texts, over a real debugger.
#include <gmock/gmock.h>

#include "desktop/iec/compiler/fbd/fbd_language.h"
#include "desktop/workbench/iec_editor/debug/machine_report.h"
#include "desktop/workbench/iec_editor/debug/watch_grids.h"
#include "desktop/workbench/iec_editor/debug/watch_values.h"
#include "platform/base/exception.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/os/cp1251.h"
#include "tests/support/iec/diagram_builder.h"
#include "tests/support/iec/program_builder.h"

namespace velmora::test {
namespace {

using testing::HasSubstr;

TEST(PointValues, ReadAndShowByTheirDataType) {
    struct Case {
        TBasicType type;
        std::string_view text;
        double value;
        std::string_view shown;
    };
    const Case cases[] = {
        {TBasicType::Bool, "TRUE", 1, "TRUE"},
        {TBasicType::Bool, "false", 0, "FALSE"},
        {TBasicType::Bool, " 5", 5, "5"},
        {TBasicType::Bool, "x10", 16, "16"},
        {TBasicType::Bool, "", 0, "FALSE"},
        {TBasicType::Real, "2.5", 2.5, "2.5"},
        {TBasicType::Lreal, "-1E3", -1000, "-1000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParsePointValue(c.type, c.text), c.value) << c.text;
        EXPECT_EQ(PointValueText(c.type, c.value), c.shown) << c.text;
    }
    EXPECT_EQ(ParsePointValue(TBasicType::Time, PointValueText(TBasicType::Time, 90'500)), 90'500);
    try {
        ParsePointValue(TBasicType::Bool, "yes");
        ADD_FAILURE();
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "\"yes\" - недопустимое BOOLEAN значение точки"_cp);
    }
    EXPECT_THROW(ParsePointValue(TBasicType::Time, "soon"), Exception);
    EXPECT_THROW(ParsePointValue(TBasicType::DateAndTime, "soon"), Exception);
}

// A program that reads and writes five points of a project whose points table holds five rows.
class Watching : public testing::Test {
protected:
    static constexpr int kMaxRows = 5;

    Watching() {
        program_.Main().Var("a", "LREAL").Reads(1).Var("b", "LREAL").Writes(2).Var("c", "LREAL").Reads(3);
        program_.Main().Var("d", "LREAL").Writes(4).Var("e", "LREAL").Reads(5).Writes(5);
        program_.AddSubrange("Level", 0, 10);
        program_.AddEnum("Mode", {"OFF", "AUTO"});
        program_.Main().Var("lvl", "Level").Var("state", "Mode").Var("x", "INT");
        program_.Main().Body(
            "b := a + 1.0;\nd := c;\ne := e + 1.0;\nx := x + 1;\nIF (state = AUTO) AND (lvl > 2) THEN\nx := "
            "0;\nEND_IF;");
        debugger_.PreparePointTables(kMaxRows);
        DebugPointTables& points = debugger_.PointTables();
        for (int no = 1; no <= kMaxRows; ++no) {
            points.configs[no].pointNo = no;
            points.configs[no].pointId = no;
            points.configs[no].daType = TBasicType::Lreal;
            points.configs[no].pointName = "P" + std::to_string(no);
        }
        EXPECT_EQ(debugger_.CreateRetention(), 0);
        debugger_.LoadProgram(program_.Compile(), "Main", 1);
    }

    int GlobalIndex(std::string_view name) {
        TDebugSegment segment;
        debugger_.GetGlobalSegment(segment);
        return static_cast<int>(std::ranges::find(*segment.names, name, &TDebugVarName::name) - segment.names->begin());
    }

    ProgramBuilder program_;
    TDebugger debugger_;
};

TEST_F(Watching, AValueTypedIntoThePointGridIsReadInTheNextCycle) {
    TDebugWatchGrids grids;
    grids.Attach(&debugger_);
    TGridView& points = grids.Points();
    ASSERT_EQ(points.Rows().Count(), kMaxRows + 1);
    const int value = 34;  // the column of the run-time value
    ASSERT_EQ(points.Columns()[value].Tag(), POINT_FIELD_VALUE);
    std::string text = "41.5";
    points.OnSetEditText(points, {value, 1}, text);
    debugger_.Run();
    EXPECT_EQ(debugger_.PointTables().values[2].value, 42.5);
    std::string shown;
    points.OnGetCellText(points, {value, 2}, shown);
    EXPECT_EQ(shown, "42.5");
    points.OnGetCellText(points, {0, 0}, shown = {});
    EXPECT_EQ(shown, "0");
    points.OnGetCellText(points, {value, 0}, shown = {});
    EXPECT_EQ(shown, "");
    EXPECT_EQ(PointCellText(debugger_.PointTables(), 1, POINT_FIELD_TIME_STAMP), "?");
    EXPECT_EQ(PointCellText(debugger_.PointTables(), 1, POINT_FIELD_STATUS), "0x00000000");
}

TEST_F(Watching, EachPointRowShowsThePictureOfItsDataAndInputOutputType) {
    DebugPointTables& points = debugger_.PointTables();
    struct Case {
        int ioType;
        TBasicType daType;
        int image;
    };
    const Case cases[] = {{1, TBasicType::Bool, 2},  {4, TBasicType::Bool, 5},         {2, TBasicType::Dint, 7},
                          {3, TBasicType::Int, 8},   {1, TBasicType::Lreal, 10},       {2, TBasicType::Real, 11},
                          {4, TBasicType::Time, 17}, {1, TBasicType::DateAndTime, 14}, {1, TBasicType::String, 1}};
    TDebugWatchGrids grids;
    grids.Attach(&debugger_);
    for (const Case& c : cases) {
        points.configs[1].ioType = static_cast<decltype(points.configs[1].ioType)>(c.ioType);
        points.configs[1].daType = c.daType;
        int image = 0;
        grids.Points().OnGetCellImage(grids.Points(), {0, 1}, image);
        EXPECT_EQ(image, c.image) << c.ioType << " " << static_cast<int>(c.daType);
    }
    for (const int outside : {0, kMaxRows + 1}) EXPECT_EQ(PointImageIndex(points, outside), 1);
    int none = 0;
    grids.Attach(nullptr);
    grids.Points().OnGetCellImage(grids.Points(), {0, 1}, none);
    EXPECT_EQ(none, -1);
}

TEST_F(Watching, RetentionKeepsEveryPointUpToTheHighestAndRefusesOtherStatusBits) {
    SetRetentionCell(debugger_, kMaxRows, POINT_FIELD_VALUE, "7.25");
    SetRetentionCell(debugger_, kMaxRows, POINT_FIELD_STATUS, "$40000");
    EXPECT_EQ(RetentionCellText(debugger_, kMaxRows, POINT_FIELD_VALUE), "7.25");
    EXPECT_EQ(RetentionCellText(debugger_, kMaxRows, POINT_FIELD_STATUS), "0x00040000");
    EXPECT_EQ(RetentionCellText(debugger_, kMaxRows, POINT_FIELD_NAME), "P5");
    try {
        SetRetentionCell(debugger_, 1, POINT_FIELD_STATUS, "1");
        ADD_FAILURE();
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(),
                  "0x00000001 - недопустимое значение статуса точки для записи в NVRAM. Допустимы биты статуса "
                  "0x00010000 (МАСК), 0x00040000 (ИМИТ), 0x00080000 (ИСП), 0x00200000 (АРХ) или их комбинация"_cp);
    }
    SetRetentionCell(debugger_, kMaxRows, POINT_FIELD_VALUE, "");
    EXPECT_EQ(RetentionCellText(debugger_, kMaxRows, POINT_FIELD_VALUE), "");
    EXPECT_EQ(RetentionCellText(debugger_, kMaxRows, POINT_FIELD_STATUS), "0x00040000");
}

TEST_F(Watching, TypedVariablesAreCheckedAgainstTheirTypes) {
    debugger_.Run();
    TDebugSegment segment;
    ASSERT_TRUE(debugger_.GetGlobalSegment(segment));
    const auto write = [&](std::string_view name, std::string_view text) {
        const int index = GlobalIndex(name);
        const TDebugVarName& variable = (*segment.names)[static_cast<std::size_t>(index)];
        const TDebugTypeRecord* const type = FindRttiType(debugger_.Types(), variable.typeNo);
        ASSERT_NE(type, nullptr) << name;
        WriteVarValue(text, const_cast<VmCell&>(segment.cells[static_cast<std::size_t>(index)]), variable, *type);
    };
    write("lvl", "7");
    EXPECT_EQ(VarValueText(segment, debugger_, GlobalIndex("lvl"), false, false), "7");
    try {
        write("lvl", "11");
        ADD_FAILURE();
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "11 выходит за границы диапазона допустимых значений 0..10"_cp);
    }
    EXPECT_EQ(VarValueText(segment, debugger_, GlobalIndex("lvl"), false, false), "7");
    write("state", "AUTO");
    EXPECT_EQ(VarValueText(segment, debugger_, GlobalIndex("state"), false, false), "AUTO");
    EXPECT_THROW(write("state", "ON"), Exception);
    write("x", "16#FF");
    EXPECT_EQ(VarValueText(segment, debugger_, GlobalIndex("x"), false, false), "255");
    EXPECT_FALSE(IsVarEditable(segment, 0));
    EXPECT_TRUE(IsVarEditable(segment, GlobalIndex("x")));
    EXPECT_EQ(VarAddressText(0, 4), "0:00004");
}

TEST_F(Watching, MachineStateShowsRegistersOnlyWhilePositioned) {
    std::string report = MachineStateReport(debugger_, "Main", "now");
    EXPECT_THAT(report, HasSubstr("** Call Stack:\r\n     <Empty>\r\n"));
    EXPECT_EQ(MachineStateValue(debugger_, 0), "");
    EXPECT_EQ(MachineStateValue(debugger_, 11), "Нет остановки (код 0)"_cp);
    debugger_.StepInCommand();
    EXPECT_EQ(MachineStateValue(debugger_, 0), "00000");
    EXPECT_EQ(MachineStateValue(debugger_, 3), "ZF = 0, CF = 0");
    report = MachineStateReport(debugger_, "Main", "now");
    EXPECT_THAT(report, HasSubstr("     Executing Program: Main\r\n"));
    EXPECT_THAT(report, HasSubstr("** Call Stack:\r\n     MAIN\r\n"));
    EXPECT_THAT(report, HasSubstr("     Последняя ошибка: Нет ошибки (код 0)\r\n"_cp));
    debugger_.Run();
    EXPECT_EQ(MachineStateValue(debugger_, 11), "Код исполнен полностью (код 1)"_cp);
    EXPECT_EQ(MachineStateValue(debugger_, 0), "");
}

TEST_F(Watching, CommandListingIsSearchedBothWays) {
    const std::vector<std::string> lines = CommandLines(debugger_);
    ASSERT_EQ(static_cast<int>(lines.size()), debugger_.Host()->GetCodeCount());
    EXPECT_EQ(lines[0].substr(0, 7), "00000: ");
    const int ret = FindCommandLine(lines, "RET", false, true, -1);
    EXPECT_EQ(ret, static_cast<int>(lines.size()) - 1);
    EXPECT_EQ(FindCommandLine(lines, "RET", true, true, -1), -1);
    EXPECT_EQ(FindCommandLine(lines, "00000", false, false, ret), 0);
    EXPECT_EQ(FindCommandLine(lines, "00000", false, false, 0), -1);
}

// The grid paints a page of the points table at the project's largest size; no row is stored in it.
TEST(WatchGrids, PaintAPageOfManyPointsWithoutADebuggerAndWithOne) {
    TDebugger debugger;
    ASSERT_TRUE(debugger.PreparePointTables(100'000));
    TDebugWatchGrids grids;
    TBitmap page{800, 600};
    grids.Points().SetSize({800, 600});
    {
        TBitmapCanvas canvas{page};
        grids.Points().PaintTo(canvas);
    }
    std::string hint;
    grids.Points().OnGetGridHint(grids.Points(), hint);
    EXPECT_EQ(hint, "Нет активной программы или программа не в режиме отладки"_cp);
    grids.Attach(&debugger);
    EXPECT_EQ(grids.Points().Rows().Count(), 100'001);
    grids.Points().SetRow(99'990);
    TBitmapCanvas canvas{page};
    grids.Points().PaintTo(canvas);
}

}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

TEST(WatchArrays, TheEllipsisOfAnArrayOpensItsElementsWithTheElementTypesName) {
    ProgramBuilder program;
    program.AddArray("Row", "INT", {{1, 3}});
    program.Main().Var("cells", "Row", "4,5,6").Var("x", "INT").Body("x := cells[2];");
    TDebugger debugger;
    debugger.PreparePointTables(0);
    debugger.LoadProgram(program.Compile(), "Main", 1);
    debugger.Run();
    TDebugWatchGrids grids;
    grids.Attach(&debugger);
    std::vector<std::pair<int, std::string>> opened;
    grids.SetEditArrayValues([&](TDebugger&, int arrayNo, const std::string& typeName) {
        opened.emplace_back(arrayNo, typeName);
        return true;
    });
    ASSERT_EQ(grids.Arrays().Rows().Count(), 1);
    grids.Arrays().OnEditButtonPress(grids.Arrays(), {2, 0});
    TDebugSegment segment;
    debugger.GetGlobalSegment(segment);
    const auto cells = std::ranges::find(*segment.names, "cells", &TDebugVarName::name) - segment.names->begin();
    grids.GlobalVars().OnEditButtonPress(grids.GlobalVars(), {3, static_cast<int>(cells)});
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], std::pair(0, std::string{"INT"}));
    EXPECT_EQ(opened[1], opened[0]);
    std::string text;
    grids.Arrays().OnGetCellText(grids.Arrays(), {2, 0}, text);
    EXPECT_EQ(text, "(4, 5, 6)");
}

}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

// A diagram of two additions: a line step goes from one executing element to the next.
TEST(DiagramSteps, ALineStepGoesElementByElement) {
    RegisterFbdLanguage();
    ProgramBuilder program;
    program.Main().Var("a", "INT").Var("b", "INT").Var("x", "INT").Var("y", "INT");
    DiagramBuilder diagram{program.Program()};
    TIecFunctionElement& first = diagram.Function("ADD_INT", {1, 0});
    diagram.Wire(diagram.Var("a", {0, 0}), 1, first, 1);
    diagram.Wire(diagram.Var("b", {0, 1}), 1, first, 2);
    diagram.Wire(first, 1, diagram.Var("x", {2, 0}), 1);
    TIecFunctionElement& second = diagram.Function("ADD_INT", {1, 3});
    diagram.Wire(diagram.Var("x", {0, 3}), 1, second, 1);
    diagram.Wire(diagram.Var("b", {0, 4}), 1, second, 2);
    diagram.Wire(second, 1, diagram.Var("y", {2, 3}), 1);
    program.Main().Diagram(diagram.Text());
    TDebugger debugger;
    debugger.PreparePointTables(0);
    debugger.LoadProgram(program.Compile(), "Main", 1);
    const TExecInfo& info = debugger.Units().front().execInfo;
    ASSERT_GE(info.entries.size(), 2u);

    debugger.StepInLine();  // to the first command, nothing run
    std::vector<int> entries;
    for (int step = 0; step < 8 && debugger.Positioned(); ++step) {
        std::int32_t unit = 0;
        int entry = -1;
        if (debugger.GetCurrentPosition(unit, entry)) entries.push_back(entry);
        debugger.StepInLine();
    }
    // Each entry once, in execution order: no step stops twice in one element or jumps over one.
    ASSERT_GE(entries.size(), 2u);
    for (std::size_t i = 1; i < entries.size(); ++i) EXPECT_EQ(entries[i], entries[i - 1] + 1) << i;
}

}  // namespace
}  // namespace velmora::test
