#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSizeGrip>
#include <QStringList>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <tuple>

#include "desktop/common/grid/grid_edit.h"
#include "desktop/common/grid/grid_view.h"
#include "desktop/mimic/actions/event_executor.h"
#include "desktop/mimic/controls/sound_element.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "desktop/trends/views/line_trends.h"
#include "desktop/workbench/mimic_designer/dialogs/channel_groups_dialog.h"
#include "desktop/workbench/mimic_designer/dialogs/condition_dialogs.h"
#include "desktop/workbench/mimic_designer/dialogs/exec_items_editor.h"
#include "desktop/workbench/mimic_designer/dialogs/popup_menu_dialog.h"
#include "desktop/workbench/mimic_designer/dialogs/program_dialogs.h"
#include "desktop/workbench/mimic_designer/dialogs/scheme_trend_channels.h"
#include "desktop/workbench/mimic_designer/dialogs/send_dialogs.h"
#include "desktop/workbench/mimic_designer/dialogs/status_bits_dialog.h"
#include "desktop/workbench/mimic_designer/dialogs/text_dialogs.h"
#include "desktop/workbench/mimic_designer/dialogs/zone_dialog.h"
#include "desktop/workbench/mimic_designer/model/design_scheme.h"
#include "desktop/workbench/mimic_designer/model/scheme_item_link.h"
#include "platform/base/exception.h"
#include "platform/base/scope_exit.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

class ElementDialogs : public testing::Test, public UiTestBed {
protected:
    ElementDialogs() {
        RegisterSchemeClasses();
        RegisterDesignSchemeClasses();
        scheme = NewOwned<TDesignScheme>();
        executor = New<TVelOnClickEventExecutor>(scheme.Get());
    }

    template <class T>
    T& Add(TActionType type) {
        return static_cast<T&>(executor->GetAction(executor->AddAction(type)));
    }

    // Runs the edit with `answer` working the dialog once it is shown.
    template <class Dialog>
    bool Edit(const std::vector<TObject*>& items, const std::function<void(Dialog&)>& answer) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* const dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seen = true;
            answer(*dialog);
        });
        const bool result = EditExecItems(items, scheme.Get());
        EXPECT_TRUE(seen);
        return result;
    }

    bool ChooseFile(TFileDialog& dialog) override {
        chosenFilterIndex = dialog.filterIndex;
        dialog.fileName = chosenFile;
        return true;
    }

    Owned<TDesignScheme> scheme;
    TVelOnClickEventExecutor* executor = nullptr;
    std::string chosenFile;
    int chosenFilterIndex = 0;
};

TEST_F(ElementDialogs, RunProgramWritesEveryItemOfItsClassAndCancelNone) {
    auto& first = Add<TVelRunProgramExecItem>(TActionType::atRunProgram);
    auto& second = Add<TVelRunProgramExecItem>(TActionType::atRunProgram);
    auto& other = Add<TVelOpenFileExecItem>(TActionType::atOpenFile);
    first.SetCommandLine("report -d");
    const std::vector<TObject*> items{&first, &other, &second};

    chosenFile = "/opt/plant tools/report";
    EXPECT_FALSE(Edit<TfmRunProgramDlg>(items, [](TfmRunProgramDlg& dialog) {
        dialog.btCommandLine().click();
        dialog.btCancel().click();
    }));
    EXPECT_EQ(first.GetParams().commandLine, "report -d");
    EXPECT_EQ(second.GetParams().commandLine, "");

    EXPECT_TRUE(Edit<TfmRunProgramDlg>(items, [](TfmRunProgramDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), ToQt("Запустить программу"_cp));
        EXPECT_EQ(dialog.edCommandLine().Text(), "report -d");
        dialog.btCommandLine().click();
        dialog.cbStopOnError().setChecked(true);
        dialog.btOk().click();
    }));
    EXPECT_EQ(chosenFilterIndex, 2) << "the dialog opens on all files";
    for (auto* const item : {&first, &second}) {
        EXPECT_EQ(item->GetParams().commandLine, "\"/opt/plant tools/report\"");
        EXPECT_TRUE(item->GetParams().stopOnError);
    }
    EXPECT_EQ(other.GetParams().fileName, "") << "an item of another class is skipped";
    EXPECT_EQ(ProgramPathToCommandLine("/usr/bin/top"), "/usr/bin/top");
}

TEST_F(ElementDialogs, OpenFileKeepsAVerbOutsideTheList) {
    auto& item = Add<TVelOpenFileExecItem>(TActionType::atOpenFile);
    TOpenFileParams params;
    params.operation = "printto";
    item.SetParams(params);
    chosenFile = "/srv/docs/a b.pdf";
    EXPECT_TRUE(Edit<TfmOpenFileDlg>({&item}, [](TfmOpenFileDlg& dialog) {
        EXPECT_EQ(dialog.edOperation().currentText(), "printto");
        dialog.btFileName().click();
        dialog.edParams().setText("-n 2");
        dialog.btOk().click();
    }));
    EXPECT_EQ(item.GetParams().operation, "printto");
    EXPECT_EQ(item.GetParams().fileName, "/srv/docs/a b.pdf") << "a file name is not quoted";
    EXPECT_EQ(item.GetParams().params, "-n 2");
}

