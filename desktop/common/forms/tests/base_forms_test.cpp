#include <gtest/gtest.h>
#include <QApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>

#include "desktop/common/forms/base_forms.h"
#include "desktop/common/forms/form_placement.h"
#include "desktop/common/forms/form_preventer.h"
#include "desktop/common/forms/form_resizer.h"
#include "platform/base/exception.h"
#include "platform/base/ini_file.h"
#include "platform/os/cp1251.h"
#include "platform/os/settings_store.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "platform/ui/title_bar.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

constexpr const char* kKey = "Software\\Quendal\\Velmora\\4.0\\Tests\\Placement";

class Forms : public testing::Test, public UiTestBed {
protected:
    ~Forms() override { SettingsKey{SettingsRoot::User, kKey}.Remove(); }

    static SettingsKey Stored() { return {SettingsRoot::User, kKey}; }
    static QRect WorkArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

// Keeps a value of its own beside the placement.
class NoteForm : public TExtendedForm {
public:
    std::string note;
    void LoadSettings(TCustomIniFile& settings) override { note = settings.ReadString({}, "Note"); }
    void SaveSettings(TCustomIniFile& settings) override { settings.WriteString({}, "Note", note); }
};

TEST_F(Forms, AMovedWindowReturnsInPlaceWithItsOwnValues) {
    {
        NoteForm form;
        form.Placement().Restore(kKey);
        form.move(WorkArea().topLeft() + QPoint{120, 70});
        form.resize(300, 200);
        form.note = "kept";
        Show(form);
        form.close();
    }
    EXPECT_EQ(Stored().ReadInteger("WindowLeft"), 120);
    EXPECT_EQ(Stored().ReadInteger("WindowTop"), 70);
    EXPECT_EQ(Stored().ReadInteger("WindowMonitor"), 0);
    EXPECT_EQ(Stored().ReadInteger("WindowState"), 0);

    NoteForm again;
    again.Placement().Restore(kKey);
    EXPECT_EQ(again.pos(), WorkArea().topLeft() + QPoint(120, 70));
    EXPECT_EQ(again.size(), QSize(300, 200));
    EXPECT_EQ(again.note, "kept");
}

TEST_F(Forms, PlacementKeepsTheFormOnTheDesktop) {
    struct Case {
        int left, top, monitor, state;
        QPoint expected;
        bool maximized;
    };
    const QRect area = WorkArea();
    const Case cases[] = {
        {10, 20, 7, 0, area.topLeft() * 0 + QPoint{10, 20}, false},  // no such monitor: not shifted
        {-5000, -5000, 0, 1, area.topLeft(), false},                 // off the desktop, and minimised
        {30, 40, 0, 2, area.topLeft() + QPoint{30, 40}, true},
    };
    for (const Case& c : cases) {
        Stored().Write("WindowLeft", c.left);
        Stored().Write("WindowTop", c.top);
        Stored().Write("WindowMonitor", c.monitor);
        Stored().Write("WindowWidth", 200);
        Stored().Write("WindowHeight", 100);
        Stored().Write("WindowState", c.state);
        TExtendedForm form;
        form.Placement().Restore(kKey);
        EXPECT_EQ(form.pos(), c.expected) << c.left;
        EXPECT_EQ(form.size(), QSize(200, 100));
        EXPECT_EQ(bool(form.windowState() & Qt::WindowMaximized), c.maximized) << c.left;
    }
}

TEST_F(Forms, AFormThatNeverRestoresSavesNothing) {
    {
        TExtendedForm form;
        Show(form);
        form.close();
    }
    EXPECT_FALSE(Stored().Exists());
}

TEST_F(Forms, APlacementThatCannotBeSavedAtQuitIsLostQuietly) {
    const ScopedHome home;
    TExtendedForm form;
    form.Placement().Restore(kKey);
    std::filesystem::create_directories(SettingsStoreFile(SettingsRoot::User));  // a folder where the store goes
    EXPECT_NO_THROW(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
}

TEST_F(Forms, CloseQueryIsVetoedByAnswerExceptionOrAbort) {
    TExtendedForm form;
    int asked = 0;
    std::function<void(bool&)> answers[] = {
        [](bool& canClose) { canClose = false; },
        [](bool&) { throw Exception{"not now"}; },
        [](bool&) { Abort(); },
        [](bool&) {},
    };
    form.OnCloseQuery = [&](bool& canClose) { answers[asked++](canClose); };
    Show(form);
    for (int i = 0; i < 3; ++i) {
        form.close();
        EXPECT_TRUE(form.isVisible()) << i;
    }
    form.close();
    EXPECT_FALSE(form.isVisible());
    ASSERT_EQ(messageBoxes.size(), 1u);  // the abort is silent
    EXPECT_EQ(messageBoxes[0].text, "not now");
}

TEST_F(Forms, ModalResultEndsTheModalLoop) {
    TExtendedDlgForm form;
    QTimer::singleShot(0, &form, [&] { form.SetModalResult(TModalResult::mrYes); });
    EXPECT_EQ(form.ShowModal(), TModalResult::mrYes);
    QTimer::singleShot(0, &form, [&] { form.reject(); });
    EXPECT_EQ(ShowModalForm(form), TModalResult::mrCancel);
}

// A modal form opened from a window that stays on top, such as a pop-up of the operator station, stays on top while
// it is open, or it opens beneath that window; it keeps its own setting once closed.
TEST_F(Forms, AModalFormStaysOnTopOnlyWhileAnotherWindowDoes) {
    TExtendedForm above;
    above.SetStayOnTop(true);
    TExtendedDlgForm form;
    for (const bool shown : {true, false}) {
        above.setVisible(shown);
        bool onTop = !shown;
        QTimer::singleShot(0, &form, [&] {
            onTop = form.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            form.SetModalResult(TModalResult::mrOk);
        });
        EXPECT_EQ(form.ShowModal(), TModalResult::mrOk);
        EXPECT_EQ(onTop, shown) << shown;
        EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }
}

TEST_F(Forms, DialogsAreSizeableWithoutMinimiseOrMaximise) {
    TExtendedDlgForm dialog;
    EXPECT_EQ(dialog.Preventer().Options().Bits(), 156);
    const TFrameRules rules = dialog.Preventer().Rules();
    EXPECT_TRUE(rules.sizeable);
    EXPECT_FALSE(rules.minimizeButton);
    EXPECT_FALSE(rules.maximizeButton);
    EXPECT_TRUE(rules.closeButton);

    TExtendedForm form;
    form.Preventer().SetOptions(TPreventOption::Size | TPreventOption::Close);
    Show(form);
    EXPECT_FALSE(form.Preventer().Rules().sizeable);
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
}

// A dialog is as wide as its controls; a title bar would cut its longer caption. A window of a fixed size, such as a
// scheme's, and a sizeable form keep their widths.
TEST_F(Forms, DialogsWidenToShowTheirCaptionWhole) {
    const QString caption = ToQt("Pumping station - Station - Велмора-САУ - Регистрация пользователя"_cp);
    TExtendedDlgForm dialog;
    auto* const layout = new QVBoxLayout{&dialog};
    layout->addWidget(new QLabel{QStringLiteral("OK")});
    dialog.setWindowTitle(caption);
    Show(dialog);
    EXPECT_GE(dialog.width(), CaptionFittingWidth(dialog));
    dialog.setWindowTitle(caption + caption);
    EXPECT_GE(dialog.width(), CaptionFittingWidth(dialog));

    // A caption longer than the screen is wide leaves the dialog on it, its buttons within reach.
    TExtendedDlgForm named;
    new QVBoxLayout{&named};
    named.setWindowTitle(caption.repeated(20));
    Show(named);
    EXPECT_LE(named.width(), named.screen()->availableGeometry().width());

    TExtendedDlgForm scheme;
    scheme.setFixedSize(120, 80);
    scheme.setWindowTitle(caption);
    Show(scheme);
    EXPECT_EQ(scheme.size(), QSize(120, 80));

    TExtendedForm form;
    form.setWindowTitle(caption);
    Show(form);
    EXPECT_EQ(form.minimumWidth(), 0);
}

TEST_F(Forms, MovesSnapToTheWorkAreaEdges) {
    TExtendedForm form;
    form.Resizer().SetOptions(TSizeOption::soSnapToScreen);
    const QRect area = WorkArea();
    const QRect near{area.right() - 200 - 5 + 1, area.top() + 50, 200, 100};
    const QRect snapped = form.Resizer().Moved(near);
    EXPECT_EQ(snapped.right(), area.right());
    EXPECT_EQ(form.Resizer().SnapX(), 5);
    const QRect far = near.translated(-50, 0);
    EXPECT_EQ(form.Resizer().Moved(far), far);

    const QRect sized = form.Resizer().Sized(QRect{area.left() + 4, area.top() + 60, 100, 100}, TSizingEdges::Right);
    EXPECT_EQ(sized.left(), area.left() + 4);  // only the dragged edge snaps
}

// A move is reported once it has happened: a fixed window goes back to where it stood before it, even when the
// window manager moved it in one step.
TEST_F(Forms, AFixedWindowGoesBackToWhereItStoodBeforeTheMove) {
    TExtendedForm form;
    form.resize(200, 100);
    Show(form);
    form.Preventer().SetOptions(TPreventOption::Move);
    const QPoint before = form.frameGeometry().topLeft();
    form.move(before + QPoint{150, 90});
    form.Resizer().Moving(before);
    form.Resizer().EndLoop();
    EXPECT_EQ(form.frameGeometry().topLeft(), before);
}

TEST_F(Forms, SizeLimitsHoldWhenResizerOptionsAreSet) {
    TExtendedForm form;
    form.setMinimumHeight(200);
    form.setMaximumHeight(400);
    form.resize(300, 300);
    form.Resizer().SetOptions(TSizeOption::soAlwaysOnDesktop);
    EXPECT_EQ(form.height(), 300);
    form.resize(300, 150);
    form.Resizer().SetOptions(TSizeOption::soSnapToForms);
    EXPECT_EQ(form.height(), 200);
}

// The drop is answered at once; the files are taken afterwards, so that asking the user about them keeps no drag
// source waiting.
TEST_F(Forms, DroppedFilesAreTakenOnceTheDropIsOver) {
    TExtendedForm form;
    form.SetAcceptFiles(true);
    std::vector<std::filesystem::path> dropped;
    form.OnDropFiles = [&](const std::vector<std::filesystem::path>& files) { dropped = files; };
    Show(form);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/srv/a.sql"), QUrl{"https://example.org/b.sql"}});
    QDragEnterEvent enter{QPoint{10, 10}, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier};
    QApplication::sendEvent(&form, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop{QPointF{10, 10}, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier};
    QApplication::sendEvent(&form, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_TRUE(dropped.empty());
    ProcessEvents();
    EXPECT_EQ(dropped, (std::vector<std::filesystem::path>{"/srv/a.sql"}));
}

TEST_F(Forms, WindowsAreListedFrontToBack) {
    TExtendedForm first;
    TExtendedForm second;
    Show(first);
    Show(second);
    ASSERT_TRUE(ProcessEventsUntil([&] { return FormsFrontToBack().front() == &second; }));
    Show(first);
    ASSERT_TRUE(ProcessEventsUntil([&] { return FormsFrontToBack().front() == &first; }));
    EXPECT_EQ(FormsFrontToBack()[1], &second);
}

}  // namespace
}  // namespace velmora
