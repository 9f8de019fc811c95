// The object inspector on a designer's selection, offscreen, through its rows, edits and lists.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <functional>

#include "desktop/designer/base/design_utils.h"
#include "desktop/designer/editor/designer.h"
#include "desktop/designer/elements/element.h"
#include "desktop/designer/inspector/object_inspector.h"
#include "desktop/designer/model/undo_journal.h"
#include "desktop/designer/properties/property_editors.h"
#include "platform/base/file_names.h"
#include "platform/components/class_builder.h"
#include "platform/components/component_text.h"
#include "platform/os/cp1251.h"
#include "platform/ui/input_events.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

class TTestShape : public TVelCustomRect {
    VELMORA_CLASS(TTestShape, TVelCustomRect)
};
VELMORA_DESCRIBE(TTestShape) {}

class TLinkedShape : public TVelCustomRect {
    VELMORA_CLASS(TLinkedShape, TVelCustomRect)
public:
    TTestShape* Partner() const { return partner_; }
    void SetPartner(TTestShape* partner) { partner_ = partner; }

private:
    TTestShape* partner_ = nullptr;
};
VELMORA_DESCRIBE(TLinkedShape) {
    c.Property("Partner", &TLinkedShape::Partner, &TLinkedShape::SetPartner);
}

class ObjectInspector : public testing::Test, public UiTestBed {
protected:
    void SetUp() override {
        RegisterClasses<TVelDesignField, TTestShape, TLinkedShape>();
        RegisterStandardPropertyEditors();
        field_ = NewOwned<TVelDesignField>();
        field_->SetName("Scheme1");
        field_->SetBounds({0, 0, 300, 200});
        field_->SetDesigning(true);
        designer_.SetRoot(field_.Get());
        designer_.SetUndoFileName(CreateTempFileName(std::filesystem::temp_directory_path(), "MSD").string());
        a_ = Add("A", {10, 10, 50, 40});
        b_ = Add("B", {60, 20, 100, 40});
        inspector_.resize(300, 500);
        inspector_.SetDesigner(&designer_);
        Show(inspector_);
        Select({a_, b_});
    }

    template <typename Shape = TTestShape>
    Shape* Add(std::string_view name, const TRect& rect) {
        auto* const shape = New<Shape>(field_.Get());
        shape->SetName(name);
        shape->SetParent(field_.Get());
        shape->SetOrigRect(rect);
        return shape;
    }
    void Select(const TComponentSelection& list) {
        designer_.SetSelection(list);
        inspector_.UpdateComponents(list);
    }
    TCustomTreeEdit& EditRow(std::string_view name) {
        QTreeWidgetItem* const row = inspector_.FindRow(name);
        EXPECT_NE(row, nullptr) << name;
        inspector_.EditRow(*row);
        ProcessEvents();
        return *inspector_.CurrentEdit()->Edit();
    }
    void Type(std::string_view text) {
        PressKey(KeyOf('A'), TShiftState{TShift::ssCtrl});
        TypeText(text);
        PressKey(TKey::Return);
    }

    bool ChooseColor(TColor& color, std::vector<TColor>& /*custom*/) override {
        ++colorDialogs_;
        color = clRed;
        return true;
    }
    bool ChooseFont(TFontData& /*font*/) override {
        ++fontDialogs_;
        return false;
    }

    Owned<TVelDesignField> field_;
    TVelDesigner designer_;
    TVelObjectInspector inspector_;
    TTestShape* a_ = nullptr;
    TTestShape* b_ = nullptr;
    int colorDialogs_ = 0;
    int fontDialogs_ = 0;
};

TEST_F(ObjectInspector, TwoShapesShowTheirCommonRowsAndLeftIsOneUndoableStepForBoth) {
    EXPECT_EQ(inspector_.FindRow("Name"), nullptr);
    ASSERT_NE(inspector_.FindRow("Left"), nullptr);
    const std::string before = ComponentToText(*field_);
    EditRow("Left");
    Type("5");
    EXPECT_EQ(a_->GetOrigRect().left, 5);
    EXPECT_EQ(b_->GetOrigRect().left, 5);
    designer_.Undo();
    EXPECT_EQ(ComponentToText(*field_), before);

    EditRow("Top").setFocus();
    PressKey(TKey::Return);
    EXPECT_EQ(b_->GetOrigRect().top, a_->GetOrigRect().top) << "Enter on an empty cell writes the first one's value";
    designer_.Undo();

    EditRow("Top");
    Type("abc");
    ASSERT_EQ(messageBoxes.size(), 1U);
    EXPECT_EQ(messageBoxes[0].text.rfind("Не удается установить значение свойства"_cp, 0), 0U);
    EXPECT_EQ(ComponentToText(*field_), before);
}

