// The bases of the element palette and the object inspector panes, with a palette of two groups of our own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "desktop/workbench/shell/frames/inspector_frame.h"
#include "desktop/workbench/shell/frames/palette_frame.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

class TestPalette : public TfrElementPalette {
public:
    TestPalette() {
        DraggableKinds().insert(static_cast<int>(TElementItemKind::Element));
        QTreeWidgetItem& controls = AddGroup("Элементы"_cp);
        button = &AddElement(controls, Add("Кнопка"_cp, TElementItemKind::Element));
        text = &AddElement(controls, Add("Текст"_cp, TElementItemKind::CodeTemplate));
        QTreeWidgetItem& shapes = AddGroup("Фигуры"_cp);
        line = &AddElement(shapes, Add("Линия кнопки"_cp, TElementItemKind::Element));
        vtPalette().expandAll();
    }
    void InsertSelected() override { inserted.push_back(FromQt(vtPalette().currentItem()->text(0))); }

    QTreeWidgetItem* button;
    QTreeWidgetItem* text;
    QTreeWidgetItem* line;
    std::vector<std::string> inserted;

private:
    TElementItem& Add(std::string_view caption, TElementItemKind kind) {
        TElementItem& item = Elements().GetPageByName("Page", 0).AddItem(TElementItem::CreateItem(caption, 0));
        item.kind = kind;
        return item;
    }
};

void Press(TPaletteTree& tree, QTreeWidgetItem* node) {
    const QPoint at = tree.visualItemRect(node).center();
    QMouseEvent press{
        QEvent::MouseButtonPress, at, tree.viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier};
    QApplication::sendEvent(tree.viewport(), &press);
    QMouseEvent release{
        QEvent::MouseButtonRelease, at, tree.viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier};
    QApplication::sendEvent(tree.viewport(), &release);
}

class PaneFrames : public testing::Test, public UiTestBed {};

TEST_F(PaneFrames, EnterInsertsTheFocusedElementAndOnlyADraggableElementIsLeftReadyToDrag) {
    TestPalette palette;
    UiTestBed::Show(palette);
    Press(palette.vtPalette(), palette.button);
    EXPECT_EQ(palette.DraggedElement(), palette.ElementOf(palette.button));
    Press(palette.vtPalette(), palette.text);
    EXPECT_EQ(palette.FocusedElement(), palette.ElementOf(palette.text));
    EXPECT_EQ(palette.DraggedElement(), nullptr) << "a text template is not dragged";

    QKeyEvent enter{QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier};
    QApplication::sendEvent(&palette.vtPalette(), &enter);
    EXPECT_EQ(palette.inserted, std::vector<std::string>{"Текст"_cp});
}

TEST_F(PaneFrames, FindSearchesTheCaptionsByTheChosenCaseAndDirectionAndAMissLeavesTheFocus) {
    TestPalette palette;
    using enum TFindOption;
    EXPECT_EQ(palette.FindText("КНОП"_cp, {frDown}), 0) << "from the top without a focused node";
    EXPECT_EQ(palette.vtPalette().currentItem(), palette.button);
    EXPECT_EQ(palette.FindText("кноп"_cp, {frDown}), 0) << "the next one, in a group further down";
    EXPECT_EQ(palette.vtPalette().currentItem(), palette.line);
    EXPECT_EQ(palette.FindText("Кноп"_cp, {frDown, frMatchCase}), -1) << "no wrap past the last node";
    EXPECT_EQ(palette.vtPalette().currentItem(), palette.line);
    EXPECT_EQ(palette.FindText("Кноп"_cp, {frMatchCase}), 0) << "backwards";
    EXPECT_EQ(palette.vtPalette().currentItem(), palette.button);
    EXPECT_EQ(palette.FindText("кноп"_cp, {frMatchCase}), -1);
    EXPECT_EQ(palette.vtPalette().currentItem(), palette.button);
}

class RecordingInspector : public TfrObjectInspector {
public:
    void SetSelection(const TObjectList& list) override { selections.push_back(list.size()); }
    void ShowObjects(const TObjectList& list, bool select) override {
        if (select) shown.push_back(list.size());
    }
    std::vector<std::size_t> selections, shown;
};

TEST_F(PaneFrames, ClosingTheObjectListWithNoEntryChosenInspectsAnEmptySelection) {
    RecordingInspector inspector;
    UiTestBed::Show(inspector);
    inspector.cbObjects().setCurrentIndex(-1);
    inspector.cbObjects().showPopup();
    inspector.cbObjects().hidePopup();
    EXPECT_EQ(inspector.selections, (std::vector<std::size_t>{0, 0}));
    EXPECT_EQ(inspector.shown, std::vector<std::size_t>{0});

    inspector.cbObjects().setCurrentIndex(0);
    inspector.cbObjects().showPopup();
    inspector.cbObjects().hidePopup();
    EXPECT_EQ(inspector.shown.size(), 1U) << "an entry that stays chosen comes with its own activation";
}

}  // namespace
}  // namespace velmora
