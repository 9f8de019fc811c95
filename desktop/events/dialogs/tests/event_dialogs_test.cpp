// The event filter dialog and the date range dialog, driven as a user would.
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "desktop/common/forms/controls/small_controls.h"
#include "desktop/events/dialogs/date_range_dialog.h"
#include "desktop/events/dialogs/event_filter_dialog.h"
#include "desktop/events/views/event_grid.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

class Dialogs : public testing::Test, public UiTestBed {
protected:
    bool ChooseFile(TFileDialog& dialog) override {
        dialog.fileName = file;
        return true;
    }

    static void Leave(QLineEdit& edit) { emit edit.editingFinished(); }

    std::filesystem::path file = testing::TempDir() + "filter_dialog_" + std::to_string(::getpid()) + ".ini";
};

TEST_F(Dialogs, SeverityBoxesFollowTheTextAndRewriteIt) {
    TEventFilter filter;
    TEventFilterDialog dialog{filter};
    QCheckBox& messages = dialog.SeverityCheckBox(0);
    dialog.SeveritiesEdit().setText("1,5");
    Leave(dialog.SeveritiesEdit());
    EXPECT_EQ(messages.checkState(), Qt::PartiallyChecked);
    messages.click();
    EXPECT_EQ(FromQt(dialog.SeveritiesEdit().text()), "1-399");

    dialog.SeveritiesEdit().setText("700-900");
    Leave(dialog.SeveritiesEdit());
    QCheckBox& alarms = dialog.SeverityCheckBox(2);
    EXPECT_EQ(alarms.checkState(), Qt::PartiallyChecked);
    alarms.click();  // checks it whole
    alarms.click();
    EXPECT_EQ(FromQt(dialog.SeveritiesEdit().text()), "700-799");
}

TEST_F(Dialogs, OkStoresTheFieldsAndAnEmptyEditIsNoPlaceholder) {
    TEventFilter filter;
    filter.SetNodes("Узел1"_cp);
    TEventFilterDialog dialog{filter};
    EXPECT_EQ(FromQt(dialog.NodesEdit().text()), "Узел1"_cp);
    EXPECT_EQ(FromQt(dialog.SeveritiesEdit().placeholderText()), "<Все уровни>"_cp);
    dialog.PointsEdit().setText(ToQt("\"Насос 1\" Котел"_cp));
    dialog.KeyWordsMemo().setPlainText(ToQt("Авария\nПуск"_cp));
    dialog.Confirm();
    EXPECT_EQ(dialog.ModalResult(), TModalResult::mrOk);
    EXPECT_EQ(filter.Points(), "\"Насос 1\" Котел"_cp);
    EXPECT_EQ(filter.KeyWords(), "Авария Пуск"_cp);
    EXPECT_EQ(filter.Severities(), "");
}

// A level left out of the set would widen the filter to every level once the set is empty.
TEST_F(Dialogs, AMistypedSeverityIsRefusedAndTheFilterKeepsItsLevels) {
    TEventFilter filter;
    filter.SetSeverities("800-1000");
    TEventFilterDialog dialog{filter};
    Show(dialog);
    for (const std::string_view typed : {"8OO", "400,5-3", "2000", "-5", "1, 1000-x"}) {
        messageBoxes.clear();
        dialog.SeveritiesEdit().setText(ToQt(typed));
        dialog.Confirm();
        ASSERT_EQ(messageBoxes.size(), 1u) << typed;
        EXPECT_THAT(messageBoxes[0].text, testing::StartsWith("\""));
        EXPECT_EQ(messageBoxes[0].icon, TMessageIcon::Error);
        EXPECT_EQ(dialog.ModalResult(), TModalResult::mrNone) << typed;
        EXPECT_EQ(filter.Severities(), "800-1000");
        EXPECT_EQ(QApplication::focusWidget(), &dialog.SeveritiesEdit());
    }
    EXPECT_THAT(messageBoxes[0].text, testing::HasSubstr("\"1000-x\" - недопустимый уровень важности"_cp));

    messageBoxes.clear();
    dialog.SeveritiesEdit().setText("1, 400-500,,1001");
    dialog.Confirm();
    EXPECT_TRUE(messageBoxes.empty());
    EXPECT_EQ(dialog.ModalResult(), TModalResult::mrOk);
    EXPECT_EQ(filter.Severities(), "1,400-500,1001");
}

