// The designer windows and tool frames, offscreen: the palette inserts into the active window, the inspectors follow
// it, the variable list edits and exports, and an action added for several elements is one undo step.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <memory>

#include "desktop/common/datatree/data_tree.h"
#include "desktop/common/forms/menu_merge.h"
#include "desktop/designer/model/undo_journal.h"
#include "desktop/designer/properties/property_editors.h"
#include "desktop/designer/transfer/transfer_format.h"
#include "desktop/mimic/actions/event_executor.h"
#include "desktop/mimic/controls/buttons.h"
#include "desktop/mimic/controls/control_classes.h"
#include "desktop/mimic/indicators/indicator_classes.h"
#include "desktop/mimic/indicators/line_indicator.h"
#include "desktop/mimic/indicators/value_view.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "desktop/mimic/shapes/rect_text.h"
#include "desktop/mimic/shapes/shape_classes.h"
#include "desktop/workbench/mimic_designer/dialogs/send_dialogs.h"
#include "desktop/workbench/mimic_designer/dialogs/zone_dialog.h"
#include "desktop/workbench/mimic_designer/editors/scheme_property_editors.h"
#include "desktop/workbench/mimic_designer/frames/palette_frame_scheme.h"
#include "desktop/workbench/mimic_designer/frames/scheme_inspector.h"
#include "desktop/workbench/mimic_designer/frames/var_list.h"
#include "desktop/workbench/mimic_designer/model/scheme_item_link.h"
#include "desktop/workbench/mimic_designer/windows/designer_plugins.h"
#include "desktop/workbench/mimic_designer/windows/scheme_menus.h"
#include "desktop/workbench/mimic_designer/windows/scheme_window.h"
#include "desktop/workbench/server/workbench_routines.h"
#include "desktop/workbench/shell/editor_tab.h"
#include "desktop/workbench/shell/shell_plugins.h"
#include "platform/components/class_builder.h"
#include "platform/components/component_text.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {

// The project tree's point item as the variable list knows it: by its class name.
class TPointItem : public TDataTreeItem {
    VELMORA_CLASS(TPointItem, TDataTreeItem)
};
VELMORA_DESCRIBE(TPointItem) {}

class TOtherItem : public TDataTreeItem {
    VELMORA_CLASS(TOtherItem, TDataTreeItem)
};
VELMORA_DESCRIBE(TOtherItem) {}

namespace {

// A scheme item of a project tree that names its tree item and nothing else.
class TreeItemOnly : public ISchemeTreeItem {
public:
    explicit TreeItemOnly(TDataTreeItem& item) : item_{item} {}
    std::string ProjectGuid() override { return "{1}"; }
    std::string ServerName() override { return "localhost"; }
    std::string ProjectName() override { return "Station"; }
    bool ReadOnly() override { return false; }
    ISchemeServerModule* ServerModule() override { return nullptr; }
    TDataTreeItem* TreeItem() override { return &item_; }
    void SaveScheme(TDesignScheme&) override {}
    Owned<TDesignScheme> LoadStoredTemplate(std::int32_t) override { return {}; }

private:
    TDataTreeItem& item_;
};

class DesignerWindows : public testing::Test, public UiTestBed {
protected:
    void SetUp() override {
        RegisterSchemeClasses();
        RegisterShapeClasses();
        RegisterControlClasses();
        RegisterIndicatorClasses();
        RegisterDesignSchemeClasses();
        RegisterStandardPropertyEditors();
        window_ = std::make_unique<TfmSchemeDesigner>();
        Owned<TDesignScheme> scheme = NewOwned<TDesignScheme>();
        scheme->SetName("Scheme1");
        scheme->SetUnitName("Station");
        scheme->SetBounds({0, 0, 800, 600});
        window_->Model().SetScheme(std::move(scheme));
        window_->resize(700, 500);
        Show(*window_);
        window_->ActivateDesigner();
    }
    void TearDown() override {
        window_.reset();
        NotifyDesignEvent(kEveryChannel, DesignEvent::DesignerActivated);
    }

    TDesignScheme& Scheme() { return *window_->Scheme(); }

    // A level scale of five zones on the scheme, selected, its rows in an inspector of the window.
    struct ScaleInInspector {
        TfrObjectInspectorScheme inspector;
        TMsVertLineIndicator* scale = nullptr;
    };
    std::unique_ptr<ScaleInInspector> ShowLevelScale() {
        RegisterSchemeComponentProperties();
        auto shown = std::make_unique<ScaleInInspector>();
        shown->inspector.SetEditor(window_.get());
        Show(shown->inspector);
        shown->scale = New<TMsVertLineIndicator>(&Scheme());
        shown->scale->SetName("LevelScale");
        shown->scale->SetParent(&Scheme());
        shown->scale->SetOrigRect({10, 10, 60, 200});
        shown->scale->Zones().SetZoneCount(5);
        window_->Designer().SelectComponent(shown->scale);
        return shown;
    }
    TMsButton& AddButton(std::string_view name, TRect rect) {
        auto* const button = New<TMsButton>(&Scheme());
        button->SetName(name);
        button->SetParent(&Scheme());
        button->SetOrigRect(rect);
        return *button;
    }