// The message about a refused text takes the focus from the edit while it is open: that must not write the text
// again and bring up the same message a second time.
TEST_F(ObjectInspector, ARefusedTextIsReportedOnce) {
    Select({a_});
    const std::string before = ComponentToText(*field_);
    EditRow("Top");
    QWidget message;
    const auto previous = SetMessageBoxHandler([&](const TMessageBox& box) {
        messageBoxes.push_back(box);
        Show(message);
        message.activateWindow();
        ProcessEvents();
        message.hide();
        return box.Refusal();
    });
    Type("abc");
    SetMessageBoxHandler(previous);
    EXPECT_EQ(messageBoxes.size(), 1U);
    EXPECT_EQ(ComponentToText(*field_), before);
}

TEST_F(ObjectInspector, ValuesOffTheirDefaultsAreBoldAndTheColourListEndsInADialog) {
    Select({a_});
    TVelPropertyEditor* const fill = inspector_.EditorOf(inspector_.FindRow("FillColor"));
    ASSERT_NE(fill, nullptr);
    const bool wasDefault = fill->IsDefaultValue();
    TCustomTreeEdit& edit = EditRow("FillColor");
    ASSERT_EQ(edit.ButtonStyle(), TTreeEditButton::DropDown);
    edit.DropDown();
    ASSERT_TRUE(edit.DroppedDown());
    ASSERT_EQ(edit.ListBox()->count(), kStandardColorCount + 1);
    edit.ListBox()->setCurrentRow(kStandardColorCount);
    EXPECT_EQ(FromQt(edit.ListBox()->currentItem()->text()), "Другой..."_cp);
    edit.CloseUp(true);
    EXPECT_EQ(colorDialogs_, 1);
    EXPECT_EQ(a_->FillColor(), clRed);
    EXPECT_EQ(designer_.UndoJournal()->Count(), 1) << "the dialog's write is one step";
    EXPECT_NE(fill->IsDefaultValue(), wasDefault);
    EXPECT_EQ(inspector_.EditorOf(inspector_.FindRow("FillColor"))->IsDefaultValue(), false);
}

TEST_F(ObjectInspector, TheEditGoesWithTheCurrentRowWritingWhatWasTypedForOneComponentOnly) {
    const auto typeAndGoDown = [&](std::string_view text) {
        EditRow("Left").setFocus();
        PressKey(KeyOf('A'), TShiftState{TShift::ssCtrl});
        TypeText(text);
        PressKey(TKey::Down);
        ProcessEvents();
    };
    typeAndGoDown("3");
    EXPECT_EQ(a_->GetOrigRect().left, 10);
    EXPECT_EQ(b_->GetOrigRect().left, 60) << "two components: a text not confirmed is dropped";

    Select({a_});
    typeAndGoDown("7");
    EXPECT_EQ(a_->GetOrigRect().left, 7) << "one component: it is written as the row goes";
    QTreeWidgetItem* const below = inspector_.currentItem();
    ASSERT_NE(below, inspector_.FindRow("Left"));
    ASSERT_NE(inspector_.CurrentEdit(), nullptr);
    TCustomTreeEdit* const edit = inspector_.CurrentEdit()->Edit();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(FromQt(edit->text()), inspector_.EditorOf(below)->GetValue()) << "the edit is the new row's";
}