TEST_F(ElementDialogs, SendValueConvertsTheConstantAndRefusesBadInput) {
    auto& item = Add<TVelSendValueExecItem>(TActionType::atSendValue);
    TSendActionParamsRec params = item.GetParams();
    params.srcKind = TSchemeDataSourceKind::skConst;
    params.srcValueTypeNo = TBasicType::Real;
    params.srcValue = TBasicValue::FromFloat32(2.5f);
    params.dstKind = TSchemeDataSourceKind::skEmpty;
    item.SetParams(params);
    EXPECT_FALSE(Edit<TfmSendValueDlg>({&item}, [&](TfmSendValueDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), ToQt("Установить значение"_cp));
        EXPECT_FALSE(dialog.edDstPointId().isEnabled());
        // REAL to BOOL converts the shown value instead of clearing it.
        dialog.cbSrcDataTypes().setCurrentIndex(dialog.cbSrcDataTypes().findText("BOOL"));
        EXPECT_EQ(FromQt(dialog.edSrcValue().text()), BasicValueToStr(TBasicType::Bool, TBasicValue::FromBool(true)));
        dialog.cbSrcDataTypes().setCurrentIndex(dialog.cbSrcDataTypes().findText("DINT"));
        dialog.edSrcValue().setText("4x");
        dialog.btOk().click();
        ASSERT_EQ(messageBoxes.size(), 1u) << "an error, the dialog stays";
        EXPECT_EQ(dialog.focusWidget(), &dialog.cbSrcDataTypes());
        // No in the question keeps the dialog open.
        dialog.edSrcValue().setText("9");
        answers.push_back(TModalResult::mrNo);
        dialog.btOk().click();
        ASSERT_EQ(messageBoxes.size(), 2u);
        EXPECT_NE(messageBoxes.back().text.find("- Не выбран приемник данных."_cp), std::string::npos);
        EXPECT_TRUE(dialog.isVisible());
        dialog.btCancel().click();
    }));
    EXPECT_EQ(item.GetParams().srcValueTypeNo, TBasicType::Real);
}

TEST_F(ElementDialogs, SendStatusOffersTheSixOperatorBits) {
    auto& item = Add<TVelSendStatusExecItem>(TActionType::atSendStatus);
    EXPECT_TRUE(Edit<TfmSendStatusDlg>({&item}, [&](TfmSendStatusDlg& dialog) {
        ASSERT_EQ(dialog.clbStatuses().count(), 6);
        EXPECT_EQ(FromQt(dialog.clbStatuses().item(0)->text()).substr(0, 4), "МАСК"_cp);
        dialog.rbSrc_Const().click();
        dialog.clbStatuses().item(1)->setCheckState(Qt::Checked);
        dialog.rbDst_Empty().click();
        answers.push_back(TModalResult::mrYes);
        dialog.btOk().click();
    }));
    EXPECT_EQ(item.GetParams().srcValue.AsUInt32(), 0x20000u);
    EXPECT_EQ(item.GetParams().dstKind, TSchemeDataSourceKind::skEmpty);
}

TEST_F(ElementDialogs, ConfirmationTextIsMultiLineAndCancelKeepsIt) {
    auto& item = Add<TVelConfirmExecItem>(TActionType::atConfirmation);
    item.SetConfirmText("Пуск?"_cp);
    EXPECT_TRUE(Edit<TfmInputTextDlg>({&item}, [](TfmInputTextDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), ToQt("Ввод текста"_cp));
        EXPECT_EQ(FromQt(dialog.PromptLabel().text()),
                  "Введите текст сообщения, который должен отображаться в диалоге."_cp);
        EXPECT_TRUE(dialog.Memo().textCursor().hasSelection());
        EXPECT_NE(dialog.findChild<QSizeGrip*>(), nullptr) << "the text dialog is resized by its grip";
        EXPECT_EQ(dialog.focusWidget(), &dialog.Memo()) << "typed on OK, a space closed the dialog";
        dialog.Memo().setPlainText(ToQt("Пуск\nнасоса?"_cp));
        dialog.OKButton().click();
    }));
    EXPECT_EQ(item.ConfirmText(), "Пуск\r\nнасоса?"_cp);
    EXPECT_FALSE(Edit<TfmInputTextDlg>({&item}, [](TfmInputTextDlg& dialog) {
        dialog.Memo().setPlainText("x");
        dialog.CancelButton().click();
    }));
    EXPECT_EQ(item.ConfirmText(), "Пуск\r\nнасоса?"_cp);
}

