#include <gtest/gtest.h>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSizeGrip>
#include <QSpinBox>
#include <QTimer>

#include "desktop/common/dialogs/about_dialog.h"
#include "desktop/common/dialogs/browse_dialog.h"
#include "desktop/common/dialogs/columns_dialog.h"
#include "desktop/common/dialogs/find_dialogs.h"
#include "desktop/common/dialogs/input_dialog.h"
#include "desktop/common/dialogs/props_form.h"
#include "desktop/common/forms/controls/small_controls.h"
#include "desktop/common/forms/text_editors.h"
#include "desktop/common/grid/grid_view.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

using Dialogs = UiTestBed;
class DialogTest : public testing::Test, public UiTestBed {};

// Runs `step` on the modal window once it is up, and then as often as it asks for.
template <class Window>
void WhenShown(std::function<bool(Window&)> step) {
    QTimer::singleShot(0, [step] {
        auto* const window = dynamic_cast<Window*>(QApplication::activeModalWidget());
        if (window == nullptr) return WhenShown<Window>(step);
        if (step(*window)) WhenShown<Window>(step);
    });
}

TEST_F(DialogTest, AnInputWithLimitsIsClampedAndATextThatIsNoNumberKeepsItOpen) {
    int attempts = 0;
    WhenShown<TfmInputDlg>([&](TfmInputDlg& dialog) {
        static_cast<TExEdit&>(dialog.Edit()).SetText(attempts++ == 0 ? "abc" : "250");
        dialog.findChild<QPushButton*>(QString{}, Qt::FindChildrenRecursively)->click();
        return attempts < 2;
    });
    int value = 5;
    ASSERT_TRUE(ShowInputIntRangeDlg("Count", "Value:", 1, 100, value));
    EXPECT_EQ(value, 100);
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(messageBoxes[0].icon, TMessageIcon::Error);
}

TEST_F(DialogTest, TheArrowsStepFromTheTypedNumberWithinTheLimits) {
    TfmInputDlg dialog{TInputMode::IntegerRange};
    dialog.Fill("Count", "Value:", {});
    dialog.SetLimits(1, 100, 10);
    auto* const arrows = dialog.findChild<QSpinBox*>();
    ASSERT_NE(arrows, nullptr);
    dialog.Edit().setText("50");  // as typed
    arrows->stepUp();
    EXPECT_EQ(dialog.Text(), "51");
    dialog.Edit().setText("100");
    arrows->stepUp();
    EXPECT_EQ(dialog.Text(), "100");
}

TEST_F(DialogTest, ACancelledInputLeavesTheText) {
    WhenShown<TfmInputDlg>([](TfmInputDlg& dialog) {
        dialog.reject();
        return false;
    });
    std::string text = "old";
    EXPECT_FALSE(ShowInputTextDlg("Name", "Text:", text));
    EXPECT_EQ(text, "old");
}

TEST_F(DialogTest, FindByNumberHidesTheTextChoices) {
    TModalFindDialog find;
    find.FindText = "12";
    int found = 0;
    find.OnFind = [&](TModalFindDialog& dialog) {
        ++found;
        EXPECT_EQ(dialog.FindText, "12");
        EXPECT_FALSE(dialog.Options.Has(TFindOption::frMatchCase));
        dialog.Form()->reject();
    };
    WhenShown<TFindForm>([&](TFindForm& form) {
        EXPECT_EQ(FromQt(form.windowTitle()), "Найти по номеру"_cp);
        EXPECT_TRUE(find.Shown());
        EXPECT_TRUE(form.MatchCase().isHidden());
        form.MatchCase().setChecked(true);
        form.FindNextButton().click();
        return false;
    });
    find.Execute(true);
    EXPECT_EQ(found, 1);
    EXPECT_FALSE(find.Shown());
}

TEST_F(DialogTest, TheOptionsHideOrDisableTheChoicesAndComeBackWithThem) {
    TModalFindDialog find;
    find.FindText = "x";
    find.Options = {TFindOption::frDown, TFindOption::frWholeWord, TFindOption::frHideWholeWord,
                    TFindOption::frDisableMatchCase, TFindOption::frDisableWholeWord};
    find.OnFind = [](TModalFindDialog& dialog) { dialog.Form()->reject(); };
    // A search by text shows both choices again; a disabled one stays disabled.
    WhenShown<TFindForm>([](TFindForm& form) {
        EXPECT_FALSE(form.WholeWord().isHidden());
        EXPECT_FALSE(form.WholeWord().isEnabled());
        EXPECT_FALSE(form.MatchCase().isHidden());
        EXPECT_FALSE(form.MatchCase().isEnabled());
        form.MatchCase().setChecked(true);
        form.FindNextButton().click();
        return false;
    });
    find.Execute();
    EXPECT_FALSE(find.Options.Has(TFindOption::frHideWholeWord));
    EXPECT_TRUE(find.Options.Has(TFindOption::frDisableMatchCase));
    EXPECT_TRUE(find.Options.Has(TFindOption::frDisableWholeWord));
    EXPECT_FALSE(find.Options.Has(TFindOption::frWholeWord));  // a disabled choice is not taken
    EXPECT_FALSE(find.Options.Has(TFindOption::frMatchCase));
    // A search by number hides them, and says so in the options it hands back.
    WhenShown<TFindForm>([](TFindForm& form) {
        EXPECT_TRUE(form.WholeWord().isHidden());
        EXPECT_TRUE(form.MatchCase().isHidden());
        form.FindNextButton().click();
        return false;
    });
    find.Execute(true);
    EXPECT_TRUE(find.Options.Has(TFindOption::frHideWholeWord));
    EXPECT_TRUE(find.Options.Has(TFindOption::frHideMatchCase));
}