TEST_F(ObjectInspector, TheValueListIsAtMostEightRowsHighAsWideAsTheValueAreaAndMarksTheValuesRow) {
    a_->SetFillColor(TColor{0x123456});
    Select({a_});
    TCustomTreeEdit& edit = EditRow("FillColor");
    edit.DropDown();
    ASSERT_TRUE(edit.DroppedDown());
    const TTreeListBox& list = *edit.ListBox();
    ASSERT_EQ(list.count(), kStandardColorCount + 1);
    EXPECT_EQ(list.currentRow(), kStandardColorCount) << "a colour without a name stands at the entry of the dialog";
    const int rowHeight = std::max(list.sizeHintForRow(0), list.fontMetrics().height());
    EXPECT_EQ(list.height(), 8 * rowHeight + 2 * list.frameWidth());
    EXPECT_EQ(list.width(), inspector_.width() - TVelObjectInspector::kNameColumnWidth - 4);
    const QRect row = inspector_.visualItemRect(inspector_.FindRow("FillColor"));
    const QPoint cellCorner = inspector_.viewport()->mapToGlobal(
        QPoint{inspector_.columnViewportPosition(1) + inspector_.columnWidth(1), row.top() + row.height()});
    EXPECT_EQ(list.geometry().right(), cellCorner.x()) << "right-aligned with the value cell";
    EXPECT_EQ(list.geometry().top(), cellCorner.y()) << "under it";
    edit.CloseUp(false);

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    inspector_.window()->move(inspector_.window()->x(),
                              screen.bottom() - cellCorner.y() + inspector_.window()->y() - 20);
    ProcessEvents();
    edit.DropDown();
    ASSERT_TRUE(edit.DroppedDown());
    const int rowTop = inspector_.viewport()->mapToGlobal(row.topLeft()).y();
    EXPECT_EQ(list.geometry().bottom() + 1, rowTop) << "near the bottom of the screen it opens above the row";
}

TEST_F(ObjectInspector, TheEditTurnsBoldAsSoonAsItsValueLeavesTheDefault) {
    Select({a_});
    TCustomTreeEdit& edit = EditRow("FillColor");
    ASSERT_FALSE(edit.font().bold());
    edit.setFocus();
    Type("$000000FF");
    EXPECT_EQ(a_->FillColor(), TColor{0xFF});
    EXPECT_TRUE(edit.font().bold());
}

TEST_F(ObjectInspector, ARebuildKeepsTheCurrentRowAndAReadOnlySchemeChangesNothing) {
    inspector_.setCurrentItem(inspector_.FindRow("Top"));
    inspector_.PostRebuildKeepPath();
    ProcessEvents();
    ASSERT_NE(inspector_.currentItem(), nullptr);
    EXPECT_EQ(FromQt(inspector_.currentItem()->text(0)), "Top");

    field_->SetReadOnly(true);
    inspector_.Rebuild();
    const std::string before = ComponentToText(*field_);
    TCustomTreeEdit& edit = EditRow("FillColor");
    EXPECT_EQ(edit.ButtonStyle(), TTreeEditButton::None);
    EXPECT_TRUE(edit.isReadOnly());
    Type("clRed");
    EXPECT_EQ(ComponentToText(*field_), before);
}

// A rebuild or a new designer while the value cell has the focus: what was typed is written first, as Enter would.
TEST_F(ObjectInspector, TextTypedIntoTheValueIsWrittenBeforeTheRowsGo) {
    Select({a_});
    const std::pair<std::string_view, std::function<void()>> clears[] = {
        {"Left", [&] { inspector_.Rebuild(); }},
        {"Top", [&] { inspector_.SetDesigner(nullptr); }},
    };
    for (const auto& [row, clear] : clears) {
        EditRow(row).setFocus();
        PressKey(KeyOf('A'), TShiftState{TShift::ssCtrl});
        TypeText("7");
        clear();
        EXPECT_EQ(row == "Left" ? a_->GetOrigRect().left : a_->GetOrigRect().top, 7) << row;
    }
    EXPECT_EQ(designer_.UndoJournal()->Count(), 2) << "each write is one step";
    EXPECT_TRUE(messageBoxes.empty());
}

// A value stored and then undone while its cell stays open: the rebuild that follows writes nothing back, since nothing
// was typed since, and the undone value stays undone.
TEST_F(ObjectInspector, AValueUndoneUnderTheOpenCellIsNotWrittenBackByTheRebuild) {
    Select({a_});
    const std::string before = ComponentToText(*field_);
    TCustomTreeEdit& edit = EditRow("Left");
    edit.setFocus();
    Type("7");
    ASSERT_EQ(a_->GetOrigRect().left, 7);
    ASSERT_TRUE(edit.isVisible() && edit.hasFocus());
    designer_.Undo();
    inspector_.Rebuild();
    EXPECT_EQ(ComponentToText(*field_), before);
}