TEST_F(ElementDialogs, TextPlacePreselectsAndMovesTheSample) {
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* const dialog = dynamic_cast<TfmTextAlignDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        EXPECT_EQ(FromQt(dialog->cbAlign().currentText()), "Справа"_cp);
        EXPECT_EQ(FromQt(dialog->cbLayout().currentText()), "Внизу"_cp);
        const QRect client = dialog->Bevel().contentsRect();
        EXPECT_EQ(dialog->stSample().geometry().right(), client.left() + client.width() - 3 - 1);
        EXPECT_EQ(dialog->stSample().geometry().bottom(), client.top() + client.height() - 3 - 1);
        dialog->cbAlign().setCurrentIndex(dialog->cbAlign().findText(ToQt("Слева"_cp)));
        dialog->cbLayout().setCurrentIndex(dialog->cbLayout().findText(ToQt("Вверху"_cp)));
        EXPECT_EQ(dialog->stSample().pos(), client.topLeft() + QPoint(3, 3));
        dialog->btOk().click();
    });
    TPlace place = TPlace::pBottomRight;
    EXPECT_TRUE(TextPlaceDlg("Выберите параметры положения текста для элемента"_cp, place));
    EXPECT_TRUE(seen);
    EXPECT_EQ(place, TPlace::pTopLeft);
}

TEST_F(ElementDialogs, StatusBitsDropWhatIsNotOfferedAndTheMenuWorksEveryItem) {
    const auto run = [](std::uint32_t offered, std::uint32_t& selected,
                        const std::function<void(TfmSelectStatusesDlg&)>& act) {
        QTimer::singleShot(0, [&] { act(*dynamic_cast<TfmSelectStatusesDlg*>(QApplication::activeModalWidget())); });
        return ExecuteSelectStatusesDlg(offered, selected);
    };
    std::uint32_t selected = 0x10001;  // LL is not offered
    EXPECT_TRUE(run(0x3F0000, selected, [](TfmSelectStatusesDlg& dialog) {
        ASSERT_EQ(dialog.clbStatuses().count(), 6);
        EXPECT_EQ(dialog.clbStatuses().currentRow(), 0);
        dialog.StatusPopup().actions().at(3)->trigger();  // invert
        dialog.btOk().click();
    }));
    EXPECT_EQ(selected, 0x3E0000u);
    EXPECT_FALSE(run(0x3F0000, selected, [](TfmSelectStatusesDlg& dialog) {
        dialog.StatusPopup().actions().at(1)->trigger();  // clear all
        dialog.btCancel().click();
    }));
    EXPECT_EQ(selected, 0x3E0000u);
    EXPECT_TRUE(run(0, selected, [](TfmSelectStatusesDlg& dialog) {
        EXPECT_EQ(dialog.clbStatuses().count(), 0);
        dialog.btOk().click();
    }));
    EXPECT_EQ(selected, 0u);
}

TEST_F(ElementDialogs, StateConditionMasksItsValuesAndWritesEverySelectedCondition) {
    TGetEnabledExecItem first;
    TGetEnabledExecItem second;
    TGetDownExecItem other;
    first.SetValueCompareType(TValueCompareType::vctInterval);
    first.SetValue1(TBasicValue::FromFloat64(1.7));
    const std::vector<TObject*> items{&first, &other, &second};
    EXPECT_TRUE(Edit<TfmDisableConditionDlg>(items, [&](TfmDisableConditionDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), ToQt("Условие доступности"_cp));
        EXPECT_TRUE(dialog.edValue2().isEnabled());
        dialog.edValue2().setText("x");
        // The mask turns both texts into DINT, an unreadable one into its default.
        dialog.cbUseIntMask().click();
        EXPECT_EQ(dialog.cbDataType().currentText(), "DINT");
        EXPECT_FALSE(dialog.cbDataType().isEnabled());
        EXPECT_EQ(dialog.edValue().text(), "2");
        EXPECT_EQ(dialog.edValue2().text(), "0");
        // A reversed range is refused at the first value.
        dialog.btOk().click();
        ASSERT_EQ(messageBoxes.size(), 1u);
        EXPECT_EQ(dialog.focusWidget(), &dialog.edValue());
        dialog.edValue2().setText("9");
        dialog.cbValueCmpType().setCurrentIndex(1);  // "Равно"
        EXPECT_FALSE(dialog.edValue2().isEnabled());
        dialog.edValue().setText("y");
        dialog.btOk().click();
        ASSERT_EQ(messageBoxes.size(), 2u);
        EXPECT_EQ(dialog.focusWidget(), &dialog.edValue()) << "the type list is off while masking";
        dialog.edValue().setText("5");
        dialog.edIntMask().setText("$0F");
        answers.push_back(TModalResult::mrYes);  // no point chosen
        dialog.btOk().click();
    }));
    for (auto* const item : {&first, &second}) {
        EXPECT_EQ(item->ValueCompareType(), TValueCompareType::vctEqual);
        EXPECT_EQ(item->ValueTypeNo(), TBasicType::Dint);
        EXPECT_EQ(item->Value1().AsInt32(), 5);
        EXPECT_EQ(item->IntMask(), 0x0Fu);
    }
    EXPECT_EQ(other.ValueCompareType(), TValueCompareType::vctAny) << "a condition of another class is skipped";

    TMsPlayConditions play;
    EXPECT_FALSE(Edit<TfmDisableConditionDlg>({&play}, [](TfmDisableConditionDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), ToQt("Условие воспроизведения"_cp));
        EXPECT_FALSE(dialog.gbAdditional().isVisible());
        dialog.cbValueCmpType().setCurrentIndex(1);
        dialog.btCancel().click();
    }));
    EXPECT_EQ(play.ValueCompareType(), TValueCompareType::vctAny);
}