TEST_F(DialogTest, ReplaceReportsWhichKindOfReplace) {
    TModalReplaceDialog replace;
    std::vector<std::string> seen;
    replace.OnReplace = [&](TModalReplaceDialog& dialog) {
        seen.push_back(dialog.ReplaceText + (dialog.Options.Has(TFindOption::frReplaceAll) ? " all" : " one"));
        if (seen.size() == 2) dialog.Form()->reject();
    };
    WhenShown<TFindForm>([](TFindForm& form) {
        form.FindEdit().setText("a");
        static_cast<TExEdit&>(form.ReplaceEdit()).SetText("b");
        form.ReplaceButton().click();
        form.ReplaceAllButton().click();
        return false;
    });
    replace.Execute();
    EXPECT_EQ(seen, (std::vector<std::string>{"b one", "b all"}));
}

TEST_F(DialogTest, ASecondAboutBoxOnlyRaisesTheFirst) {
    TAboutDialog about;
    about.Caption = "Tool";
    about.Product = "Tool";
    about.Version = "4.0.27";
    about.Copyright = "© Quendal"_cp;
    about.Comments = "https://example.org/tool";
    bool second = false;
    WhenShown<QDialog>([&](QDialog& form) {
        EXPECT_EQ(FromQt(form.windowTitle()), "О программе \"Tool\""_cp);
        SavePicture(Screenshot(form), "about");
        for (const QLabel* const label : form.findChildren<QLabel*>()) {
            if (label->isVisible()) {
                EXPECT_TRUE(!label->text().isEmpty() || !label->pixmap().isNull());
            }
        }
        second = about.Execute();
        form.accept();
        return false;
    });
    EXPECT_TRUE(about.Execute());
    EXPECT_TRUE(second);
}

TEST_F(DialogTest, TheAboutBoxOpensInTheMiddleOfItsMonitorUnlessPlaced) {
    TAboutDialog about;
    about.Product = "Tool";
    about.DefaultMonitor = TDefaultMonitor::dmPrimary;
    QRect shown;
    WhenShown<QDialog>([&](QDialog& form) {
        shown = form.frameGeometry();
        form.accept();
        return false;
    });
    about.Execute();
    // Give or take the frame, which only the window manager knows before the box is shown.
    constexpr int kFrame = 4;
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(std::abs(shown.center().x() - work.center().x()), kFrame);
    EXPECT_LE(std::abs(shown.center().y() - work.center().y()), kFrame);

    about.X = 10;
    about.Y = 20;
    WhenShown<QDialog>([&](QDialog& form) {
        shown = form.frameGeometry();
        form.accept();
        return false;
    });
    about.Execute();
    EXPECT_EQ(shown.topLeft(), (QPoint{10, 20}));
}

class SomeBrowse : public TCustomBrowseDialog {};

TEST_F(DialogTest, ABrowseDialogOpensWithItsLastBoundsInTheSameRun) {
    {
        SomeBrowse first;
        Show(first);
        first.move(40, 30);
        first.resize(420, 310);
        first.hide();
    }
    SomeBrowse second;
    Show(second);
    EXPECT_EQ(second.size(), QSize(420, 310));
    // Its size grip keeps to the bottom-right corner whatever the size.
    const auto* const grip = dynamic_cast<const TSizeGrip*>(second.findChild<QSizeGrip*>());
    ASSERT_NE(grip, nullptr);
    EXPECT_EQ(grip->geometry().bottomRight(), second.rect().bottomRight());
    EXPECT_EQ(TCustomBrowseDialog::BoundsEntry("X", QRect{1, 2, 3, 4}), "X=01000000020000000400000006000000");
}

// A window manager places a window of no owner by its frame: one made without an owner stands over the window that
// asks, and so comes back where it was closed.
TEST_F(DialogTest, ABrowseDialogMadeWithoutAnOwnerStandsOverTheActiveWindow) {
    QWidget asking;
    Show(asking);
    ASSERT_EQ(QApplication::activeWindow(), &asking);
    SomeBrowse dialog;
    Show(dialog);
    EXPECT_EQ(dialog.parentWidget(), &asking);
    EXPECT_TRUE(dialog.isWindow());
    dialog.hide();
}

