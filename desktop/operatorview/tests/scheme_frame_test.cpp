// A scheme frame builds its scheme from its source and builds it again after a new source, also while the scheme it
// gave up still waits to be freed because its action may be on the stack.
#include <gtest/gtest.h>

#include "desktop/mimic/registry/scheme_classes.h"
#include "desktop/operatorview/scheme_frame.h"
#include "desktop/operatorview/tests/fake_station.h"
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

}  // namespace