TEST_F(ElementDialogs, ConditionDialogsShowTheirSubjectOrElseTheirOwnCaption) {
    EXPECT_EQ(TfmDisableConditionDlg({}, false).windowTitle(), ToQt("Условие недоступности"_cp));
    EXPECT_EQ(TfmGetPoisitionDlg({}, TValueSourceVariant::Position).windowTitle(),
              ToQt("Источник данных для значения"_cp));
    EXPECT_EQ(TfmDisableConditionDlg({{}, "Условие видимости"_cp}, false).windowTitle(), ToQt("Условие видимости"_cp));
}

TEST(ZonePreview, MapsTheSpanAndDrawsAnEmptySpanAtTheLeftMargin) {
    EXPECT_EQ(ZonePreviewX(20, 20, 120, 300), 10);
    EXPECT_EQ(ZonePreviewX(120, 20, 120, 300), 290);
    EXPECT_EQ(ZonePreviewX(70, 20, 120, 300), 150);
    // The range and every zone end one value: nothing to divide by.
    EXPECT_EQ(ZonePreviewX(5, 5, 5, 300), 10);
    TIndicatorZones zones;
    zones.SetRange(0, 100);
    zones.SetAutoFill(false);
    zones.AddZone();
    zones.GetZone(0)->SetMin(-20);
    zones.GetZone(0)->SetMax(130);
    double low = 0;
    double high = 0;
    ZonePreviewSpan(zones, low, high);
    EXPECT_EQ(low, -20);
    EXPECT_EQ(high, 130);

    double number = 0;
    std::string error;
    EXPECT_FALSE(ParseZoneNumber(" 4x", number, error));
    EXPECT_EQ(error, " 4x - недопустимое число с плавающей точкой"_cp);
    TColor color{0};
    EXPECT_TRUE(ParseZoneColor("$0000FF", color, error));
    EXPECT_EQ(static_cast<std::int32_t>(color), 0xFF);
    EXPECT_FALSE(ParseZoneColor("Тёмно-ржавый"_cp, color, error));
    EXPECT_EQ(error, "Тёмно-ржавый - неизвестное название цвета"_cp);
}

TEST_F(ElementDialogs, ZonesFillTheRangeAndAWidthTypedLastIsCommittedByOk) {
    TIndicatorZones zones;
    zones.SetRange(0, 100);
    const auto run = [&](const std::function<void(TfmZoneParamsDlg&)>& act) {
        QTimer::singleShot(0, [&] { act(*dynamic_cast<TfmZoneParamsDlg*>(QApplication::activeModalWidget())); });
        return EditIndicatorZones(zones);
    };
    EXPECT_TRUE(run([&](TfmZoneParamsDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), ToQt("Параметры"_cp));
        EXPECT_FALSE(dialog.aDelete().isEnabled());
        EXPECT_FALSE(dialog.aEqualWidth().isEnabled());
        EXPECT_TRUE(dialog.aNew().isEnabled());
        EXPECT_FALSE(dialog.btApply().isVisible());
        dialog.aNew().trigger();
        dialog.aNew().trigger();
        ASSERT_EQ(dialog.Zones().ZoneCount(), 2);
        EXPECT_EQ(dialog.Zones().GetZone(0)->Max(), 50);
        EXPECT_EQ(dialog.Zones().GetZone(1)->Min(), 50);
        EXPECT_EQ(dialog.CurrentRow(), 1);
        // Letters in the width: the error, and the cell stays in edit with the zone unchanged.
        TGridView& grid = dialog.gvZones();
        grid.SetCursorCell(TGridCell{TfmZoneParamsDlg::colWidth, 0});
        grid.SetEditing(true);
        ASSERT_TRUE(grid.Editing());
        grid.Edit()->SetText("abc");
        dialog.btOk().click();
        ASSERT_EQ(messageBoxes.size(), 1u);
        EXPECT_EQ(messageBoxes.back().text, "abc - недопустимое число с плавающей точкой."_cp);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(grid.Editing());
        EXPECT_EQ(dialog.Zones().GetZone(0)->Width(), 50);
        // Enter in the cell commits it the same way: the plain error, no failure of the program, still in edit.
        EXPECT_THROW(grid.SetEditing(false), EAbort);
        ASSERT_EQ(messageBoxes.size(), 2u);
        EXPECT_EQ(messageBoxes.back().text, "abc - недопустимое число с плавающей точкой."_cp);
        EXPECT_TRUE(grid.Editing());
        // Enter reached OK before the cell was left: OK commits it.
        grid.Edit()->SetText("30");
        dialog.btOk().click();
    }));
    ASSERT_EQ(zones.ZoneCount(), 2);
    EXPECT_EQ(zones.GetZone(0)->Max(), 30);
    EXPECT_EQ(zones.GetZone(1)->Min(), 30);

    EXPECT_FALSE(run([&](TfmZoneParamsDlg& dialog) {
        answers.push_back(TModalResult::mrYes);
        dialog.aDeleteAll().trigger();
        EXPECT_EQ(dialog.Zones().ZoneCount(), 0);
        dialog.btCancel().click();
    }));
    EXPECT_EQ(zones.ZoneCount(), 2) << "Cancel leaves the element's zones";
}

