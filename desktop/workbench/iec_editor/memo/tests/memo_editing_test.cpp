#include <gtest/gtest.h>

#include "desktop/workbench/iec_editor/memo/tests/memo_fixture.h"

namespace velmora {
namespace {

using MemoEditing = MemoFixture;

TEST_F(MemoEditing, TypingBeyondTheLineEndPadsAndIsOneStep) {
    Load("abc\r\nnext");
    Place(8, 0);
    memo->InsertChar('x');
    EXPECT_EQ(memo->Lines()[0], "abc     x");
    ASSERT_EQ(steps.size(), 1U);
    EXPECT_EQ(steps[0].kind, 1);
    EXPECT_EQ(steps[0].offset, 3);
    EXPECT_EQ(steps[0].text, "     x");
    memo->Undo();
    EXPECT_EQ(memo->GetText(), "abc\r\nnext\r\n");
}

TEST_F(MemoEditing, DeleteAtTheEndOfTheLastLineChangesNothing) {
    Load("abc");
    Place(3, 0);
    memo->DeleteChar();
    EXPECT_EQ(memo->GetText(), "abc\r\n");
    EXPECT_TRUE(steps.empty());
}

TEST_F(MemoEditing, DeleteInVirtualSpacePadsThenJoinsInTwoSteps) {
    Load("abc\r\ndef");
    Place(5, 0);
    memo->DeleteChar();
    EXPECT_EQ(memo->GetText(), "abc  def\r\n");
    ASSERT_EQ(steps.size(), 2U);
    EXPECT_EQ(steps[0].kind, 1);
    EXPECT_EQ(steps[0].text, "  ");
    EXPECT_EQ(steps[1].kind, 2);
    EXPECT_EQ(steps[1].offset, 5);
    EXPECT_EQ(steps[1].text, "\r\n");
    memo->Undo();
    memo->Undo();
    EXPECT_EQ(memo->GetText(), "abc\r\ndef\r\n");
}

TEST_F(MemoEditing, BackspaceUnindentsToTheLineAbove) {
    Load("x\r\n");
    Place(0, 0);
    memo->Backspace();
    EXPECT_EQ(memo->GetText(), "x\r\n");
    EXPECT_TRUE(steps.empty());

    Load("    y\r\n        x");
    Place(8, 1);
    memo->Backspace();
    EXPECT_EQ(memo->Lines()[1], "    x");
    EXPECT_EQ(memo->CaretCol(), 4);

    Load("        x");
    Place(8, 0);
    memo->Backspace();
    EXPECT_EQ(memo->Lines()[0], "       x");
}

TEST_F(MemoEditing, EnterIndentsLikeTheLineAboveExceptOnTheLastLine) {
    Load("    abc\r\nend");
    Place(5, 0);
    memo->NewLine();
    EXPECT_EQ(memo->Lines()[0], "    a");
    EXPECT_EQ(memo->Lines()[1], "    bc");
    EXPECT_EQ(memo->Caret(), (TColLine{4, 1}));
    ASSERT_EQ(steps.size(), 1U);
    EXPECT_EQ(steps[0].text, "\r\n    ");

    Load("    abc");
    Place(7, 0);
    memo->NewLine();
    EXPECT_EQ(memo->GetText(), "    abc\r\n\r\n");
    EXPECT_EQ(memo->Caret(), (TColLine{0, 1}));
}

TEST_F(MemoEditing, ShiftTabDeletesTheSpacesBeforeTheCaret) {
    Load("abcdef  x");
    Place(8, 0);
    memo->Unindent();
    EXPECT_EQ(memo->Lines()[0], "abcdefx");
    EXPECT_EQ(memo->CaretCol(), 6);
}

TEST_F(MemoEditing, TabTypesOneStepPerSpace) {
    Load("ab");
    Place(2, 0);
    memo->InsertTab();
    EXPECT_EQ(memo->Lines()[0], "ab  ");
    EXPECT_EQ(steps.size(), 2U);
}

TEST_F(MemoEditing, CaseAndCommentTogglesAreOneReplaceStepEach) {
    Load("abcd");
    memo->SetSelection({0, 0}, {3, 0});
    memo->ChangeCase(false);
    EXPECT_EQ(memo->Lines()[0], "ABCd");
    EXPECT_TRUE(memo->HasSelection());

    Load("//a\r\n  b\r\n//c\r\nd");
    memo->SetSelection({0, 0}, {0, 3});
    memo->ToggleLineComments();
    EXPECT_EQ(memo->GetText(), "////a\r\n//  b\r\n////c\r\nd\r\n");
    ASSERT_EQ(steps.size(), 1U);
    EXPECT_EQ(steps[0].kind, 6);
    memo->SetSelection({0, 0}, {0, 3});
    memo->ToggleLineComments();
    EXPECT_EQ(memo->GetText(), "//a\r\n  b\r\n//c\r\nd\r\n");
    memo->Undo();
    memo->Undo();
    EXPECT_EQ(memo->GetText(), "//a\r\n  b\r\n//c\r\nd\r\n");
}

TEST_F(MemoEditing, PasteStoresCrLfAndSpaces) {
    Load("x");
    Place(1, 0);
    Clipboard().SetText("\ta\nb\tc");
    memo->PasteFromClipboard();
    EXPECT_EQ(memo->GetText(), "x   a\r\nb   c\r\n");
}

TEST_F(MemoEditing, AnInsertStepOfNoCharactersChangesNothing) {
    Load("abc");
    journal.AddEntry(1, Bytes(8, std::byte{0}));
    memo->Undo();
    EXPECT_EQ(memo->GetText(), "abc\r\n");
}

TEST_F(MemoEditing, AStepOfAnotherKindOrOutsideTheTextChangesNothing) {
    const auto step = [](int offset, int length, std::string_view text) {
        Bytes block;
        for (const int value : {offset, length})
            for (int shift = 0; shift < 32; shift += 8)
                block.push_back(static_cast<std::byte>((value >> shift) & 0xFF));
        for (const char c : text) block.push_back(static_cast<std::byte>(c));
        return block;
    };
    Load("abc");
    journal.AddEntry(3, step(0, 1, "x"));
    memo->Undo();
    journal.AddEntry(1, step(4, 3, "abc"));
    memo->Undo();
    journal.AddEntry(2, step(9, 1, "x"));
    memo->Undo();
    EXPECT_EQ(memo->GetText(), "abc\r\n");
    journal.AddEntry(1, step(1, 1, "b"));
    memo->Undo();
    EXPECT_EQ(memo->GetText(), "ac\r\n");
}

TEST_F(MemoEditing, CtrlBackspaceAtColumnZeroOnlyJoinsAndAtTheEndJoinsNothing) {
    Load("ab\r\ncd ef\r\ngh");
    Place(0, 1);
    memo->DeleteWordLeft();
    EXPECT_EQ(memo->GetText(), "abcd ef\r\ngh\r\n");
    Place(9, 0);
    memo->DeleteWordLeft();
    EXPECT_EQ(memo->GetText(), "abcd \r\ngh\r\n");
}

TEST_F(MemoEditing, RedoOfAReplacePutsTheNewTextBack) {
    Load("a1 a2 a3");
    memo->ReplaceAtOffset(0, "a", {.all = true}, "bb");
    EXPECT_EQ(memo->Lines()[0], "bb1 bb2 bb3");
    memo->Undo();
    EXPECT_EQ(memo->Lines()[0], "a1 a2 a3");
    memo->Redo();
    EXPECT_EQ(memo->Lines()[0], "bb1 bb2 bb3");
}

TEST_F(MemoEditing, ACaseBlindReplaceIsUndoneToTheTextsOwnCase) {
    Load("x ABC y");
    memo->ReplaceAtOffset(2, "abc", {.ignoreCase = true}, "d");
    EXPECT_EQ(memo->Lines()[0], "x d y");
    memo->Undo();
    EXPECT_EQ(memo->Lines()[0], "x ABC y");
}

TEST_F(MemoEditing, ReadOnlyRefusesEveryChange) {
    Load("abc\r\ndef");
    memo->SetReadOnly(true);
    Place(1, 0);
    memo->InsertChar('x');
    memo->DeleteChar();
    memo->Backspace();
    memo->NewLine();
    EXPECT_EQ(memo->GetText(), "abc\r\ndef\r\n");
    EXPECT_EQ(memo->Caret(), (TColLine{0, 1}));
    memo->InsertTab();
    EXPECT_EQ(memo->CaretCol(), 4);
    EXPECT_TRUE(steps.empty());
}

}  // namespace
}  // namespace velmora
