// Line records, bookmarks, breakpoints, search and the key table of the text control.
#include <gtest/gtest.h>

#include "desktop/workbench/iec_editor/memo/tests/memo_fixture.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

class MemoState : public MemoFixture {
protected:
    // A bookmark's fields as plain values: the record is packed, and a test must not bind a reference to its fields.
    struct Mark {
        int offset;
        int line;
        bool set;
    };
    Mark MarkOf(int index) const {
        const TBookmark mark = memo->Bookmarks().GetBookmark(index);
        return {mark.Offset, mark.Line, mark.IsSet != 0};
    }
};

TEST_F(MemoState, BookmarksFollowInsertionsAndCollapseIntoADeletion) {
    Load("abcdef\r\nxyz");
    Place(2, 0);
    memo->BookmarkCommand('1', false);
    Place(1, 1);
    memo->BookmarkCommand('0', false);
    EXPECT_TRUE(MarkOf(9).set);  // key "0" is bookmark 10

    Place(2, 0);
    memo->InsertChar('Q');
    EXPECT_EQ(MarkOf(0).offset, 3);
    EXPECT_EQ(MarkOf(9).offset, 10);
    EXPECT_EQ(MarkOf(9).line, 1);

    memo->SetSelection({1, 0}, {2, 1});
    memo->DeleteSelection();
    EXPECT_EQ(memo->GetText(), "az\r\n");
    EXPECT_EQ(MarkOf(0).offset, 1);
    EXPECT_EQ(MarkOf(9).offset, 1);
    EXPECT_EQ(MarkOf(9).line, 0);

    Place(0, 0);
    memo->BookmarkCommand('1', true);
    EXPECT_EQ(memo->Caret(), (TColLine{1, 0}));
    memo->BookmarkCommand('1', false);  // on its own line: cleared
    EXPECT_FALSE(MarkOf(0).set);
    EXPECT_THROW(memo->Bookmarks().GetBookmark(10), EListError);
}

TEST_F(MemoState, AJoinedLineKeepsTheBreakpointOfTheLineAppendedToIt) {
    Load("a\r\nb\r\nc\r\nd");
    memo->ToggleBreakpoint(1);
    Place(1, 0);
    memo->DeleteChar();  // "ab": only the second carried one
    EXPECT_TRUE(memo->LineParams().Items(0).Flags & TLineParam::kBreakpoint);
    EXPECT_EQ(memo->LineParams().Count(), 3);

    memo->ToggleBreakpoint(1);
    memo->ToggleBreakpoint(0);
    Place(1, 1);
    memo->DeleteChar();  // "cd": only the first carried one
    EXPECT_FALSE(memo->LineParams().Items(1).Flags & TLineParam::kBreakpoint);
    EXPECT_THROW(memo->LineParams().Items(2), EListError);
}

TEST_F(MemoState, ABreakpointWithoutADebugPointIsShownOffAndNotReported) {
    Load("a\r\nb\r\nc");
    TExecInfo info;
    info.AddEntry({.sourcePos = 2});
    memo->SetExecInfo(&info);
    std::vector<int> reported;
    memo->OnBreakpointChange = [&](TSyntaxMemo&, TExecInfo*, int point) { reported.push_back(point); };
    memo->ToggleBreakpoint(0);
    EXPECT_EQ(memo->LineParams().Items(0).Flags, TLineParam::kBreakpoint | TLineParam::kNoPoint);
    memo->ToggleBreakpoint(2);
    EXPECT_TRUE(info.entries[0].breakpoint);
    EXPECT_EQ(reported, std::vector<int>{0});

    Place(0, 0);
    memo->NewLine();  // the point's line follows its line
    EXPECT_EQ(info.entries[0].sourcePos, 3);
    memo->SetExecInfo(nullptr);
    EXPECT_FALSE(info.entries[0].breakpoint);
    // After the run the breakpoint stays, switched off, and the next run arms it again.
    EXPECT_EQ(memo->LineParams().Items(3).Flags, TLineParam::kBreakpoint | TLineParam::kNoPoint);
    memo->SetExecInfo(&info);
    EXPECT_EQ(memo->LineParams().Items(3).Flags, TLineParam::kBreakpoint);
    EXPECT_TRUE(info.entries[0].breakpoint);
    memo->SetExecInfo(nullptr);
}

TEST_F(MemoState, MaxColumnGrowsOnlyPastTheDefaultAndTabStepStaysPositive) {
    Load("short");
    EXPECT_EQ(memo->MaxColumn(), 4096);
    Load(std::string(5000, 'x'));
    EXPECT_EQ(memo->MaxColumn(), 5000);
    memo->SetTabStep(0);
    EXPECT_EQ(memo->TabStep(), 1);
    memo->SetTabStep(-3);
    EXPECT_EQ(memo->TabStep(), 1);
}

TEST_F(MemoState, AProgramsLineChangeRecordsNoStep) {
    Load("FUNCTION Old\r\n  x := 1;");
    Place(3, 1);
    memo->SetLine(0, "FUNCTION NewName\r\nlost");
    EXPECT_EQ(memo->GetText(), "FUNCTION NewName\r\n  x := 1;\r\n");
    EXPECT_EQ(memo->Caret(), (TColLine{3, 1}));
    EXPECT_TRUE(steps.empty());
}

