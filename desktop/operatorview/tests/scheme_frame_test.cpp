// A scheme frame builds its scheme from its source and builds it again after a new source, also while the scheme it
// gave up still waits to be freed because its action may be on the stack. The scheme needs the rectangle where its
// elements lie, and at least its own size; it lies at the origin of the frame, also after a zoom while scrolled. A
// click anywhere in the frame outside the elements takes the focus from them.
#include <gtest/gtest.h>

#include <QApplication>

#include "desktop/mimic/registry/scheme_classes.h"
#include "desktop/operatorview/scheme_container.h"
#include "desktop/operatorview/scheme_frame.h"
#include "desktop/operatorview/scheme_window.h"
#include "desktop/operatorview/tests/fake_station.h"
#include "platform/controls/stock/scroll_box.h"
#include "platform/ui/testing/ui_test_bed.h"

using namespace velmora;

namespace {

class SchemeFrame : public testing::Test, public UiTestBed {
protected:
    SchemeFrame() {
        RegisterSchemeClasses();
        // A template keeps no operator state, so nothing is written to the settings.
        frame->row.schemeType = SchemeType::Template;
    }

    test::FakeStation station;
    Owned<TMsFrame> frame = NewOwned<TMsFrame>();
};

std::string Source(int width) {
    return "object Plant: TScheme\r\n  Left = 0\r\n  Top = 0\r\n  Width = 0\r\n  Height = 0\r\n  SchemeWidth = " +
           std::to_string(width) + "\r\nend\r\n";
}

// A scheme of the given size with one edit at (40, 30), 120 x 21.
std::string EditSource(int width, int height) {
    return "object Plant: TScheme\r\n  Left = 0\r\n  Top = 0\r\n  Width = 0\r\n  Height = 0\r\n  SchemeWidth = " +
           std::to_string(width) + "\r\n  SchemeHeight = " + std::to_string(height) +
           "\r\n  object Edit1: TMsEdit\r\n    OrigSize.OrigLeft = 40\r\n    OrigSize.OrigTop = 30\r\n"
           "    OrigSize.OrigWidth = 120\r\n    OrigSize.OrigHeight = 21\r\n  end\r\nend\r\n";
}

TScrollBox& ScrollBoxOf(TScheme& scheme) {
    return dynamic_cast<TScrollBox&>(*scheme.Parent());
}

// Each new source comes before the scheme it replaces is freed, as when configurations follow one another inside a
// dialog.
TEST_F(SchemeFrame, NewSourcesAreBuiltAtOnceWhileTheSchemesTheyReplaceWaitToBeFreed) {
    for (const int width : {300, 400, 500, 600}) {
        frame->SetSource(Source(width));
        EXPECT_EQ(frame->Scheme(), nullptr);
        frame->BuildScheme();
        EXPECT_EQ(frame->ErrorText(), "");
        ASSERT_NE(frame->Scheme(), nullptr);
        EXPECT_EQ(frame->Scheme()->SchemeWidth(), width);
    }
    ProcessEvents();
    ASSERT_NE(frame->Scheme(), nullptr);
    EXPECT_EQ(frame->Scheme()->SchemeWidth(), 600);
}

TEST_F(SchemeFrame, TheSchemeNeedsWhereItsElementsLieAndAtLeastItsOwnSize) {
    const struct {
        std::string source;
        TRect needed;
    } cases[] = {
        {EditSource(0, 0), {40, 30, 160, 51}},
        {EditSource(300, 200), {40, 30, 300, 200}},
        {Source(0), {0, 0, 200, 150}},
    };
    for (const auto& [source, needed] : cases) {
        frame->SetSource(source);
        frame->BuildScheme();
        ASSERT_NE(frame->Scheme(), nullptr) << frame->ErrorText();
        EXPECT_EQ(frame->GetSchemeRect(), needed) << source;
        // Nothing of it is cut off where its elements begin further in.
        EXPECT_EQ(frame->Scheme()->BoundsRect(), (TRect{0, 0, needed.right, needed.bottom})) << source;
    }
}

class SchemeFrameInWindow : public SchemeFrame {
protected:
    SchemeFrameInWindow() {
        Station().container = container.Get();
        Station().settings.noZoom = false;
        window.resize(400, 300);
        Show(window);
    }
    ~SchemeFrameInWindow() override {
        window.ShowFrame(nullptr);
        frame.Reset();
        Station().container = nullptr;
    }

    TScheme& Shown(const std::string& source) {
        frame->SetSource(source);
        window.ShowFrame(frame.Get());
        ProcessEvents();
        return *frame->Scheme();
    }

    Owned<TMsContainer> container = NewOwned<TMsContainer>();
    TMsTemplateForm window{kMainWindowKind};
};

TEST_F(SchemeFrameInWindow, AZoomWhileScrolledKeepsTheSchemeAtTheOriginOfTheFrame) {
    TScheme& scheme = Shown(EditSource(1000, 800));
    TScrollBox& box = ScrollBoxOf(scheme);
    Wheel(box, {100, 100}, -2, TShiftState{TShift::ssShift});
    const int scrolled = box.ScrollPosition().x;
    ASSERT_GT(scrolled, 0);

    Wheel(box, {100, 100}, 1, TShiftState{TShift::ssCtrl});
    EXPECT_DOUBLE_EQ(scheme.GetScale(), 1.2);
    EXPECT_EQ(box.ScrollPosition().x, scrolled);
    EXPECT_EQ(scheme.Left(), -scrolled);
    EXPECT_EQ(scheme.Width(), 1200);
}

TEST_F(SchemeFrameInWindow, EachNotchOfTheWheelScrollsTheLinesOfTheDesktopSetting) {
    TScheme& scheme = Shown(EditSource(1000, 3000));
    TScrollBox& box = ScrollBoxOf(scheme);
    const int lines = QApplication::wheelScrollLines();
    QApplication::setWheelScrollLines(5);
    const int line = box.VertBar().SmallChange();
    Wheel(box, {100, 100}, -1, {});
    EXPECT_EQ(box.ScrollPosition().y, 5 * line);
    Wheel(box, {100, 100}, -2, {});
    EXPECT_EQ(box.ScrollPosition().y, 15 * line);
    Wheel(box, {100, 100}, -1, TShiftState{TShift::ssShift});
    EXPECT_EQ(box.ScrollPosition().x, 5 * box.HorzBar().SmallChange());
    QApplication::setWheelScrollLines(lines);
}

TEST_F(SchemeFrameInWindow, ALeftClickBeyondTheSchemeTakesTheFocusFromItsElement) {
    TScheme& scheme = Shown(EditSource(0, 0));
    auto& edit = dynamic_cast<TWinControl&>(*scheme.FindComponent("Edit1"));
    edit.SetFocus();
    ProcessEvents();
    ASSERT_TRUE(edit.Focused());

    TScrollBox& box = ScrollBoxOf(scheme);
    Click(box, {300, 200}, TMouseButton::mbRight);
    EXPECT_TRUE(edit.Focused());
    Click(box, {300, 200});
    EXPECT_FALSE(edit.Focused());
}

}  // namespace
