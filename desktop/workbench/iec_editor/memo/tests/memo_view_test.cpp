// The text control on a window: painting, mouse, keys through the platform and the built-in menu.
#include <gtest/gtest.h>

#include "desktop/workbench/iec_editor/memo/tests/memo_fixture.h"
#include "platform/os/cp1251.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

class MemoView : public MemoFixture, public UiTestBed {
protected:
    MemoView() {
        shown = New<TSyntaxMemo>(nullptr);
        shown->SetBounds({0, 0, 420, 240});
        AttachJournal(*shown, journal, &steps);
        window = &Show(*shown);
        shown->SetFocus();
        ProcessEvents();
    }

    // The client point of the middle of a character cell.
    TPoint Cell(int col, int line) const {
        return {shown->GutterWidth() + col * shown->CharWidth() + shown->CharWidth() / 2,
                line * shown->LineHeight() + shown->LineHeight() / 2};
    }
    // Whether some pixel of the cells, in window coordinates, has about that colour: glyphs are smoothed.
    bool CellsHold(const TBitmap& picture, int col, int line, int count, TColor color) const {
        const TPoint origin = shown->ClientOrigin();
        const TRgb want = ColorToRGB(color);
        for (int y = line * shown->LineHeight(); y < (line + 1) * shown->LineHeight(); ++y) {
            for (int x = shown->GutterWidth() + col * shown->CharWidth();
                 x < shown->GutterWidth() + (col + count) * shown->CharWidth(); ++x) {
                const TRgb got = ColorToRGB(picture.ColorAt(origin.x + x, origin.y + y));
                constexpr int kTolerance = 48;
                if (std::abs(got.red - want.red) < kTolerance && std::abs(got.green - want.green) < kTolerance &&
                    std::abs(got.blue - want.blue) < kTolerance) {
                    return true;
                }
            }
        }
        return false;
    }
    TBitmap Picture(std::string_view name) {
        ProcessEvents();
        TBitmap picture = Screenshot(*window);
        SavePicture(picture, name);
        return picture;
    }

    TSyntaxMemo* shown = nullptr;
    QWidget* window = nullptr;
};

TEST_F(MemoView, PaintsCommentsStringsAndTheBreakpointLine) {
    shown->AssignText("(*)x\r\ns := 'abc\r\nq := 1;\r\nz");
    TExecInfo info;
    info.AddEntry({.sourcePos = 2});
    shown->SetExecInfo(&info);
    shown->SetExecPoints(0, -1);
    shown->ToggleBreakpoint(2);
    const TBitmap picture = Picture("memo_colours");
    EXPECT_TRUE(CellsHold(picture, 0, 0, 3, shown->CommentColor));
    EXPECT_FALSE(CellsHold(picture, 3, 0, 1, shown->CommentColor));
    EXPECT_TRUE(CellsHold(picture, 5, 1, 4, shown->StringColor));
    const TPoint origin = shown->ClientOrigin();
    const TPoint inLine = Cell(10, 2);
    EXPECT_EQ(ColorToRGB(picture.ColorAt(origin.x + inLine.x, origin.y + inLine.y)), ColorToRGB(shown->OnBreakColor));
    EXPECT_TRUE(CellsHold(picture, 0, 2, 6, shown->BreakTextColor));
    shown->SetExecInfo(nullptr);  // the control outlives the information
}

// Taking the ")" of a comment's end away, by a key or by undoing its typing, turns the lines below into comment.
TEST_F(MemoView, AnEditThatOpensACommentRepaintsTheLinesBelow) {
    shown->AssignText("(* a *\r\nx := 1;\r\ny := 2;");
    journal.Clear();
    shown->SetCaretCol(6);
    TypeText(")");
    EXPECT_FALSE(CellsHold(Picture("memo_comment_closed"), 0, 2, 6, shown->CommentColor));
    PressKey(TKey::Back);
    EXPECT_TRUE(CellsHold(Picture("memo_comment_opened"), 0, 2, 6, shown->CommentColor));
    TypeText(")");
    EXPECT_FALSE(CellsHold(Picture("memo_comment_closed_again"), 0, 2, 6, shown->CommentColor));
    TypeText("z", {TShift::ssCtrl});  // undoes the ")"
    EXPECT_TRUE(CellsHold(Picture("memo_comment_undone"), 0, 2, 6, shown->CommentColor));
}

TEST_F(MemoView, TheGutterTogglesBreakpointsUnlessItHasNoWidth) {
    shown->AssignText("a\r\nb\r\nc");
    Click(*shown, {4, Cell(0, 1).y});
    EXPECT_TRUE(shown->LineParams().Items(1).Flags & TLineParam::kBreakpoint);
    EXPECT_EQ(shown->Caret(), (TColLine{0, 1}));
    shown->SetGutterWidth(0);
    Click(*shown, {0, Cell(0, 2).y});
    EXPECT_FALSE(shown->LineParams().Items(2).Flags & TLineParam::kBreakpoint);
}

TEST_F(MemoView, ClicksPlaceTheCaretDoubleClicksSelectAWordAndDragsSelect) {
    shown->AssignText("alpha beta\r\ngamma");
    Click(*shown, Cell(20, 0));
    EXPECT_EQ(shown->Caret(), (TColLine{20, 0}));  // virtual space
    DoubleClick(*shown, Cell(7, 0));
    EXPECT_EQ(shown->GetSelText(), "beta");
    EXPECT_EQ(shown->Caret(), (TColLine{10, 0}));
    Drag(*shown, Cell(1, 0), Cell(2, 1));
    EXPECT_EQ(shown->GetSelText(), "lpha beta\r\nga");
}

TEST_F(MemoView, TypedKeysEditAndControlKeysDoNot) {
    shown->AssignText("");
    TypeText("ab");
    PressKey(TKey::Return);
    TypeText("Пуск"_cp);
    EXPECT_EQ(shown->GetText(), "ab\r\nПуск\r\n"_cp);
    PressKey(KeyOf('Z'), {TShift::ssCtrl});
    EXPECT_EQ(shown->GetText(), "ab\r\nПус\r\n"_cp);
    PressKey(KeyOf('A'), {TShift::ssCtrl});
    PressKey(KeyOf('U'), {TShift::ssCtrl});
    EXPECT_EQ(shown->GetText(), "AB\r\nПУС\r\n"_cp);
}

TEST_F(MemoView, PageDownOnTheLastPageGoesToTheLastLine) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "line\r\n";
    shown->AssignText(text);
    for (int i = 0; i < 10; ++i) PressKey(TKey::PageDown);
    EXPECT_EQ(shown->CaretLine(), 39);
    EXPECT_EQ(shown->TopLine(), 40 - shown->VisibleLines());
    PressKey(TKey::Home, {TShift::ssCtrl});
    EXPECT_EQ(shown->TopLine(), 0);
}

TEST_F(MemoView, TheBuiltInMenuOffersWhatTheTextAllows) {
    shown->AssignText("abc");
    menuChoice = "Выделить все"_cp;
    Click(*shown, Cell(1, 0), TMouseButton::mbRight);
    ASSERT_EQ(menus.size(), 1U);
    EXPECT_EQ(menus[0][0].caption, "Отменить"_cp);
    EXPECT_FALSE(menus[0][0].enabled);
    EXPECT_FALSE(menus[0][3].enabled);  // Вырезать without a selection
    EXPECT_EQ(menus[0][10].items.size(), 10U);
    EXPECT_EQ(shown->GetSelText(), "abc");
}

}  // namespace
}  // namespace velmora