// A value that can't be typed is set through its dialog: Enter opens it as the ellipsis does, and what was typed
// changes nothing.
TEST_F(ObjectInspector, EnterOnAValueThatCannotBeTypedOpensItsDialog) {
    const PropertyInfo* const origFont = TTestShape::StaticClass().FindProperty("OrigFont");
    ASSERT_NE(origFont, nullptr);
    RegisterPropertyEditorClass(origFont->Type(), &TTestShape::StaticClass(), origFont->Name(),
                                &EditorClassOf<TVelOrigFontProperty>());
    Select({a_});
    const std::string before = ComponentToText(*field_);
    TCustomTreeEdit& font = EditRow("OrigFont");
    font.setFocus();
    EXPECT_TRUE(font.isReadOnly());
    EXPECT_EQ(font.ButtonStyle(), TTreeEditButton::Ellipsis);
    Type("Arial");
    EXPECT_EQ(fontDialogs_, 1);
    EXPECT_EQ(ComponentToText(*field_), before) << "a cancelled dialog changes nothing";
    EXPECT_TRUE(messageBoxes.empty());
}

TEST_F(ObjectInspector, TheKeypadSignsOpenAndCloseARowWithSubPropertiesAndAreTypedElsewhere) {
    Select({a_});
    TCustomTreeEdit& left = EditRow("Left");
    left.setFocus();
    PressKey(KeyOf('A'), TShiftState{TShift::ssCtrl});
    QKeyEvent minus{QEvent::KeyPress, Qt::Key_Minus, Qt::KeypadModifier, QStringLiteral("-")};
    QApplication::sendEvent(&left, &minus);
    TypeText("5");
    PressKey(TKey::Return);
    EXPECT_EQ(a_->GetOrigRect().left, -5) << "the minus of the keypad is part of the number";

    QTreeWidgetItem* const font = inspector_.FindRow("OrigFont");
    ASSERT_NE(font, nullptr);
    ASSERT_GT(font->childCount(), 0);
    inspector_.setCurrentItem(font);
    TCustomTreeEdit& fontEdit = EditRow("OrigFont");
    fontEdit.setFocus();
    PressKey(TKey::Add);
    EXPECT_TRUE(font->isExpanded());
    PressKey(TKey::Subtract);
    EXPECT_FALSE(font->isExpanded());
}

TEST_F(ObjectInspector, EveryRowHasAGutterInTheButtonFaceColourAndGridLines) {
    QTreeWidgetItem* const row = inspector_.FindRow("Left");
    ASSERT_NE(row, nullptr);
    const QRect cell = inspector_.visualItemRect(row);
    const QImage picture = inspector_.viewport()->grab().toImage();
    const QColor face = inspector_.palette().button().color();
    EXPECT_EQ(picture.pixelColor(2, cell.center().y()), face);
    EXPECT_NE(picture.pixelColor(cell.height() + 4, cell.center().y()), face);
    EXPECT_EQ(picture.pixelColor(cell.height() + 4, cell.bottom()), inspector_.palette().color(QPalette::Mid));

    inspector_.setCurrentItem(row);
    ProcessEvents();
    const QImage current = inspector_.viewport()->grab().toImage();
    EXPECT_EQ(current.pixelColor(inspector_.columnWidth(0) - 3, cell.center().y()), face)
        << "the current row in the button-face colour";
}

TEST_F(ObjectInspector, ACtrlClickOnAReferenceSelectsTheReferencedComponentAPlainOneTakesTheNextName) {
    auto* const linked = Add<TLinkedShape>("L", {10, 100, 50, 140});
    linked->SetPartner(a_);
    TShiftState held;
    designer_.CurrentShiftState = [&] { return held; };
    designer_.OnSelectionChange = [&](TVelDesigner& designer) {
        inspector_.UpdateComponents(*designer.GetSelection());
    };
    Select({linked});
    const auto doubleClick = [&](TShiftState keys) {
        held = keys;
        QWidget& edit = EditRow("Partner");
        QMouseEvent event{QEvent::MouseButtonDblClick,
                          QPointF{5, 5},
                          edit.mapToGlobal(QPointF{5, 5}),
                          Qt::LeftButton,
                          Qt::LeftButton,
                          ModifiersOf(keys)};
        QApplication::sendEvent(&edit, &event);
    };

    doubleClick({TShift::ssLeft});
    EXPECT_EQ(linked->Partner(), b_);

    doubleClick({TShift::ssCtrl, TShift::ssLeft});
    EXPECT_EQ(linked->Partner(), b_);
    ASSERT_EQ(designer_.GetSelectionCount(), 1);
    EXPECT_EQ(designer_.GetSelection()->front(), b_);
    ProcessEvents();
    EXPECT_NE(inspector_.FindRow("Left"), nullptr);
    EXPECT_EQ(inspector_.FindRow("Partner"), nullptr);
}

}  // namespace
}  // namespace velmora