TEST_F(ElementDialogs, PopupMenuCommandsActionsAndTheDefaultMark) {
    auto* const menu = New<TMsContextMenu>(scheme.Get());
    const auto run = [&](const std::function<void(TfmElementPopupParams&)>& act) {
        QTimer::singleShot(0, [&] { act(*dynamic_cast<TfmElementPopupParams*>(QApplication::activeModalWidget())); });
        return ExecuteElementPopupDlg(*menu, -1, -1);
    };
    EXPECT_TRUE(run([&](TfmElementPopupParams& dialog) {
        EXPECT_EQ(dialog.windowTitle(), ToQt("Редактор меню"_cp));
        for (int i = 0; i < 3; ++i) dialog.aEdit_AddItem().trigger();
        QTreeWidget& tree = dialog.tvMenu();
        ASSERT_EQ(tree.topLevelItemCount(), 3);
        EXPECT_EQ(FromQt(tree.topLevelItem(2)->text(0)), "Команда3"_cp);
        // A command renamed to nothing keeps its text; another name frees "Команда1" for the next.
        tree.topLevelItem(1)->setText(0, "");
        EXPECT_EQ(dialog.WorkingItems().GetItem(1).Text(), "Команда2"_cp);
        tree.topLevelItem(0)->setText(0, ToQt(" Пуск "_cp));
        EXPECT_EQ(dialog.WorkingItems().GetItem(0).Text(), "Пуск"_cp);
        dialog.aEdit_AddItem().trigger();
        EXPECT_EQ(dialog.WorkingItems().GetItem(3).Text(), "Команда1"_cp);

        dialog.aEdit_AddSeparator().trigger();
        EXPECT_FALSE(dialog.AddExecAction(TActionType::atSendValue)->isEnabled()) << "a separator takes no actions";
        EXPECT_FALSE(dialog.cbDefaultItem().isEnabled());

        // The default command keeps its bold mark when another moves past it.
        tree.setCurrentItem(tree.topLevelItem(1));
        dialog.cbDefaultItem().click();
        EXPECT_TRUE(dialog.WorkingItems().GetItem(1).Default());
        tree.setCurrentItem(tree.topLevelItem(0));
        dialog.aEdit_MoveDown().trigger();
        EXPECT_TRUE(tree.topLevelItem(0)->font(0).bold());
        EXPECT_FALSE(tree.topLevelItem(1)->font(0).bold());
        EXPECT_EQ(tree.currentItem(), tree.topLevelItem(1));

        dialog.AddExecAction(TActionType::atCloseScheme)->trigger();
        ASSERT_EQ(tree.topLevelItem(1)->childCount(), 1);
        EXPECT_EQ(tree.currentItem(), tree.topLevelItem(1)->child(0));
        EXPECT_FALSE(dialog.aExec_Props().isEnabled()) << "closing the window has no parameters";
        dialog.AddExecAction(TActionType::atSendValue)->trigger();
        EXPECT_TRUE(dialog.aExec_Props().isEnabled());
        answers.push_back(TModalResult::mrYes);
        dialog.aEdit_DeleteAllExecs().trigger();
        EXPECT_EQ(tree.topLevelItem(1)->childCount(), 0);
        EXPECT_EQ(tree.currentItem(), tree.topLevelItem(1));
        dialog.AddExecAction(TActionType::atExit)->trigger();
        dialog.btOk().click();
    }));
    ASSERT_EQ(menu->Items().Count(), 5);
    EXPECT_EQ(menu->Items().GetItem(0).Text(), "Команда2"_cp);
    EXPECT_TRUE(menu->Items().GetItem(0).Default());
    EXPECT_EQ(menu->Items().GetItem(1).Text(), "Пуск"_cp);
    ASSERT_NE(menu->Items().GetItem(1).ExecItems(), nullptr);
    ASSERT_EQ(menu->Items().GetItem(1).ExecItems()->GetActionCount(), 1);
    EXPECT_EQ(menu->Items().GetItem(1).ExecItems()->GetAction(0).ActionType(), TActionType::atExit);

    EXPECT_FALSE(run([&](TfmElementPopupParams& dialog) {
        answers.push_back(TModalResult::mrYes);
        dialog.tvMenu().setCurrentItem(dialog.tvMenu().topLevelItem(0));
        dialog.aEdit_DeleteAllItems().trigger();
        dialog.btCancel().click();
    }));
    EXPECT_EQ(menu->Items().Count(), 5) << "Cancel leaves the menu";
}

