#include <gmock/gmock.h>

#include "desktop/iec/compiler/image/debug_blocks.h"
#include "desktop/iec/compiler/image/image_writer.h"
#include "tests/support/iec/program_builder.h"
#include "tests/support/node/test_node.h"

namespace velmora::test {
namespace {

using namespace std::string_view_literals;
using testing::ElementsAre;

class SicImage : public testing::Test {
protected:
    SicImage() {
        program_.AddEnum("Colour", {"RED", "GREEN"});
        program_.AddArray("Grid", "INT", {{-1, 0}, {3, 4}});
        program_.Main().Var("c", "Colour", "GREEN").Var("grid1", "Grid", "1,2,3,-4").Var("n", "INT").Writes(77);
        program_.Main().Body("c := RED;\n\nIF n > 0 THEN\nn := grid1[0, 4];\nEND_IF;");
        program_.Program().SourceVersion = 12;
        image_ = program_.Compile();
        header_ = ReaderAt(0).Read<SicHeader>();
    }

    ByteReader ReaderAt(std::size_t offset) const { return ByteReader{ByteView{image_}.subspan(offset)}; }

    ProgramBuilder program_;
    Bytes image_;
    SicHeader header_{};
};

TEST_F(SicImage, HoldsItsBlocksBackToBackWithTaggedCells) {
    EXPECT_EQ(header_.sourceVersion, 12);
    EXPECT_EQ(header_.codeOffset, 6608U);
    EXPECT_EQ(header_.replicateSize, 24 + 12 * (header_.dsVars + 4));
    EXPECT_EQ(header_.replicateOffset + header_.replicateSize, header_.debugUnitsOffset);

    const auto bound = ReaderAt(header_.arraysOffset - sizeof(VmVarDescriptor)).Read<VmVarDescriptor>();
    EXPECT_TRUE(bound.pointId == 77 && bound.IsOutput() && !bound.IsInput() && bound.Class() == tcBasic);
    using Words = std::array<std::int32_t, 11>;
    EXPECT_EQ(ReaderAt(header_.arraysOffset).Read<Words>(), (Words{4, 1, 4, 2, -1, 0, 3, 4, 0, 0, 0}));
    using Cells = std::array<std::int32_t, 21>;
    EXPECT_EQ(ReaderAt(header_.arrayVarsOffset - 3 * sizeof(VmCell)).Read<Cells>(),
              (Cells{36, 1, 0, 32, 0, 0, 4, 0, 0, 4, 1, 0, 4, 2, 0, 4, 3, 0, 4, 0xFFFC, 0}));
}

TEST_F(SicImage, TellsTheDebuggerUnitsLinesAndTypes) {
    ByteReader in = ReaderAt(header_.debugUnitsOffset);
    ASSERT_EQ(in.U32Le(), 1U);
    EXPECT_EQ(in.Read<SicUnitRecord>().name.View(), "Main");
    ASSERT_EQ(in.U32Le(), 1U);
    std::vector<int> lines(in.U32Le());
    for (int& line : lines) line = in.Read<SicExecRecord>().sourcePos;
    EXPECT_THAT(lines, ElementsAre(0, 1, 3, 4, 6));

    const std::string_view types = AsText(ByteView{image_}.subspan(header_.debugRttiOffset));
    EXPECT_NE(types.find("\x10\x27\6\0\0\0Colour\2\0\0\0\2\0\0\0\3RED\0"sv), types.npos);
    EXPECT_TRUE(types.ends_with("\x11\x27\4\0\0\0Grid\5\0\0\0"sv));
}

TEST_F(SicImage, TrimmingTakesOnlyTheDebugBlocks) {
    Bytes expected{image_.begin(), image_.begin() + header_.debugUnitsOffset};
    std::fill(&expected[offsetof(SicHeader, debugUnitsOffset)], &expected[sizeof(SicHeader)], std::byte{0});
    for (int time = 0; time < 2; ++time) {
        TrimSicImage(image_);
        EXPECT_EQ(image_, expected);
    }
}

TEST(CompiledProgram, ControlsAPumpOnANode) {
    constexpr int kPlcVm = 23;
    NodeConfig config;
    config.AddTask(kPlcVm);
    const PointRecord& level = config.AddPoint("Level", TBasicType::Real);
    const PointRecord& pump = config.AddPoint("Pump", TBasicType::Bool);
    const PointRecord& starts = config.AddPoint("Starts", TBasicType::Int);

    ProgramBuilder program;
    UnitBuilder band = program.AddBlock("Band").Input("Reading", "REAL").Reads(level.pointId).Output("On", "BOOL");
    band.Body("IF Reading > 80.0 THEN On := TRUE; ELSIF Reading < 20.0 THEN On := FALSE; END_IF;");
    UnitBuilder main = program.Main().Var("band1", "Band").Var("delay", "TON").Var("counter", "CTU_INT");
    main.Var("wanted", "BOOL").Var("running", "BOOL").Writes(pump.pointId).Var("total", "INT").Writes(starts.pointId);
    main.Body(
        "band1(On => wanted); delay(IN := wanted, PT := T#50ms, Q => running); counter(CU := running, CV => total);");
    config.AddProgram("Drain", program.Build().image);

    TestNode node{config};
    for (const int start : {1, 2}) {
        node.Write(level, 90);
        ASSERT_TRUE(node.WaitForValue(starts, start)) << node.Journal();
        node.Write(level, 50);
        node.WaitCycles(2);
        EXPECT_EQ(node.Value(pump), 1);
        node.Write(level, 10);
        ASSERT_TRUE(node.WaitForValue(pump, 0));
    }
}

}  // namespace
}  // namespace velmora::test