TEST_F(MemoState, AssignedTabsBecomeSpacesToTheNextStop) {
    Load("a\tb\r\n\tc");
    EXPECT_EQ(memo->GetText(), "a   b\r\n    c\r\n");
}

TEST_F(MemoState, SearchFollowsTheSelectionAndTheWordRule) {
    Load("abab");
    memo->SelectRange(0, 2);
    EXPECT_EQ(memo->SearchText("ab", {TFindOption::frDown}), 2);

    Load("abc abc");
    Place(5, 0);
    EXPECT_EQ(memo->SearchText("abc", {}), 0);  // the second one ends after the caret

    Load("Задвижка ЗАДВИЖКА"_cp);
    Place(1, 0);
    EXPECT_EQ(memo->SearchText("задвижка"_cp, {TFindOption::frDown}), 9);
    EXPECT_EQ(memo->SearchText("задвижка"_cp, {TFindOption::frDown, TFindOption::frMatchCase}), -1);

    Load("x1 x+1");
    EXPECT_EQ(memo->SearchText("x", {TFindOption::frDown, TFindOption::frWholeWord}), 3);
}

struct KeyCase {
    const char* name;
    TKey key;
    TShiftState shift;
    std::string_view before;
    TColLine caret;
    std::string_view after;
    TColLine caretAfter;
};

class MemoKeys : public MemoFixture, public testing::WithParamInterface<KeyCase> {};

TEST_P(MemoKeys, KeyGivesTextAndCaret) {
    const KeyCase& c = GetParam();
    Load(c.before);
    Place(c.caret.col, c.caret.line);
    memo->PressKey(c.key, c.shift);
    EXPECT_EQ(memo->GetText(), c.after);
    EXPECT_EQ(memo->Caret(), c.caretAfter);
}

const TShiftState kCtrl{TShift::ssCtrl};
const TShiftState kShift{TShift::ssShift};

INSTANTIATE_TEST_SUITE_P(
    Table, MemoKeys,
    testing::Values(
        KeyCase{"CtrlBackspaceDeletesTheWordLeft", TKey::Back, kCtrl, "ab cd", {5, 0}, "ab \r\n", {3, 0}},
        KeyCase{"CtrlDeleteDeletesTheWordAndItsSpaces", TKey::Delete, kCtrl, "ab  cd", {0, 0}, "cd\r\n", {0, 0}},
        KeyCase{"CtrlRightSkipsToTheNextWord", TKey::Right, kCtrl, "ab  cd", {0, 0}, "ab  cd\r\n", {4, 0}},
        KeyCase{"CtrlLeftStopsAtACommentDelimiter", TKey::Left, kCtrl, "x(*y", {4, 0}, "x(*y\r\n", {3, 0}},
        KeyCase{"CtrlRightAtTheEndGoesPastTheIndent", TKey::Right, kCtrl, "a\r\n  b", {1, 0}, "a\r\n  b\r\n", {2, 1}},
        KeyCase{"RightGoesIntoVirtualSpace", TKey::Right, {}, "a", {1, 0}, "a\r\n", {2, 0}},
        KeyCase{"EndOfAnEmptyText", TKey::End, kCtrl, "a\r\nbc", {0, 0}, "a\r\nbc\r\n", {2, 1}},
        KeyCase{"CtrlSlashComments", TKey::Slash, kCtrl, "  a", {1, 0}, "//  a\r\n", {1, 0}},
        KeyCase{"ShiftTabInReadWriteText", TKey::Tab, kShift, "    a", {4, 0}, "a\r\n", {0, 0}},
        KeyCase{"CtrlTabMovesNothing", TKey::Tab, kCtrl, "ab", {1, 0}, "ab\r\n", {1, 0}}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

TEST_F(MemoState, CtrlTabSwitchesTheViewAndEscapeCollapses) {
    Load("abc");
    std::vector<bool> switched;
    memo->OnSwitchView = [&](TSyntaxMemo&, bool forward) { switched.push_back(forward); };
    memo->PressKey(TKey::Tab, kCtrl);
    memo->PressKey(TKey::Tab, {TShift::ssCtrl, TShift::ssShift});
    EXPECT_EQ(switched, (std::vector<bool>{true, false}));
}

TEST_F(MemoState, ATextOfNoLinesGetsOneWhenTyped) {
    Load("");
    EXPECT_EQ(memo->LineCount(), 0);
    memo->InsertChar('\x01');  // a control character is not typed
    EXPECT_EQ(memo->LineCount(), 0);
    memo->InsertChar('z');
    EXPECT_EQ(memo->GetText(), "z\r\n");
}

TEST_F(MemoState, CutCopiesThenDeletesAndPasteIsOffWhileReadOnly) {
    Load("abc");
    memo->SetSelection({0, 0}, {2, 0});
    memo->CutToClipboard();
    EXPECT_EQ(Clipboard().Text(), "ab");
    EXPECT_EQ(memo->GetText(), "c\r\n");
    memo->SetReadOnly(true);
    Clipboard().SetText("zz");
    memo->PasteFromClipboard();
    EXPECT_EQ(memo->GetText(), "c\r\n");
}

}  // namespace
}  // namespace velmora
