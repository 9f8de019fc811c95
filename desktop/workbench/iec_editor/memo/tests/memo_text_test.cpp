#include <gtest/gtest.h>

#include "desktop/workbench/iec_editor/memo/memo_text.h"

namespace velmora {
namespace {

TMemoText TextOf(std::string_view text) {
    TMemoText model;
    model.Assign(TMemoText::SplitLines(text));
    return model;
}

TEST(MemoText, OffsetsCountALineBreakAfterEveryLine) {
    const TMemoText text = TextOf("ab\r\n\r\ncde");
    EXPECT_EQ(text.LineStart(1), 4);
    EXPECT_EQ(text.LineStart(2), 6);
    EXPECT_EQ(text.TotalLength(), 11);
    EXPECT_EQ(text.OffsetToColLine(7), (TColLine{1, 2}));
    EXPECT_EQ(text.OffsetToColLine(50), (TColLine{3, 2}));
    EXPECT_EQ(text.ColLineToOffset(9, 0), 2);
}

}  // namespace
}  // namespace velmora