TEST_F(ElementDialogs, PopupMenuOpensOnTheAskedNodeOnly) {
    auto* const menu = New<TMsContextMenu>(scheme.Get());
    for (int i = 0; i < 2; ++i) menu->Items().AddItem();
    TMsMenuItem& second = menu->Items().GetItem(1);
    second.CreateExecutor();
    second.ExecItems()->AddAction(TActionType::atExit);
    const auto current = [&](int itemIndex, int actionIndex) {
        std::string text = "none";
        QTimer::singleShot(0, [&] {
            auto& dialog = *dynamic_cast<TfmElementPopupParams*>(QApplication::activeModalWidget());
            if (const QTreeWidgetItem* const node = dialog.tvMenu().currentItem()) text = FromQt(node->text(0));
            dialog.btCancel().click();
        });
        EXPECT_FALSE(ExecuteElementPopupDlg(*menu, itemIndex, actionIndex));
        return text;
    };
    EXPECT_EQ(current(-1, -1), "none");
    EXPECT_EQ(current(1, -1), "Команда2"_cp);
    EXPECT_EQ(current(1, 0), ActionTypeToText(TActionType::atExit));
}

// An action added from the button's menu leaves the keys with the tree: Enter there opens the action's parameters,
// where it would otherwise press OK and close the editor.
TEST_F(ElementDialogs, AnAddedActionGivesTheKeysBackToTheMenuTree) {
    auto* const menu = New<TMsContextMenu>(scheme.Get());
    QTimer::singleShot(0, [&] {
        auto& dialog = *dynamic_cast<TfmElementPopupParams*>(QApplication::activeModalWidget());
        dialog.aEdit_AddItem().trigger();
        QPushButton* add = nullptr;
        for (QPushButton* const button : dialog.findChildren<QPushButton*>()) {
            if (button->text() == ToQt("Добавить &действие"_cp)) add = button;
        }
        ASSERT_NE(add, nullptr);
        add->setFocus(Qt::OtherFocusReason);
        ProcessEvents();
        dialog.AddExecAction(TActionType::atSendValue)->trigger();
        ProcessEvents();
        EXPECT_EQ(QApplication::focusWidget(), &dialog.tvMenu());
        dialog.btCancel().click();
    });
    EXPECT_FALSE(ExecuteElementPopupDlg(*menu, -1, -1));
}

TEST(ChannelGroups, NamesAreUniqueWithoutCaseAndADraggedGroupTakesTheTargetsPlace) {
    TUserTrendViewChannelGroups groups;
    for (const char* name : {"A", "B", "C", "D"}) groups.Add().SetGroupName(name);
    std::string warning;
    EXPECT_FALSE(CheckGroupName(groups, 0, "", warning));
    EXPECT_EQ(warning, "Имя группы каналов не может быть пустым."_cp);
    EXPECT_FALSE(CheckGroupName(groups, 0, "b", warning));
    EXPECT_EQ(warning, "Имя группы \"b\" уже использовано."_cp);
    EXPECT_TRUE(CheckGroupName(groups, 0, "a", warning)) << "its own name in other letters";

    const auto order = [&] {
        std::string names;
        for (const TTrendViewChannelGroup& group : groups.Items()) names += group.GroupName();
        return names;
    };
    EXPECT_TRUE(DropTrendGroup(groups, 0, 2));  // before the target: after it
    EXPECT_EQ(order(), "BCAD");
    EXPECT_TRUE(DropTrendGroup(groups, 3, 1));  // after the target: before it
    EXPECT_EQ(order(), "BDCA");
    EXPECT_FALSE(DropTrendGroup(groups, 1, 1));
    EXPECT_EQ(TrendGroupText(groups, groups[0]), "B");
}

