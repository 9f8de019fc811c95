#include <gtest/gtest.h>

#include <random>

#include "desktop/workbench/iec_editor/memo/memo_text.h"

namespace velmora {
namespace {

TMemoText TextOf(std::string_view text) {
    TMemoText model;
    model.Assign(TMemoText::SplitLines(text));
    return model;
}

std::vector<TCommentEntry> EntriesOf(std::string_view text) {
    return TextOf(text).CommentEntries();
}

TEST(MemoText, OffsetsCountALineBreakAfterEveryLine) {
    const TMemoText text = TextOf("ab\r\n\r\ncde");
    EXPECT_EQ(text.LineStart(1), 4);
    EXPECT_EQ(text.LineStart(2), 6);
    EXPECT_EQ(text.TotalLength(), 11);
    EXPECT_EQ(text.OffsetToColLine(7), (TColLine{1, 2}));
    EXPECT_EQ(text.OffsetToColLine(50), (TColLine{3, 2}));
    EXPECT_EQ(text.OffsetToColLine(-3), (TColLine{0, 0}));
    EXPECT_EQ(text.ColLineToOffset(9, 0), 2);
    EXPECT_EQ(text.OffsetToLine(11), -1);
    EXPECT_EQ(text.Rendered(1, 4), "b\r\n\r");
}

TEST(MemoText, ARangeMayStartAndEndAnywhere) {
    TMemoText text = TextOf("abc\r\ndef\r\nghi");
    const TMemoText::Change change = text.ReplaceRange(2, 6, "X\r\nY");
    EXPECT_EQ(text.Rendered(), "abX\r\nY\r\nghi\r\n");
    EXPECT_EQ(change.first, 0);
    EXPECT_EQ(change.count, 2);
    EXPECT_EQ(change.newCount, 2);
    text.ReplaceRange(3, 2, "");
    EXPECT_EQ(text.Rendered(), "abXY\r\nghi\r\n");
    EXPECT_EQ(text.TotalLength(), 11);
}

struct CommentCase {
    const char* name;
    std::string_view text;
    std::vector<TCommentEntry> entries;
};

class CommentScan : public testing::TestWithParam<CommentCase> {};

TEST_P(CommentScan, FindsTheDelimiters) {
    EXPECT_EQ(EntriesOf(GetParam().text), GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(
    MemoText, CommentScan,
    testing::Values(CommentCase{"UnterminatedBlockStaysOpen", "a\r\nb (*", {{5, 1, 1}}},
                    CommentCase{"OpeningStarCloses", "(*)x", {{0, 1, 1}, {2, 0, 1}}},
                    CommentCase{"QuoteHidesDelimitersOnLaterLines", "x:='(*\r\n//'(*c*)", {{11, 1, 1}, {15, 0, 1}}},
                    CommentCase{"LineCommentAtTheEndClosesOnTheSecondSlash", "a//\r\nb", {{1, 1, 0}, {2, 0, 0}}},
                    CommentCase{"BlockOverLines", "(* a\r\nb *) c", {{0, 1, 1}, {9, 0, 1}}},
                    CommentCase{"UnclosedQuoteEndsTheScan", "'a\r\n(* b", {}}),
    [](const testing::TestParamInfo<CommentCase>& info) { return info.param.name; });

TEST(MemoText, TheCommentPositionKindOfEveryDelimiter) {
    const TMemoText text = TextOf("x (* c *) y // z\r\n(* open");
    const std::pair<int, TCommentPos> expected[] = {
        {0, TCommentPos::None},           {2, TCommentPos::BlockOpenParen},  {3, TCommentPos::BlockOpenStar},
        {5, TCommentPos::Inside},         {7, TCommentPos::BlockCloseStar},  {8, TCommentPos::BlockCloseParen},
        {9, TCommentPos::None},           {12, TCommentPos::LineFirstSlash}, {13, TCommentPos::LineSecondSlash},
        {15, TCommentPos::Inside},        {17, TCommentPos::None},           {18, TCommentPos::BlockOpenParen},
        {19, TCommentPos::BlockOpenStar}, {24, TCommentPos::Inside},
    };
    for (const auto& [offset, kind] : expected) EXPECT_EQ(text.CommentPosKind(offset), kind) << "offset " << offset;
    const std::optional<TCommentSpan> open = text.FindEnclosing(25);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->open, 18);
    EXPECT_EQ(open->close, -1);
}

// The comment state kept per line must always equal a scan of the whole text from scratch.
TEST(MemoText, IncrementalRescanEqualsAFullScan) {
    std::mt19937 random{20261229};
    const std::string_view pieces[] = {"(*", "*)", "//", "'", "x", " ", "\r\n", "(", "*", "/", ")"};
    TMemoText text = TextOf("a\r\nb\r\nc");
    for (int step = 0; step < 3000; ++step) {
        const int total = text.TotalLength();
        const int offset = std::uniform_int_distribution<int>{0, total}(random);
        const int length = std::uniform_int_distribution<int>{0, 3}(random);
        std::string insert;
        for (int n = std::uniform_int_distribution<int>{0, 3}(random); n > 0; --n) {
            insert += pieces[std::uniform_int_distribution<std::size_t>{0, std::size(pieces) - 1}(random)];
        }
        text.ReplaceRange(offset, length, insert);
        if (text.TotalLength() > 400) text.ReplaceRange(0, 200, "");
        ASSERT_EQ(text.CommentEntries(), EntriesOf(text.Rendered())) << "step " << step << ": " << text.Rendered();
    }
}

}  // namespace
}  // namespace velmora
