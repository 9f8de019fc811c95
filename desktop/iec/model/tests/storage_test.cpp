#include "desktop/iec/model/storage/data_segment.h"
#include "desktop/iec/model/storage/debug_array_pool.h"
#include "desktop/iec/model/storage/debug_types.h"
#include "desktop/iec/model/tests/sample_program.h"
#include "desktop/iec/model/values/value_text.h"

namespace velmora::test {
namespace {

using testing::ElementsAre;

std::vector<std::string> Names(const TDataSegment& segment) {
    std::vector<std::string> names;
    for (const TDataSegmentVar& variable : segment) names.push_back(variable.name);
    return names;
}

TEST(DataSegment, GrowsAndShrinksKeepingItsLeadingRecords) {
    EXPECT_ANY_THROW(TDataSegment{-1});
    TDataSegment segment;
    GrowDataSegment(segment, 0);
    GrowDataSegment(segment, -2);
    EXPECT_EQ(segment.Count(), 0);

    ResetAutoVarCounter();
    AddAutoVar(segment, vcIn);
    AddTypedVar(segment, "Level", kRealType);
    AddAutoVar(segment, vcIn);
    EXPECT_EQ(AddBoolVar(segment, "Run", true), 3);
    EXPECT_THAT(Names(segment), ElementsAre("%A_1", "Level", "%A_2", "Run"));
    EXPECT_EQ(segment.IndexOf("LEVEL"), 1);
    EXPECT_EQ(segment.IndexOf("Flow"), -1);
    EXPECT_EQ(GetDataSegmentVarType(1, segment, false), kRealType);
    EXPECT_EQ(GetDataSegmentVarType(9, segment, false), kNoType);
    const TVarRange inputs = FindInputVars(segment);
    EXPECT_EQ(inputs.first, 0);
    EXPECT_EQ(inputs.count, 2);
    EXPECT_EQ(FindOutputVars(segment).count, 0);

    segment.Resize(2);
    EXPECT_THAT(Names(segment), ElementsAre("%A_1", "Level"));
    EXPECT_EQ(segment.IndexOf("Run"), -1);
    segment.Resize(5);
    EXPECT_THAT(Names(segment), ElementsAre("%A_1", "Level", "", "", ""));
    EXPECT_EQ(segment[4].typeNo, kNoType);
}

TEST(DebugTypes, NameAnEnumerationsValuesByTheirIndex) {
    const TDebugTypeRecord types[] = {
        {.name = "Range", .typeNo = 10000, .kind = tcSubrange, .low = 1, .high = 9},
        {.name = "Mode", .typeNo = 10001, .kind = tcEnum, .valueNames = {"Off", "Auto", "Hand"}},
    };
    const TDebugTypeRecord* const mode = FindRttiType(types, 10001);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(IndexOfRttiType(types, 10002), -1);
    EXPECT_EQ(RttiEnumIndexOf(*mode, "hand"), 2);
    EXPECT_EQ(RttiEnumIndexOf(types[0], "Off"), -1);
    EXPECT_EQ(RttiEnumValueName(mode, MakeDintValue(1)), "Auto");
    EXPECT_EQ(RttiEnumValueName(mode, MakeDintValue(3)), std::nullopt);
    EXPECT_EQ(RttiEnumValueName(&types[0], MakeDintValue(1)), std::nullopt);
    EXPECT_EQ(RttiEnumValueName(nullptr, MakeDintValue(0)), std::nullopt);
}

class DebugArrays : public SampleProgram {};

TEST_F(DebugArrays, HoldEachArraysShapeAndAsManyCellsAsItHas) {
    const TDataType& grid = NewArray("Grid", kDintType, {2, {{{1, 3}, {0, 2}}}});
    TCustomInitValue stored;
    stored.SetArrayLen(8);  // more than the type has, as stored text may say
    stored.SetArrayValue(5, MakeDintValue(7));

    TDebugArrayPool pool;
    EXPECT_EQ(pool.AddArray(*FindTypeByNo(kDintType, program.Get()), nullptr), -1);
    EXPECT_EQ(pool.AddArray(grid, &stored), 1);
    EXPECT_EQ(pool.AddArray(grid, nullptr), 2);
    EXPECT_EQ(pool.AddArray(grid, nullptr), 3);

    const TDebugArrayRecord& record = pool.GetItem(0);
    EXPECT_EQ(record.TotalSize(), 122);
    EXPECT_EQ(record.ElementCount(), 6);
    EXPECT_EQ(record.bounds[0].low, 1);
    EXPECT_EQ(record.bounds[0].high, 3);
    EXPECT_EQ(record.bounds[1].high, 1);
    EXPECT_EQ(record.bounds[2].low, 0);
    EXPECT_EQ(record.bounds[2].high, 0);
    EXPECT_EQ(TypedValueToStr(kDintType, record.cells[5]), "7");

    pool.Delete(1);
    EXPECT_EQ(pool.NewId(), 2);
    pool.Delete(0);
    EXPECT_EQ(pool.NewId(), 1);
    EXPECT_EQ(pool.IndexOfId(3), 0);
    EXPECT_ANY_THROW(pool.Delete(1));
    pool.Renumber(10);
    EXPECT_EQ(pool.Clone()->GetItem(0).index, 10);
}

}  // namespace
}  // namespace velmora::test