// A trend without groups of its own opens with every channel in the service group; its colour is offered only while
// a group's own node is chosen, not one of its channels.
TEST_F(ElementDialogs, ChannelGroupsOfferTheColourOnlyForAGroup) {
    const Owned<TLineTrendView> view = NewOwned<TLineTrendView>();
    view->Channels().SetChannelCount(2);
    view->SetGroupsMode(TChannelGroupsMode::cgUser);
    TfmTrendChannelGroupsDlg dialog;
    dialog.Load(*view);
    auto* const tree = dialog.findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* const service = tree->topLevelItem(0);
    EXPECT_EQ(FromQt(service->text(0)), "Остальные каналы"_cp);
    ASSERT_EQ(service->childCount(), 2);
    EXPECT_EQ(FromQt(service->child(0)->text(0)), "Канал не связан с точкой"_cp);
    QComboBox* colours = nullptr;
    for (QComboBox* const combo : dialog.findChildren<QComboBox*>()) {
        if (combo->count() == 21) colours = combo;
    }
    ASSERT_NE(colours, nullptr);
    tree->setCurrentItem(service);
    EXPECT_TRUE(colours->isEnabled());
    tree->setCurrentItem(service->child(1));
    EXPECT_FALSE(colours->isEnabled());
}

TEST_F(ElementDialogs, TrendChannelsOfVariablesAreCheckedAgainstTheScheme) {
    TSchemeVar& level = scheme->GetLocalVars().GetVar(scheme->GetLocalVars().AddVar("LEVEL"));
    level.SetVarDataType(TSchemeVarDataType::vdtLink);
    level.SetDescript("Уровень"_cp);
    EXPECT_EQ(TrendVarChannelText(scheme.Get(), "LEVEL"), "LEVEL, \"Уровень\""_cp);
    EXPECT_EQ(TrendVarChannelText(scheme.Get(), "GONE"), "Ошибка, \"Канал не связан с переменной\""_cp);
    TrendChannelRecord record;
    record.Kind = TTrendValueKind::tsVar;
    record.VarName = "GONE";
    EXPECT_EQ(CheckTrendVarChannel(scheme.Get(), record, 3), "Не найдена переменная GONE канала тренда 3"_cp);
    record.VarName = " ";
    EXPECT_EQ(CheckTrendVarChannel(scheme.Get(), record, 1), "Не задана переменная канала тренда 1"_cp);
    record.VarName = "LEVEL";
    EXPECT_EQ(CheckTrendVarChannel(scheme.Get(), record, 1), "");

    TSchemeVar& flow = scheme->GetInVars().GetVar(scheme->GetInVars().AddVar("FLOW"));
    flow.SetVarDataType(TSchemeVarDataType::vdtLink);
    std::vector<TrendChannelRecord> records(3, record);
    QTimer::singleShot(0, [&] {
        auto* const dialog = dynamic_cast<TfmTrendChannelsDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Selected(), 0) << "an index past the end selects the first channel";
        dialog->AddVariableChannel("flow");
        dialog->AddVariableChannel("FLOW");
        EXPECT_EQ(dialog->Channels().size(), 4u) << "a variable that feeds a channel is not added again";
        EXPECT_EQ(dialog->Channels().back().VarName, "FLOW");
        dialog->AddVariableChannel("NOPE");
        EXPECT_TRUE(messageBoxes.back().text.ends_with("Переменная \"NOPE\" не найдена!"_cp))
            << "no full stop after it";
        dialog->Confirm();
        if (dialog->isVisible()) dialog->SetModalResult(TModalResult::mrCancel);
    });
    EXPECT_TRUE(ShowTrendChannelsDialog(*scheme, records, 7));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[3].Kind, TTrendValueKind::tsVar);

    TSelectVarDialog chooser;
    chooser.Load(*scheme);
    EXPECT_EQ(chooser.VarList().topLevelItemCount(), 2);
    EXPECT_EQ(chooser.focusWidget(), &chooser.FolderEdit()) << "a typed name goes into the field";
}