    std::unique_ptr<TfmSchemeDesigner> window_;
};

QTreeWidgetItem* PaletteNode(TfrElementPaletteScheme& palette, std::string_view caption) {
    const QList<QTreeWidgetItem*> found =
        palette.vtPalette().findItems(ToQt(caption), Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

void SendKey(QWidget& widget, int key) {
    QKeyEvent press{QEvent::KeyPress, key, Qt::NoModifier};
    QApplication::sendEvent(&widget, &press);
}

TEST_F(DesignerWindows, EnterOnThePaletteInsertsAtTheVisibleTopLeftAndClearsTheChoice) {
    TfrElementPaletteScheme palette;
    palette.AttachEditor(window_.get());
    window_->Model().ScrollBox().SetRange(TSize{2000, 2000});
    window_->Model().ScrollBox().SetScrollPosition({100, 60});

    QTreeWidgetItem* const indicator = PaletteNode(palette, "Индикатор вертикальный"_cp);
    ASSERT_NE(indicator, nullptr);
    EXPECT_TRUE(palette.btSelectNone().isChecked());
    palette.vtPalette().setCurrentItem(indicator);
    EXPECT_FALSE(palette.btSelectNone().isChecked()) << "an element is chosen";
    SendKey(palette.vtPalette(), Qt::Key_Return);
    ASSERT_EQ(window_->Designer().GetSelectionCount(), 1);
    auto* const inserted = dynamic_cast<TControl*>(window_->Designer().GetSelection()->front());
    ASSERT_NE(inserted, nullptr);
    EXPECT_NE(inserted, &Scheme());
    EXPECT_EQ(inserted->Left() + window_->Model().ScrollBox().ScrollPosition().x, 100);
    EXPECT_EQ(palette.FocusedElement(), nullptr);
    EXPECT_TRUE(palette.btSelectNone().isChecked());
    EXPECT_TRUE(Scheme().Modified());

    const std::size_t before = Scheme().Components().size();
    palette.vtPalette().setCurrentItem(PaletteNode(palette, "Индикаторы"_cp));
    SendKey(palette.vtPalette(), Qt::Key_Return);
    EXPECT_EQ(Scheme().Components().size(), before) << "a page inserts nothing";

    palette.vtPalette().setCurrentItem(PaletteNode(palette, "Прямоугольник"_cp));
    EXPECT_TRUE(palette.CanInsert());
    window_.reset();
    EXPECT_FALSE(palette.CanInsert()) << "no window is left to insert into";
}

// A scheme scrolled down stays where its bars say, and where the mouse finds it, when the window is resized and
// when its ranges are counted again after a change.
TEST_F(DesignerWindows, AScrolledSchemeStaysWhereItIsScrolledTo) {
    Scheme().SetSchemeWidth(1600);
    Scheme().SetSchemeHeight(2000);
    window_->Model().UpdateScrollRanges();
    TDesignScrollBox& box = window_->Model().ScrollBox();
    Wheel(Scheme(), {100, 100}, -3);
    ASSERT_GT(box.ScrollPosition().y, 0);
    window_->resize(760, 460);
    ProcessEvents();
    EXPECT_GT(box.ScrollPosition().y, 0);
    EXPECT_EQ(Scheme().BoundsRect().TopLeft(), -box.ScrollPosition());
    Scheme().SetSchemeHeight(2400);
    window_->Model().UpdateScrollRanges();
    EXPECT_GT(box.ScrollPosition().y, 0);
    EXPECT_EQ(Scheme().BoundsRect().TopLeft(), -box.ScrollPosition());
}

// A designer closed because its scheme was deleted from the navigator clears its selection as it goes; that takes
// the keys from nobody.
TEST_F(DesignerWindows, AClosingDesignerLeavesTheKeysWhereTheyAre) {
    QWidget host;
    auto* const layout = new QVBoxLayout{&host};
    auto* const navigator = new QLineEdit{&host};
    layout->addWidget(navigator);
    layout->addWidget(window_.get());
    Show(host);
    window_->Designer().SelectComponent(&AddButton("Button1", {10, 10, 80, 30}));
    navigator->setFocus();
    ProcessEvents();
    ASSERT_EQ(QApplication::focusWidget(), navigator);
    window_.reset();
    ProcessEvents();
    EXPECT_EQ(QApplication::focusWidget(), navigator);
}

// Every page offers its elements, the animation, the edit and the context menu among them.
TEST_F(DesignerWindows, ThePaletteOffersEveryElementOnItsPage) {
    TfrElementPaletteScheme palette;
    const std::pair<std::string_view, int> pages[] = {
        {"Стандартные элементы"_cp, 9}, {"Панели и рамки"_cp, 4}, {"Динамические элементы"_cp, 4},
        {"Элементы управления"_cp, 9},  {"Индикаторы"_cp, 5},     {"Тренды и события"_cp, 4},
        {"Трехмерные объекты"_cp, 9},
    };
    ASSERT_EQ(palette.vtPalette().topLevelItemCount(), static_cast<int>(std::size(pages)));
    for (int i = 0; i < palette.vtPalette().topLevelItemCount(); ++i) {
        const QTreeWidgetItem& page = *palette.vtPalette().topLevelItem(i);
        EXPECT_EQ(FromQt(page.text(0)), pages[i].first);
        EXPECT_EQ(page.childCount(), pages[i].second) << pages[i].first;
    }
    for (const std::string_view caption : {"Анимация"_cp, "Строка ввода"_cp, "Контекстное меню"_cp}) {
        QTreeWidgetItem* const node = PaletteNode(palette, caption);
        ASSERT_NE(node, nullptr) << caption;
        EXPECT_FALSE(node->icon(0).isNull()) << caption;
        palette.AttachEditor(window_.get());
        palette.vtPalette().setCurrentItem(node);
        EXPECT_TRUE(palette.CanInsert()) << caption;
    }
}

TEST_F(DesignerWindows, TheInspectorShowsTheSelectionAndKeepsACollapsedCategory) {
    TfrObjectInspectorScheme inspector;
    inspector.SetEditor(window_.get());
    TMsButton& button = AddButton("Button1", {10, 10, 90, 40});
    window_->Designer().SelectComponent(&button);
    EXPECT_EQ(inspector.Properties().Components().size(), 1u);
    EXPECT_EQ(FromQt(inspector.cbObjects().currentText()).substr(0, 7), "Button1");

    QTreeWidgetItem* const other = inspector.Properties().topLevelItem(0);
    ASSERT_NE(other, nullptr);
    const std::string category = FromQt(other->text(0));
    inspector.Properties().collapseItem(other);
    inspector.SetSortMode(kViewAlphabetical);
    inspector.SetSortMode(kViewByCategory);
    QTreeWidgetItem* const again = inspector.Properties().topLevelItem(0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(FromQt(again->text(0)), category);
    EXPECT_FALSE(again->isExpanded());
}

TEST_F(DesignerWindows, AnActionAddedForThreeButtonsIsOneUndoStep) {
    TfrObjectInspectorScheme inspector;
    inspector.SetEditor(window_.get());
    TComponentSelection buttons{&AddButton("Button1", {10, 10, 90, 40}), &AddButton("Button2", {10, 50, 90, 80}),
                                &AddButton("Button3", {10, 90, 90, 120})};
    window_->Designer().SetSelection(buttons);
    inspector.FillSelection();
    TMsComponentEventInspector& events = inspector.Events();
    ASSERT_FALSE(events.Containers().empty());
    events.setCurrentItem(events.topLevelItem(0));
    const std::uint8_t kind = events.CurrentContainer()->eventKind;
    // The new actions' dialog opens at once: a constant and no destination, confirmed through the question.
    bool answered = false;
    QTimer::singleShot(0, [&] {
        auto* const dialog = dynamic_cast<TfmSendValueDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->rbDst_Empty().click();
        dialog->cbSrcDataTypes().setCurrentIndex(dialog->cbSrcDataTypes().findText("DINT"));
        dialog->edSrcValue().setText("7");
        answers.push_back(TModalResult::mrYes);
        dialog->btOk().click();
        answered = true;
    });
    events.AddAction(TActionType::atSendValue);
    ASSERT_TRUE(answered);
    EXPECT_NE(messageBoxes.back().text.find("- Не выбран приемник данных."_cp), std::string::npos);
    // Each button has the new action; the dialog's values went to the first one's alone.
    std::vector<std::int32_t> values;
    for (TComponent* const button : buttons) {
        TVelCustomEventExecutor& executor = *dynamic_cast<TMsButton*>(button)->GetEventExecutor(kind);
        ASSERT_EQ(executor.GetActionCount(), 1);
        values.push_back(dynamic_cast<TVelSendValueExecItem&>(executor.GetAction(0)).GetParams().srcValue.AsInt32());
    }
    EXPECT_EQ(values[0], 7);
    EXPECT_NE(values[1], 7);
    EXPECT_NE(values[2], 7);
    window_->Designer().Undo();
    for (TComponent* const button : buttons)
        EXPECT_EQ(dynamic_cast<TMsButton*>(button)->GetEventExecutor(kind)->GetActionCount(), 0);
}

// A new action whose dialog is cancelled stays with its defaults, current and modified, and one undo takes it away.
TEST_F(DesignerWindows, ANewActionWhoseDialogIsCancelledStaysAsOneUndoStep) {
    TfrObjectInspectorScheme inspector;
    inspector.SetEditor(window_.get());
    TMsButton& button = AddButton("Preset30", {10, 10, 90, 40});
    window_->Designer().SetSelection({&button});
    inspector.FillSelection();
    Scheme().SetModified(false);
    ASSERT_FALSE(window_->Designer().CanUndo());
    TMsComponentEventInspector& events = inspector.Events();
    events.setCurrentItem(events.topLevelItem(0));
    const std::uint8_t kind = events.CurrentContainer()->eventKind;
    bool cancelled = false;
    QTimer::singleShot(0, [&] {
        QWidget* const dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        QKeyEvent escape{QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier};
        QApplication::sendEvent(dialog, &escape);
        cancelled = !dialog->isVisible();
    });
    events.AddAction(TActionType::atGotoScheme);
    ASSERT_TRUE(cancelled);
    ASSERT_EQ(button.GetEventExecutor(kind)->GetActionCount(), 1);
    EXPECT_EQ(events.CurrentAction(), &button.GetEventExecutor(kind)->GetAction(0));
    EXPECT_EQ(events.topLevelItem(0)->childCount(), 1);
    EXPECT_TRUE(Scheme().Modified());
    ASSERT_TRUE(window_->Designer().CanUndo());
    window_->Designer().Undo();
    EXPECT_EQ(button.GetEventExecutor(kind)->GetActionCount(), 0);
    EXPECT_FALSE(window_->Designer().CanUndo());
}

TEST_F(DesignerWindows, AnActionEditedFromItsRowIsOneUndoStep) {
    TfrObjectInspectorScheme inspector;
    inspector.SetEditor(window_.get());
    TMsButton& button = AddButton("Button1", {10, 10, 90, 40});
    window_->Designer().SetSelection({&button});
    inspector.FillSelection();
    TMsComponentEventInspector& events = inspector.Events();
    events.setCurrentItem(events.topLevelItem(0));
    const std::uint8_t kind = events.CurrentContainer()->eventKind;
    const auto answer = [&](std::string_view value) {
        QTimer::singleShot(0, [this, value] {
            auto* const dialog = dynamic_cast<TfmSendValueDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->rbDst_Empty().click();
            dialog->cbSrcDataTypes().setCurrentIndex(dialog->cbSrcDataTypes().findText("DINT"));
            dialog->edSrcValue().setText(ToQt(value));
            answers.push_back(TModalResult::mrYes);
            dialog->btOk().click();
        });
    };
    answer("7");
    events.AddAction(TActionType::atSendValue);
    auto& action = dynamic_cast<TVelSendValueExecItem&>(button.GetEventExecutor(kind)->GetAction(0));
    ASSERT_EQ(events.CurrentAction(), &action);
    // The row names the kind and offers the dialog through its "...", which opens once the click is over.
    TVelPropertyEditor* const row = events.EditorOf(events.currentItem());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(FromQt(events.currentItem()->text(1)), "Установить значение"_cp);
    EXPECT_NE(row->GetAttributes() & attrDialog, 0);
    row->Edit();
    answer("8");
    ASSERT_TRUE(ProcessEventsUntil([&] { return action.GetParams().srcValue.AsInt32() == 8; }));
    ASSERT_NE(events.CurrentAction(), nullptr) << "the edited action stays current after the rebuild";
    window_->Designer().Undo();
    auto& restored = dynamic_cast<TVelSendValueExecItem&>(button.GetEventExecutor(kind)->GetAction(0));
    EXPECT_EQ(restored.GetParams().srcValue.AsInt32(), 7);
}

// A parameter typed into its cell under the action row: the undo step holds the actions, which the element's own
// stored text leaves out, so Ctrl+Z puts the parameter back, in the cell still open too.
TEST_F(DesignerWindows, AnActionParameterTypedInItsCellIsUndone) {
    RegisterSchemeComponentProperties();
    TfrObjectInspectorScheme inspector;
    inspector.SetEditor(window_.get());
    Show(inspector);
    TMsButton& button = AddButton("Preset30", {10, 10, 90, 40});
    window_->Designer().SetSelection({&button});
    inspector.FillSelection();
    // The actions page, as the user has it: a cell of a hidden page is never shown, nor written when left.
    inspector.PageControl().setCurrentIndex(1);
    TMsComponentEventInspector& events = inspector.Events();
    events.setCurrentItem(events.topLevelItem(0));
    const std::uint8_t kind = events.CurrentContainer()->eventKind;
    QTimer::singleShot(0, [this] {
        auto* const dialog = dynamic_cast<TfmSendValueDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->rbDst_Empty().click();
        dialog->cbSrcDataTypes().setCurrentIndex(dialog->cbSrcDataTypes().findText("DINT"));
        dialog->edSrcValue().setText("7");
        answers.push_back(TModalResult::mrYes);
        dialog->btOk().click();
    });
    events.AddAction(TActionType::atSendValue);
    const auto value = [&] {
        return dynamic_cast<TVelSendValueExecItem&>(button.GetEventExecutor(kind)->GetAction(0))
            .GetParams()
            .srcValue.AsInt32();
    };
    ASSERT_EQ(value(), 7);
    const auto valueRow = [&]() -> QTreeWidgetItem* {
        for (QTreeWidgetItem* const row : events.findItems("*", Qt::MatchWildcard | Qt::MatchRecursive)) {
            const TVelPropertyEditor* const editor = events.EditorOf(row);
            if (editor != nullptr && editor->GetPropInfo() != nullptr && editor->GetPropInfo()->Name() == "SrcValue")
                return row;
        }
        return nullptr;
    };
    QTreeWidgetItem* const row = valueRow();
    ASSERT_NE(row, nullptr);
    events.setCurrentItem(row);
    events.EditRow(*row);
    ProcessEvents();
    ASSERT_NE(events.CurrentEdit(), nullptr);
    TCustomTreeEdit& edit = *events.CurrentEdit()->Edit();
    edit.setFocus();
    edit.selectAll();
    edit.insert("41");
    SendKey(edit, Qt::Key_Return);
    ASSERT_TRUE(ProcessEventsUntil([&] { return value() == 41; }));

    ASSERT_TRUE(window_->Designer().CanUndo());
    window_->ExecuteCommand(TCommonActionType::Undo);
    ProcessEvents();
    EXPECT_EQ(value(), 7);
    // The cell, still open, shows the value undone to, and leaving it writes nothing back.
    ASSERT_EQ(events.CurrentEdit() != nullptr ? events.CurrentEdit()->Edit() : nullptr, &edit);
    ASSERT_TRUE(edit.isVisible());
    EXPECT_EQ(FromQt(edit.text()), "7");
    events.setCurrentItem(events.topLevelItem(0));
    ProcessEvents();
    EXPECT_EQ(value(), 7);
    // The step after it is the action's own dialog; the element's other rows keep their undo.
    window_->ExecuteCommand(TCommonActionType::Undo);
    EXPECT_EQ(button.GetEventExecutor(kind)->GetActionCount(), 0);
}

// The zone dialog run from the row's "..." gives the element new zones: the rows of the old ones must not be read
// again, and the rows that replace them name the new ones.
TEST_F(DesignerWindows, TheZoneDialogOfTheInspectorsButtonLeavesRowsOfTheNewZones) {
    const std::unique_ptr<ScaleInInspector> shown = ShowLevelScale();
    TMsVertLineIndicator* const scale = shown->scale;
    TMsComponentObjectInspector& rows = shown->inspector.Properties();
    const auto find = [&](std::string_view caption) -> QTreeWidgetItem* {
        const QList<QTreeWidgetItem*> found = rows.findItems(ToQt(caption), Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    };
    // OK in the dialog, with the number of zones it then has.
    const auto runDialog = [&](int count) {
        QTreeWidgetItem* const zones = find("Цветовые зоны"_cp);
        ASSERT_NE(zones, nullptr);
        rows.EditRow(*zones);
        ProcessEvents();
        ASSERT_NE(rows.CurrentEdit(), nullptr);
        TCustomTreeEdit& edit = *rows.CurrentEdit()->Edit();
        ASSERT_EQ(edit.ButtonStyle(), TTreeEditButton::Ellipsis);
        bool answered = false;
        QTimer::singleShot(0, [&] {
            auto* const dialog = dynamic_cast<TfmZoneParamsDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->Zones().SetZoneCount(count);
            dialog->btOk().click();
            answered = true;
        });
        const QPointF button = QRectF{edit.ButtonRect()}.center();
        QMouseEvent press{QEvent::MouseButtonPress, button,         edit.mapToGlobal(button),
                          Qt::LeftButton,           Qt::LeftButton, Qt::NoModifier};
        QMouseEvent release{
            QEvent::MouseButtonRelease, button, edit.mapToGlobal(button), Qt::LeftButton, Qt::NoButton, Qt::NoModifier};
        QCoreApplication::sendEvent(&edit, &press);
        QCoreApplication::sendEvent(&edit, &release);
        ASSERT_TRUE(answered);
        ProcessEvents();
    };
    for (const int count : {5, 2}) {
        runDialog(count);
        EXPECT_EQ(scale->Zones().ZoneCount(), count);
        EXPECT_NE(find(Format("Зона %d"_cp, count)), nullptr) << count;
        EXPECT_EQ(find(Format("Зона %d"_cp, count + 1)), nullptr) << count;
    }
    window_->Designer().Undo();
    EXPECT_EQ(scale->Zones().ZoneCount(), 5) << "each run is one undo step";
}

// A value stored by a double click and undone while its cell stays open: the rows built again after the undo write
// nothing back, though the undo has replaced the zones that the rows below still show.
TEST_F(DesignerWindows, AValueUndoneUnderItsOpenCellStaysUndoneBesideTheZoneRows) {
    const std::unique_ptr<ScaleInInspector> shown = ShowLevelScale();
    TMsVertLineIndicator* const scale = shown->scale;
    TMsComponentObjectInspector& rows = shown->inspector.Properties();
    rows.Rebuild();
    const std::string before = ComponentToText(*scale);
    const QList<QTreeWidgetItem*> frame = rows.findItems(ToQt("Тип рамки"_cp), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(frame.isEmpty());
    rows.EditRow(*frame.front());
    ProcessEvents();
    ASSERT_NE(rows.CurrentEdit(), nullptr);
    TCustomTreeEdit& edit = *rows.CurrentEdit()->Edit();
    edit.setFocus();
    const QPointF point{4, edit.height() / 2.0};
    QMouseEvent click{
        QEvent::MouseButtonDblClick, point, edit.mapToGlobal(point), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier};
    QCoreApplication::sendEvent(&edit, &click);
    ASSERT_NE(ComponentToText(*scale), before);
    ASSERT_TRUE(edit.isVisible() && edit.hasFocus());

    window_->ExecuteCommand(TCommonActionType::Undo);
    rows.Rebuild();
    ProcessEvents();
    EXPECT_EQ(ComponentToText(*scale), before);
}

// An action deleted from an element of a template goes from the schemes based on it too.
TEST_F(DesignerWindows, AnActionDeletedInATemplateGoesFromItsOpenDependent) {
    constexpr std::int32_t kTemplateId = 7;
    TOtherItem treeItem;
    TreeItemOnly item{treeItem};
    Owned<TDesignScheme> owned = NewOwned<TDesignScheme>();
    TDesignScheme& templ = *owned;
    templ.SetName("Scheme1");
    templ.SetUnitId(kTemplateId);
    templ.SetTreeItem(&item);
    auto* const button = New<TMsButton>(&templ);
    button->SetName("Button1");
    button->SetParent(&templ);
    button->SetOrigRect({10, 10, 90, 40});
    TSchemeEditors& registry = FindOrAddSchemeEditors("{1}");
    registry.AddScheme(std::move(owned));

    TfmSchemeTemplateDesigner templateWindow;
    registry.AddEditor(templateWindow.Model());
    templateWindow.Model().SetTemplate(&templ);
    TfrObjectInspectorScheme inspector;
    inspector.SetEditor(&templateWindow);
    templateWindow.Designer().SetSelection({button});
    inspector.FillSelection();
    TMsComponentEventInspector& events = inspector.Events();
    ASSERT_FALSE(events.Containers().empty());
    const std::uint8_t kind = events.Containers().front().eventKind;
    TVelCustomExecItem& action = button->GetEventExecutor(kind)->GetAction(
        button->GetEventExecutor(kind)->AddAction(TActionType::atCloseScheme));
    action.SetName("CloseScheme1");

    TfmSchemeDesigner dependentWindow;
    Owned<TDesignScheme> dependent = NewOwned<TDesignScheme>();
    TextToScheme(*dependent, SchemeToText(templ));
    dependent->SetUnitId(8);
    dependent->SetTemplateId(kTemplateId);
    dependent->SetTreeItem(&item);
    TDesignScheme& scheme = *dependent;
    registry.AddEditor(dependentWindow.Model());
    dependentWindow.Model().SetScheme(std::move(dependent));
    auto& inherited = dynamic_cast<TMsButton&>(*scheme.FindNestedComponent("Button1"));
    ASSERT_EQ(inherited.GetEventExecutor(kind)->GetActionCount(), 1);

    inspector.FillSelection();
    events.setCurrentItem(events.topLevelItem(0)->child(0));
    ASSERT_EQ(events.CurrentAction(), &action);
    EXPECT_EQ(events.EditorOf(events.currentItem())->GetAttributes() & attrDialog, 0) << "closing has no parameters";
    events.DeleteAction();
    EXPECT_EQ(button->GetEventExecutor(kind)->GetActionCount(), 0);
    EXPECT_EQ(inherited.GetEventExecutor(kind)->GetActionCount(), 0);
    EXPECT_TRUE(scheme.Modified());
    inspector.SetEditor(nullptr);
}

// The action commands and the sort order show on their own pages only.
TEST_F(DesignerWindows, TheInspectorsActionCommandsShowOnTheActionsPageAlone) {
    TfrObjectInspectorScheme inspector;
    inspector.SetEditor(window_.get());
    inspector.PageControl().setCurrentIndex(0);
    UpdateAllActions();
    EXPECT_FALSE(inspector.aNew().isVisible());
    EXPECT_FALSE(inspector.aDelete().isVisible());
    EXPECT_TRUE(inspector.aProps_Sort().isVisible());
    inspector.PageControl().setCurrentIndex(1);
    UpdateAllActions();
    EXPECT_TRUE(inspector.aNew().isVisible());
    EXPECT_TRUE(inspector.aDown().isVisible());
    EXPECT_FALSE(inspector.aProps_Sort().isVisible());

    // A selected element's events show with none current: an action is added once an event is picked.
    window_->Designer().SetSelection(TComponentSelection{&AddButton("Button1", {10, 10, 90, 40})});
    inspector.FillSelection();
    UpdateAllActions();
    EXPECT_EQ(inspector.Events().CurrentContainer(), nullptr);
    EXPECT_FALSE(inspector.aNew().isEnabled());
    inspector.Events().setCurrentItem(inspector.Events().topLevelItem(0));
    UpdateAllActions();
    EXPECT_EQ(inspector.Events().CurrentContainer(), &inspector.Events().Containers().front());
    EXPECT_TRUE(inspector.aNew().isEnabled());
    EXPECT_FALSE(inspector.aDelete().isEnabled());
}

// The variable inspector shows the current variable of its scheme, and nothing once that scheme is gone.
TEST_F(DesignerWindows, TheVariableInspectorLetsGoOfAVariableWhoseSchemeIsGone) {
    TfrObjectInspectorSchemeActionVar inspector;
    window_->ActivateDesigner();
    const TVarEditContext context{.scheme = &Scheme(), .designer = &window_->Designer()};
    TSchemeVar& level = AddSchemeVar(context, TVarGroup::Local);
    NotifyDesignEvent(kEveryChannel, DesignEvent::VariableSelected, &Scheme(), &window_->Designer(), &level);
    ASSERT_EQ(inspector.Grid().Components().size(), 1u);
    EXPECT_EQ(FromQt(inspector.cbObjects().currentText()), FromQt(ToQt(level.Name())));
    window_.reset();
    EXPECT_TRUE(inspector.Grid().Components().empty());
    EXPECT_EQ(inspector.Grid().topLevelItemCount(), 0);
    inspector.RefreshValues();
}

// The object inspector empties both its grids when its window goes.
TEST_F(DesignerWindows, TheObjectInspectorEmptiesWhenItsWindowGoes) {
    TfrObjectInspectorScheme inspector;
    inspector.SetEditor(window_.get());
    TMsButton& button = AddButton("Button1", {10, 10, 90, 40});
    window_->Designer().SelectComponent(&button);
    ASSERT_EQ(inspector.Properties().Components().size(), 1u);
    ASSERT_FALSE(inspector.Events().Containers().empty());
    window_.reset();
    EXPECT_TRUE(inspector.Properties().Components().empty());
    EXPECT_EQ(inspector.Properties().topLevelItemCount(), 0);
    EXPECT_TRUE(inspector.Events().Containers().empty());
    EXPECT_EQ(inspector.Events().topLevelItemCount(), 0);
    EXPECT_EQ(inspector.GetEditor(), nullptr);
}

TEST_F(DesignerWindows, TheVariableListAddsRenamesAndExportsItsGroup) {
    TfrSchemeVarList list;
    list.SetScheme(&Scheme(), &window_->Designer());
    QTreeWidget& tree = list.vtVars();
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    tree.setCurrentItem(tree.topLevelItem(1));
    SendKey(tree, Qt::Key_Insert);
    ASSERT_EQ(Scheme().GetLocalVars().Count(), 1);
    TSchemeVar& var = Scheme().GetLocalVars().GetVar(0);
    EXPECT_EQ(list.FocusedVar(), &var);

    const TVarEditContext context{.scheme = &Scheme(), .designer = &window_->Designer()};
    EXPECT_TRUE(ApplyVarCell(context, var, TVarColumn::Name, "Level1"));
    EXPECT_TRUE(ApplyVarCell(context, var, TVarColumn::Name, "LEVEL1")) << "a change of case alone is taken";
    for (const std::string_view refused : {"_Level", "Level 2", "Level-2", "2Level"})
        EXPECT_FALSE(ApplyVarCell(context, var, TVarColumn::Name, refused)) << refused;
    AddSchemeVar(context, TVarGroup::In).SetVarName("Flow");
    EXPECT_FALSE(ApplyVarCell(context, var, TVarColumn::Name, "flow"));
    ASSERT_FALSE(messageBoxes.empty());
    EXPECT_NE(messageBoxes.back().text.find("входная переменная"_cp), std::string::npos);
    EXPECT_EQ(var.Name(), "LEVEL1");

    tree.setCurrentItem(tree.topLevelItem(1));
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "Station_LocalVars.svf";
    list.ExportTo(file);
    const std::string text = ReadWholeFile(file).value_or("");
    std::filesystem::remove(file);
    EXPECT_NE(text.find("VelMnemoVar_2"), std::string::npos);
    EXPECT_NE(text.find("LEVEL1"), std::string::npos);
    EXPECT_EQ(text.find("Flow"), std::string::npos) << "only the local group";
}

// What the inspector changes in a variable shows in its row of the list.
TEST_F(DesignerWindows, TheVariableListShowsAVariableChangedElsewhere) {
    TfrSchemeVarList list;
    list.SetScheme(&Scheme(), &window_->Designer());
    const TVarEditContext context{.scheme = &Scheme(), .designer = &window_->Designer()};
    TSchemeVar& var = AddSchemeVar(context, TVarGroup::Local);
    list.SetScheme(nullptr, nullptr);
    list.SetScheme(&Scheme(), &window_->Designer());
    QTreeWidgetItem* const row = list.vtVars().topLevelItem(1)->child(0);
    ASSERT_NE(row, nullptr);
    var.SetVarName("Level1");
    var.SetDescript("level");
    window_->Designer().Modified();
    EXPECT_EQ(FromQt(row->text(0)), "Level1");
    EXPECT_EQ(FromQt(row->text(1)), "level");
}

// What the list changes in a variable shows in the variable inspector.
TEST_F(DesignerWindows, TheVariableInspectorShowsACellChangedInTheList) {
    TfrObjectInspectorSchemeActionVar inspector;
    window_->ActivateDesigner();
    TfrSchemeVarList list;
    list.SetScheme(&Scheme(), &window_->Designer());
    const TVarEditContext context{.scheme = &Scheme(), .designer = &window_->Designer()};
    TSchemeVar& var = AddSchemeVar(context, TVarGroup::Local);
    NotifyDesignEvent(kEveryChannel, DesignEvent::VariableSelected, &Scheme(), &window_->Designer(), &var);
    // By the property's name: the caption may be an alias that another test registered.
    const auto description = [&] {
        TVelObjectInspector& grid = inspector.Grid();
        for (QTreeWidgetItemIterator row{&grid}; *row != nullptr; ++row) {
            const TVelPropertyEditor* const editor = grid.EditorOf(*row);
            if (editor != nullptr && editor->GetPropInfo() != nullptr && editor->GetPropInfo()->Name() == "Descript")
                return FromQt((*row)->text(1));
        }
        return std::string{"(no row)"};
    };
    ASSERT_EQ(description(), "");
    list.ApplyCell(var, TVarColumn::Descript, "level");
    EXPECT_EQ(description(), "level");
    EXPECT_TRUE(Scheme().Modified());
}

// Save in the list saves the scheme: the window that holds the list passes it on to the scheme's editor.
class SavingEditor : public ICommonActionTarget {
public:
    int saved = 0;
    bool IsActive() override { return false; }
    bool CanExecuteCommand(TCommonActionType /*command*/) override { return true; }
    void ExecuteCommand(TCommonActionType command) override { saved += command == TCommonActionType::Save; }
    bool HandlesCommand(TCommonActionType command) override { return command == TCommonActionType::Save; }
};

class PanelWindow : public QWidget, public ICommonCommandRelay {
public:
    SavingEditor editor;
    ICommonActionTarget* CommandView(TCommonActionType /*command*/) override { return &editor; }
};

TEST_F(DesignerWindows, SaveInTheVariableListSavesTheScheme) {
    PanelWindow window;
    auto* const list = new TfrSchemeVarList{&window};
    list->SetScheme(&Scheme(), &window_->Designer());
    const TVarEditContext context{.scheme = &Scheme(), .designer = &window_->Designer()};
    AddSchemeVar(context, TVarGroup::Local);
    ASSERT_TRUE(Scheme().Modified());
    ASSERT_TRUE(list->CanExecuteCommand(TCommonActionType::Save));
    list->ExecuteCommand(TCommonActionType::Save);
    EXPECT_EQ(window.editor.saved, 1);
}

// The add button has no command of its own: a press on it opens its menu, whose items add the variables.
TEST_F(DesignerWindows, APressOnTheAddButtonOpensItsMenu) {
    TfrSchemeVarList list;
    list.SetScheme(&Scheme(), &window_->Designer());
    list.resize(600, 300);
    Show(list);
    list.vtVars().setCurrentItem(list.vtVars().topLevelItem(1));
    QToolButton* add = nullptr;
    for (QToolButton* const button : list.findChildren<QToolButton*>()) {
        if (button->text() == ToQt("Добавить переменную"_cp)) add = button;
    }
    ASSERT_NE(add, nullptr);
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* const menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;
        opened = true;
        for (QAction* const item : menu->actions()) {
            if (item->text() == ToQt("&Локальная переменная"_cp)) menu->setActiveAction(item);
        }
        SendKey(*menu, Qt::Key_Return);
    });
    const QPoint middle = add->rect().center();
    QMouseEvent press{QEvent::MouseButtonPress, middle,         add->mapToGlobal(middle),
                      Qt::LeftButton,           Qt::LeftButton, Qt::NoModifier};
    QCoreApplication::sendEvent(add, &press);
    ProcessEvents();
    EXPECT_TRUE(opened);
    EXPECT_EQ(Scheme().GetLocalVars().Count(), 1);
}

TEST_F(DesignerWindows, DeletingTheLastInputVariableFocusesTheLocalGroup) {
    TfrSchemeVarList list;
    list.SetScheme(&Scheme(), &window_->Designer());
    QTreeWidget& tree = list.vtVars();
    tree.setCurrentItem(tree.topLevelItem(0));
    list.AddVar(TVarGroup::In);
    list.DeleteFocused();
    EXPECT_EQ(Scheme().GetInVars().Count(), 0);
    EXPECT_EQ(tree.currentItem(), tree.topLevelItem(1));
}

// The main window's status bar counts the scheme's elements and the selected ones; the scheme itself is none.
TEST_F(DesignerWindows, TheStatusBarCountsAreTheSchemesElementsAndTheSelectedOnes) {
    TMsButton& first = AddButton("Button1", {10, 10, 90, 40});
    TMsButton& second = AddButton("Button2", {10, 50, 90, 80});
    AddButton("Button3", {10, 90, 90, 120});
    EXPECT_EQ(window_->GetItemsCount(), 3);
    window_->Designer().SetSelection({&first, &second});
    EXPECT_EQ(window_->GetSelCount(), 2);
    window_->Designer().SelectComponent(&first);
    EXPECT_EQ(window_->GetSelCount(), 1);
    window_->Designer().SelectComponent(&Scheme());
    EXPECT_EQ(window_->GetSelCount(), 0) << "the scheme itself is selected";
    EXPECT_EQ(window_->GetItemsCount(), 3);
}

// The project tree renames a scheme by setting its tab's plain caption; the window's status brings back the mark.
TEST_F(DesignerWindows, AModifiedSchemeKeepsItsMarkAfterARename) {
    TVelTabSheet sheet;
    window_->setParent(&sheet);
    Scheme().SetModified(true);
    EXPECT_EQ(sheet.GetCaption(), "Station*");
    Scheme().SetUnitName("Pumps");
    sheet.SetCaption("Pumps");
    NotifyDesignEvent(kEveryChannel, DesignEvent::SchemeRenamed, &Scheme());
    EXPECT_EQ(sheet.GetCaption(), "Pumps*");
    window_->setParent(nullptr);
}

// A template's window keeps the mark through a rename just as a scheme's does.
TEST_F(DesignerWindows, AModifiedTemplateKeepsItsMarkAfterARename) {
    TOtherItem treeItem;
    TreeItemOnly item{treeItem};
    Owned<TDesignScheme> owned = NewOwned<TDesignScheme>();
    TDesignScheme& templ = *owned;
    templ.SetUnitName("Frame");
    templ.SetUnitId(7);
    templ.SetTreeItem(&item);
    TSchemeEditors& registry = FindOrAddSchemeEditors("{2}");
    registry.AddScheme(std::move(owned));
    TVelTabSheet sheet;
    TfmSchemeTemplateDesigner templateWindow;
    registry.AddEditor(templateWindow.Model());
    templateWindow.Model().SetTemplate(&templ);
    templateWindow.setParent(&sheet);
    templ.SetModified(true);
    ASSERT_EQ(sheet.GetCaption(), "Frame*");
    templ.SetUnitName("Border");
    sheet.SetCaption("Border");
    NotifyDesignEvent(kEveryChannel, DesignEvent::SchemeRenamed, &templ);
    EXPECT_EQ(sheet.GetCaption(), "Border*");
    templateWindow.setParent(nullptr);
}

TEST_F(DesignerWindows, AReadOnlyWindowCopiesAndClosesWithoutAQuestion) {
    TMsButton& button = AddButton("Button1", {10, 10, 90, 40});
    Scheme().SetReadOnly(true);
    window_->Designer().SelectComponent(&button);
    EXPECT_TRUE(window_->CanExecuteCommand(TCommonActionType::Copy));
    EXPECT_FALSE(window_->CanExecuteCommand(TCommonActionType::Paste));
    EXPECT_FALSE(window_->CanExecuteCommand(TCommonActionType::Delete));
    EXPECT_FALSE(window_->CanExecuteCommand(TCommonActionType::Save));
    EXPECT_TRUE(window_->CanClose());
    EXPECT_TRUE(messageBoxes.empty());
}

// A menu bar in its keyboard navigation holds the keyboard for the window it took it from, and for no other.
TEST_F(DesignerWindows, AMenuBarHoldingTheKeyboardKeepsTheCommandsOfTheWindowItTookItFrom) {
    TMsButton& button = AddButton("Button1", {10, 10, 90, 40});
    window_->Designer().SelectComponent(&button);
    QWidget frame;
    struct Lent {  // the window goes back to the fixture before the frame is freed, whatever fails
        TfmSchemeDesigner& window;
        ~Lent() { window.setParent(nullptr); }
    } lent{*window_};
    auto* const layout = new QVBoxLayout{&frame};
    auto* const bar = new QMenuBar{&frame};
    bar->addMenu(QStringLiteral("Edit"));
    auto* const other = new QLineEdit{&frame};
    layout->addWidget(bar);
    layout->addWidget(window_.get());
    layout->addWidget(other);
    window_->show();
    Show(frame);
    const auto focus = [&](QWidget& widget, Qt::FocusReason reason) {
        widget.setFocus(reason);
        ASSERT_TRUE(ProcessEventsUntil([&] { return widget.hasFocus(); }));
    };

    focus(*window_, Qt::OtherFocusReason);
    ASSERT_TRUE(window_->IsActive());
    focus(*bar, Qt::MenuBarFocusReason);
    EXPECT_TRUE(window_->IsActive());
    EXPECT_TRUE(window_->CanExecuteCommand(TCommonActionType::Delete));
    focus(*other, Qt::OtherFocusReason);
    EXPECT_FALSE(window_->IsActive());
    focus(*bar, Qt::MenuBarFocusReason);
    EXPECT_FALSE(window_->IsActive());
    focus(*window_, Qt::OtherFocusReason);
    EXPECT_TRUE(window_->IsActive());
}

TEST_F(DesignerWindows, AnExportThatCannotBeWrittenIsReported) {
    TfrSchemeVarList list;
    list.SetScheme(&Scheme(), &window_->Designer());
    list.vtVars().setCurrentItem(list.vtVars().topLevelItem(1));
    list.AddVar(TVarGroup::Local);
    list.ExportTo("/nonexistent-folder/x.svf");
    ASSERT_FALSE(messageBoxes.empty());
    EXPECT_EQ(messageBoxes.back().icon, TMessageIcon::Error);
}

TEST_F(DesignerWindows, TheVariableListEmptiesWhenItsWindowCloses) {
    TfrSchemeVarList list;
    window_->ActivateDesigner();
    ASSERT_EQ(list.vtVars().topLevelItemCount(), 2) << "it follows the active designer";
    window_.reset();
    NotifyDesignEvent(kEveryChannel, DesignEvent::DesignerActivated);
    EXPECT_EQ(list.vtVars().topLevelItemCount(), 0);
}

TEST_F(DesignerWindows, PasteTakesTheFirstOfTheCopiedVariablesWithItsDescription) {
    TfrSchemeVarList list;
    list.SetScheme(&Scheme(), &window_->Designer());
    const TVarEditContext context{.scheme = &Scheme(), .designer = &window_->Designer()};
    TSchemeVar& level = AddSchemeVar(context, TVarGroup::In);
    level.SetVarName("Level");
    level.SetDescript("Уровень"_cp);
    TSchemeVar& flow = AddSchemeVar(context, TVarGroup::In);
    flow.SetVarName("Flow");
    TSchemeVar* const both[] = {&level, &flow};
    ASSERT_TRUE(SetClipboardTransferText(transfer_format::kMnemoVar, VarsToTransferText(context, both, "", "")));
    list.SetScheme(nullptr, nullptr);
    list.SetScheme(&Scheme(), &window_->Designer());
    list.vtVars().setCurrentItem(list.vtVars().topLevelItem(1));
    ASSERT_TRUE(list.CanExecuteCommand(TCommonActionType::Paste));
    list.ExecuteCommand(TCommonActionType::Paste);
    ASSERT_EQ(Scheme().GetLocalVars().Count(), 1);
    const TSchemeVar& copy = Scheme().GetLocalVars().GetVar(0);
    EXPECT_EQ(copy.Name(), "Level1");
    EXPECT_EQ(copy.Descript(), "Уровень"_cp);
}

TEST_F(DesignerWindows, RenamingAVariableRenamesItInTheConditionOfAValueView) {
    auto* const view = New<TMsViewValue>(&Scheme());
    view->SetName("ViewValue1");
    view->SetParent(&Scheme());
    const TVarEditContext context{.scheme = &Scheme(), .designer = &window_->Designer()};
    TSchemeVar& level = AddSchemeVar(context, TVarGroup::Local);
    ASSERT_TRUE(ApplyVarCell(context, level, TVarColumn::Name, "Level"));
    view->GetValueConditions().SetSrcKind(TSchemeDataSourceKind::skVar);
    view->GetValueConditions().SetSrcVarName("Level");
    ASSERT_TRUE(ApplyVarCell(context, level, TVarColumn::Name, "Tank"));
    EXPECT_EQ(view->GetValueConditions().SrcVarName(), "Tank");
    EXPECT_TRUE(Scheme().Modified());
}

TEST_F(DesignerWindows, TheSchemeMenuMergesThreeMenusAndTheTreeFillsItsTemplates) {
    TOtherItem treeItem;
    TreeItemOnly item{treeItem};
    Scheme().SetTreeItem(&item);
    QMenu* filled = nullptr;
    TdmSchemeMenuActions::FillTemplates = [&](ISchemeTreeItem& asked, QMenu& menu) {
        EXPECT_EQ(&asked, &item);
        filled = &menu;
    };
    QMenu* const menu = window_->GetMainMenu(true);
    TdmSchemeMenuActions::FillTemplates = nullptr;

    ASSERT_NE(menu, nullptr);
    std::vector<std::pair<std::string, int>> tops;
    for (QAction* const top : menu->actions()) tops.emplace_back(FromQt(top->text()), GroupIndex(*top));
    const std::vector<std::pair<std::string, int>> expected{
        {"&Проект"_cp, 30}, {"Мнемос&хема"_cp, 31}, {"Форм&ат"_cp, 33}};
    EXPECT_EQ(tops, expected);
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(FromQt(filled->title()), "Создать &мнемосхему"_cp);
    // The tree's commands find the scheme's item through the window, and through the palette beside it.
    EXPECT_EQ(window_->GetSelectedItem(0), &treeItem);
    TfrElementPaletteScheme palette;
    palette.AttachEditor(window_.get());
    EXPECT_EQ(palette.GetSelectedItem(0), &treeItem);
    EXPECT_EQ(palette.GetSelectedItem(IDataTreeView::kFocusedOnly), nullptr);
    Scheme().SetTreeItem(nullptr);
}

// The scheme menu's copies of the project commands read as the scheme menu has them, not as the tree's own.
TEST_F(DesignerWindows, TheSchemeMenuWordsTheProtectionAndLogCommandsItsOwnWay) {
    auto& factories = Plugins().actions;
    const auto previous = factories;
    for (const char* const name : {"ProtectProject1", "ProjectEventLog1"}) {
        factories[name] = [name](QObject* parent) {
            auto* const action = new Action{parent, "tree caption", "tree hint"};
            action->setObjectName(name);
            return action;
        };
    }
    TdmSchemeMenuActions menus;
    factories = previous;
    std::map<std::string, std::pair<std::string, std::string>> found;
    for (QAction* const action : menus.MainMenus().front()->actions()) {
        if (!action->objectName().isEmpty())
            found[action->objectName().toStdString()] = {FromQt(action->text()), FromQt(action->statusTip())};
    }
    EXPECT_EQ(found["ProtectProject1"].first, "&Включить защиту паролем"_cp);
    EXPECT_EQ(found["ProjectEventLog1"].first, "tree caption");
    EXPECT_EQ(found["ProjectEventLog1"].second, "Просмотр журнала изменений выбранного проекта"_cp);
}

TEST_F(DesignerWindows, APointOfTheTreeIsKnownByItsItemAndNothingElseIs) {
    TfrSchemeVarList list;
    TPointItem point;
    point.SetItemId(42);
    TOtherItem other;
    other.SetItemId(7);
    ASSERT_TRUE(list.PointIdOf);
    EXPECT_EQ(list.PointIdOf(point), 42);
    EXPECT_EQ(list.PointIdOf(other), 0);
    EXPECT_EQ(list.PointIdOf(Scheme()), 0);
}

// A clipboard that takes nothing.
class RefusingClipboard : public IClipboard {
public:
    void SetText(std::string_view, std::string_view) override { throw Exception{"busy"}; }
    std::string Text() override { return {}; }
    bool HasText() override { return false; }
    bool HasFormat(std::string_view) override { return false; }
};

TEST_F(DesignerWindows, ACutThatCannotReachTheClipboardKeepsTheVariable) {
    TfrSchemeVarList list;
    list.SetScheme(&Scheme(), &window_->Designer());
    list.vtVars().setCurrentItem(list.vtVars().topLevelItem(1));
    list.AddVar(TVarGroup::Local);
    RefusingClipboard refusing;
    IClipboard* const previous = InstallClipboard(&refusing);
    list.ExecuteCommand(TCommonActionType::Cut);
    InstallClipboard(previous);

    EXPECT_EQ(Scheme().GetLocalVars().Count(), 1);
    ASSERT_FALSE(messageBoxes.empty());
    EXPECT_NE(messageBoxes.back().text.find("Не удается удалить в буфер обмена"_cp), std::string::npos);
}

TEST(SchemeDesignerRegistration, TheInspectorMovesAnElementThroughItsOriginalRectangle) {
    RegisterSchemeClasses();
    RegisterShapeClasses();
    RegisterSchemeDesigner();
    Owned<TMsRectangle> rectangle = NewOwned<TMsRectangle>();
    const PropertyInfo* const left = rectangle->Class().FindProperty("Left");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(GetEditorClass(*left, *rectangle), &EditorClassOf<TVelLeftProperty>());
}

TEST_F(DesignerWindows, TheMainWindowsLayoutAndTurnToolBarsFindEveryActionTheyAreLent) {
    RegisterSchemeDesigner();
    for (const char* name :
         {"VisualAlignLeftAction1", "VisualAlignHorzCenterAction1", "VisualSendToBackAction1", "RotateObjectClockWise",
          "RotateObjectCounterClockWise", "FlipObjectVert", "FlipObjectHorz"}) {
        const auto& lent = Plugins().placedActions[name];
        ASSERT_TRUE(lent) << name;
        EXPECT_NE(lent(), nullptr) << name;
    }
}

TEST_F(DesignerWindows, OnlyTheDescriptionAndDataTypeColumnsMoveByTheirHeaders) {
    TfrSchemeVarList list;
    QHeaderView& header = *list.vtVars().header();
    header.moveSection(header.visualIndex(0), 3);  // "Имя"
    EXPECT_EQ(header.visualIndex(0), 0);
    header.moveSection(header.visualIndex(4), 0);  // "Тип данных"
    EXPECT_EQ(header.visualIndex(4), 0);
}

TEST_F(DesignerWindows, ADesignerWindowKeepsTheDesignersFilesInTheWorkbenchsSettingsFolder) {
    SetDesignerSettingsFolder({});
    const TfmSchemeTemplateDesigner window;
    EXPECT_EQ(DesignerSettingsFolder(), WorkbenchSettingsFolder());
    EXPECT_EQ(CustomColorsFile(), GetColorsFileName({}).string());
}

}  // namespace
}  // namespace velmora