TEST_F(DialogTest, ABrowseDialogIsWideEnoughForItsCaption) {
    TCustomBrowseDialog2 dialog;
    dialog.setWindowTitle(ToQt("Выбор тега сервера OPC Data Access на узле Насосная станция НС-1"_cp));
    Show(dialog);
    EXPECT_GT(dialog.width(), dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()));
}

TEST_F(DialogTest, TheFolderDialogWantsAName) {
    TCustomBrowseDialog2 dialog;
    Show(dialog);
    EXPECT_FALSE(dialog.OkButton().isEnabled());
    dialog.FolderEdit().setText("/srv");
    EXPECT_TRUE(dialog.OkButton().isEnabled());
    // Blanks alone are taken as no name at all.
    dialog.FolderEdit().setText("  \t ");
    EXPECT_FALSE(dialog.OkButton().isEnabled());
}

TEST_F(DialogTest, ApplyBecomesTheDefaultAfterAChange) {
    TCustomPropsForm form;
    form.SetObjectName("Pump");
    Show(form);
    EXPECT_EQ(FromQt(form.windowTitle()), "Свойства: Pump"_cp);
    form.EnableApply();
    EXPECT_TRUE(form.ApplyButton().isEnabled());
    EXPECT_TRUE(form.ApplyButton().isDefault());
    int applied = 0;
    form.OnApply = [&] { ++applied; };
    form.ApplyButton().click();
    EXPECT_EQ(applied, 1);
    EXPECT_FALSE(form.ApplyButton().isEnabled());
    EXPECT_TRUE(form.OkButton().isDefault());
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST_F(DialogTest, TheColumnsDialogShowsAndHidesColumns) {
    Owned<TGridView> grid = NewOwned<TGridView>();
    for (const char* caption : {"Name", "Value", "Status"}) grid->Columns().Add().SetCaption(caption);
    WhenShown<TColumnsDialog>([](TColumnsDialog& dialog) {
        EXPECT_EQ(dialog.Columns().size(), 3u);
        EXPECT_TRUE(dialog.HideButton().isEnabled());
        EXPECT_FALSE(dialog.CommandVisible(TColumnsDialog::Command::Mark));
        EXPECT_FALSE(dialog.CommandEnabled(TColumnsDialog::Command::MarkAll));
        dialog.HideButton().click();  // the first, which has the focus
        EXPECT_TRUE(dialog.ShowButton().isDefault());
        dialog.RunCommand(TColumnsDialog::Command::Invert);
        dialog.RunCommand(TColumnsDialog::Command::UnmarkAll);  // every column may be hidden
        dialog.List().setCurrentRow(2);
        dialog.ShowButton().click();
        dialog.OkButton().click();
        return false;
    });
    ASSERT_TRUE(ShowColumnsDialog({}, {}, grid.Get(), static_cast<int>(TColumnsDialogOption::GridLines)));
    EXPECT_FALSE(grid->Column(0).Visible());
    EXPECT_FALSE(grid->Column(1).Visible());
    EXPECT_TRUE(grid->Column(2).Visible());
    EXPECT_FALSE(ShowColumnsDialog({}, {}, nullptr, 0));
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Every dialog as a person sees it, laid out and in Russian; the pictures go where VELMORA_TEST_PICTURES says.
TEST_F(DialogTest, EveryDialogLaysOutItsTexts) {
    const auto look = [this](TExtendedForm& form, const char* name) {
        Show(form);
        ProcessEvents();
        for (QWidget* const child : form.findChildren<QWidget*>()) {
            if (!child->isVisible() || child->sizeHint().isEmpty()) continue;
            // A label or button narrower than its text would cut it.
            if (qobject_cast<QLabel*>(child) != nullptr || qobject_cast<QPushButton*>(child) != nullptr) {
                EXPECT_GE(child->width(), child->minimumSizeHint().width())
                    << name << ": " << child->metaObject()->className();
            }
        }
        SavePicture(Screenshot(form), name);
    };
    TFindForm find{false, false};
    look(find, "find");
    TFindForm replace{true, false};
    look(replace, "replace");
    TfmInputDlg input{TInputMode::IntegerRange};
    input.Fill("Количество"_cp, "Число строк:"_cp, {});
    input.SetLimits(1, 100, 10);
    look(input, "input");
    TCustomPropsForm props;
    props.SetObjectName("Насос 1"_cp);
    look(props, "props");
    TCustomBrowseDialog2 folder;
    look(folder, "folder");
    TColumnsDialog columns;
    columns.SetColumns({{"Имя"_cp, true}, {"Значение"_cp, false}, {"Статус"_cp, true}});
    columns.ShowGridLinesBox(true, true);
    look(columns, "columns");
}

}  // namespace
}  // namespace velmora