TEST_F(ElementDialogs, TrendChannelsShowNoVariableUntilAChannelIsChosen) {
    TSchemeVar& level = scheme->GetLocalVars().GetVar(scheme->GetLocalVars().AddVar("LEVEL"));
    level.SetVarDataType(TSchemeVarDataType::vdtLink);
    std::vector<TrendChannelRecord> records;
    QTimer::singleShot(0, [&] {
        auto* const dialog = dynamic_cast<TfmTrendChannelsDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        const auto shown = [dialog] {
            QStringList texts;
            for (const QComboBox* const combo : dialog->findChildren<QComboBox*>()) {
                if (!combo->currentText().isEmpty()) texts << combo->currentText();
            }
            return texts.join('|').toStdString();
        };
        // The variable's mark is the only one shown, and tells whether the scheme has the variable.
        const auto marks = [dialog] {
            std::string states;
            for (const QLabel* const label : dialog->findChildren<QLabel*>()) {
                const auto* const mark = dynamic_cast<const TCheckImage*>(label);
                if (mark != nullptr && mark->isVisibleTo(dialog)) states += std::to_string(int(mark->State()));
            }
            return states;
        };
        EXPECT_EQ(shown(), "");
        EXPECT_EQ(marks(), "");
        dialog->AddVariableChannel("LEVEL");
        EXPECT_NE(shown().find("LEVEL"), std::string::npos);
        EXPECT_EQ(marks(), "1");
        for (QComboBox* const combo : dialog->findChildren<QComboBox*>()) {
            if (!combo->isEditable() || !combo->isEnabled()) continue;
            combo->setEditText("GONE");
            emit combo->lineEdit()->textEdited("GONE");
        }
        EXPECT_EQ(marks(), "2");
        dialog->SetModalResult(TModalResult::mrCancel);
    });
    EXPECT_FALSE(ShowTrendChannelsDialog(*scheme, records, -1));
}

// One point and the formats of reals, as the project server gives them.
class PointProject : public ISchemeTreeItem, public ISchemeServerModule {
public:
    std::string ProjectGuid() override { return "{P}"; }
    std::string ServerName() override { return "localhost"; }
    std::string ProjectName() override { return "Test"; }
    bool ReadOnly() override { return false; }
    ISchemeServerModule* ServerModule() override { return this; }
    void SaveScheme(TDesignScheme&) override {}
    Owned<TDesignScheme> LoadStoredTemplate(std::int32_t) override { return {}; }

    bool GetPointDataType(std::int32_t id, std::int32_t& type) override {
        type = 3;
        return id == 12;
    }
    bool GetPointTypeAndName(std::int32_t, std::int32_t&, std::string&) override { return false; }
    bool GetPointName(std::int32_t id, std::string& name) override {
        name = "LEVEL";
        return id == 12;
    }
    bool FindPointId(std::string_view, std::int32_t&) override { return false; }
    bool GetSchemeName(std::int32_t, std::string&) override { return false; }
    bool GetMediaName(std::int32_t, std::string&) override { return false; }
    int GetStatusBitTable(std::span<StatusBitRecord>) override { return 0; }
    bool GetPointInfo(std::int32_t id, TSchemePointInfo& info) override {
        if (id != 12) return false;
        info = {.name = "LEVEL",
                .description = "Уровень"_cp,
                .units = "м"_cp,
                .format = "0.00",
                .dataType = 3,
                .euMin = -2,
                .euMax = 250,
                .llLimit = 1,
                .lLimit = 5,
                .hLimit = 200,
                .hhLimit = 240};
        return true;
    }
    bool GetValueFormats(std::int32_t type, std::vector<std::string>& formats) override {
        formats = type == 3 ? std::vector<std::string>{"0.00", "0.000"} : std::vector<std::string>{};
        return type == 3;
    }
};

TEST_F(ElementDialogs, APointChannelShowsThePointsRangeAndFormatAndTheFormatsComeFromTheProject) {
    PointProject project;
    scheme->SetTreeItem(&project);
    std::vector<TrendChannelRecord> records(2);
    records[0].PointId = 12;
    records[1].PointId = 12;
    records[1].ValueFormat = "0";
    QTimer::singleShot(0, [&] {
        auto* const dialog = dynamic_cast<TfmTrendChannelsDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        const ScopeExit cancel{[dialog] { dialog->SetModalResult(TModalResult::mrCancel); }};
        const TrendChannelRecord& channel = dialog->Channels()[0];
        EXPECT_EQ(channel.PointName, "LEVEL");
        EXPECT_EQ(channel.Description, "Уровень"_cp);
        EXPECT_EQ(channel.Units, "м"_cp);
        EXPECT_EQ(channel.ValueFormat, "0.00");
        EXPECT_EQ(std::pair(channel.EuMin, channel.EuMax), std::pair(-2.0, 250.0));
        EXPECT_EQ(std::tuple(channel.LLLimit, channel.LLimit, channel.HLimit, channel.HHLimit),
                  std::tuple(1.0, 5.0, 200.0, 240.0));
        EXPECT_EQ(dialog->Channels()[1].ValueFormat, "0") << "a channel's own format stays";
        const TTypeFormatItem* const reals = dialog->FormatItems().Find(3);
        ASSERT_NE(reals, nullptr);
        EXPECT_EQ(reals->Formats.Text(), (TStringList{"0.00", "0.000"}).Text());
        EXPECT_EQ(dialog->FormatItems().Find(1), nullptr) << "no list where the project has no formats";
    });
    EXPECT_FALSE(ShowTrendChannelsDialog(*scheme, records, 0));
    scheme->SetTreeItem(nullptr);
}

}  // namespace
}  // namespace velmora