TEST_F(Dialogs, EnterInTheKeyWordsAddsNoLineButConfirms) {
    TEventFilter filter;
    TEventFilterDialog dialog{filter};
    Show(dialog);
    dialog.KeyWordsMemo().setPlainText(ToQt("Авария"_cp));
    dialog.KeyWordsMemo().moveCursor(QTextCursor::End);
    QKeyEvent enter{QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r"};
    QApplication::sendEvent(&dialog.KeyWordsMemo(), &enter);
    EXPECT_EQ(FromQt(dialog.KeyWordsMemo().toPlainText()), "Авария"_cp);
    EXPECT_EQ(dialog.ModalResult(), TModalResult::mrOk);
    EXPECT_EQ(filter.KeyWords(), "Авария"_cp);
}

TEST_F(Dialogs, AFilterFileLoadsIntoTheDialogButTheFilterWaitsForOk) {
    TEventFilter filter;
    {
        TEventFilterDialog saving{filter};
        saving.SeveritiesEdit().setText("800-1000");
        saving.SaveFilter(file);
    }
    TEventFilterDialog dialog{filter};
    dialog.LoadFilter(file);
    EXPECT_EQ(FromQt(dialog.SeveritiesEdit().text()), "800-1000");
    EXPECT_EQ(dialog.SeverityCheckBox(2).checkState(), Qt::Checked);
    EXPECT_EQ(filter.Severities(), "");
    std::filesystem::remove(file);
}

TEST_F(Dialogs, ThePeriodIsCheckedBeforeTheRangeChanges) {
    TDateRange range;
    range.SetRangeType(TRangeType::rtRange);
    range.SetDate1(46006.5);
    range.SetDate2(46006.5 + 30.0 / 86400);
    range.SetArchiveBounds(46000, 46010.25);
    TDateRangeDialog dialog{range};
    EXPECT_TRUE(dialog.KindButton(TRangeType::rtRange).isChecked());
    EXPECT_FALSE(dialog.DayPicker().isEnabled());
    EXPECT_THAT(FromQt(dialog.ArchiveLabel().text()), testing::StartsWith("Архив содержит данные с "_cp));

    dialog.Confirm();  // 30 seconds
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(dialog.ModalResult(), TModalResult::mrNone);

    dialog.EndPicker().setDateTime(dialog.StartPicker().dateTime().addDays(32));
    answers.push_back(TModalResult::mrCancel);
    dialog.Confirm();
    EXPECT_EQ(messageBoxes.size(), 2u);
    EXPECT_EQ(dialog.ModalResult(), TModalResult::mrNone);
    answers.push_back(TModalResult::mrOk);
    dialog.Confirm();
    EXPECT_EQ(dialog.ModalResult(), TModalResult::mrOk);
    EXPECT_NEAR(range.Date2() - range.Date1(), 32, 1e-6);

    Show(dialog);
    SavePicture(Screenshot(dialog), "date_range_dialog");
}

TEST_F(Dialogs, AChosenDayIsStoredAtMidnight) {
    TDateRange range;
    TDateRangeDialog dialog{range};
    dialog.KindButton(TRangeType::rtOneDay).setChecked(true);
    EXPECT_TRUE(dialog.DayPicker().isEnabled());
    EXPECT_FALSE(dialog.StartPicker().isEnabled());
    dialog.DayPicker().setDateTime(QDateTime{QDate{2026, 12, 15}, QTime{14, 35}, Qt::UTC});
    dialog.Confirm();
    EXPECT_EQ(range.RangeType(), TRangeType::rtOneDay);
    EXPECT_EQ(range.Date0(), 46371);
    EXPECT_THAT(range.GetText(), testing::StartsWith("сутки 15"_cp));
}

TEST_F(Dialogs, AGridSwitchesItsFilterOnOnlyWhenTheEditorConfirms) {
    const Owned<TEventGrid> grid = NewOwned<TEventGrid>();
    EXPECT_FALSE(grid->EditFilter());
    EXPECT_FALSE(grid->Filter().Enabled());
    TEventGrid::InstallFilterEditor([](TEventFilter& filter) {
        filter.SetKeyWords("Авария"_cp);
        return true;
    });
    EXPECT_TRUE(grid->EditFilter());
    EXPECT_TRUE(grid->Filter().Enabled());
    TEventGrid::InstallFilterEditor({});
}

TEST_F(Dialogs, TheFilterDialogLooksRight) {
    TEventFilter filter;
    filter.SetNodes("\"АРМ Оператора\""_cp);
    filter.SetSeverities("1-399,800-1000");
    TEventFilterDialog dialog{filter};
    Show(dialog);
    SavePicture(Screenshot(dialog), "event_filter_dialog");
    EXPECT_EQ(dialog.SeverityCheckBox(0).checkState(), Qt::Checked);
    EXPECT_EQ(dialog.SeverityCheckBox(1).checkState(), Qt::Unchecked);
}

}  // namespace
}  // namespace velmora
