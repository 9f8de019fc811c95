// The compiler's messages in the output pane: which line each message gets, and which lines lead to a place.
#include <gtest/gtest.h>

#include "desktop/iec/model/editing/notifications.h"
#include "desktop/workbench/iec_editor/window/compiler_output.h"
#include "desktop/workbench/iec_editor/window/notify_codes.h"
#include "platform/os/cp1251.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

// The bed makes the application that the pane needs.
class CompilerOutput : public testing::Test, public UiTestBed {
protected:
    CompilerOutput() {
        SetOutputPaneHost({.frame = &pane, .show = [] { return true; }});
        ClearCompilerMessages();
        link.handler = [this](TObject* sender, TObject*, int code, const std::any&) {
            if (code == static_cast<int>(UnitNotifyCode::ShowCompilerMessage)) shown.push_back(sender);
        };
        GetUnitNotifyCenter().AddLink(link);
    }
    ~CompilerOutput() override {
        GetUnitNotifyCenter().RemoveLink(link);
        ClearCompilerMessages();
        SetOutputPaneHost({});
    }

    TOutputFrame pane;
    TUnitNotifyLink link;
    std::vector<TObject*> shown;
};

TEST_F(CompilerOutput, OnlyAMessageWithAPlaceInTextOrDiagramLeadsThere) {
    AddHintMessage("Unused variable");
    AddCompilerMessage({.text = "Nowhere",
                        .location = "Main",
                        .kind = TCompileMessageKind::Warning,
                        .hasPosition = true,
                        .sourceKind = TMessageSourceKind::None});
    AddCompilerMessage({.text = "Unknown name",
                        .location = "Main",
                        .kind = TCompileMessageKind::Error,
                        .hasPosition = true,
                        .sourceKind = TMessageSourceKind::St,
                        .column = 5,
                        .line = 2,
                        .tokenLength = 1,
                        .token = "y"});
    AddCompilerMessage({.text = "Open input",
                        .location = "ADD_1",
                        .kind = TCompileMessageKind::Error,
                        .hasPosition = true,
                        .sourceKind = TMessageSourceKind::Fbd,
                        .elementName = "ADD_1"});

    const TCompilerMessageCounts counts = WriteCompilerMessages("2>");
    EXPECT_EQ(counts.hints, 1);
    EXPECT_EQ(counts.warnings, 1) << "a message without a line is counted all the same";
    EXPECT_EQ(counts.errors, 2);
    ASSERT_EQ(pane.Count(), 3) << "a place of neither kind writes no line";
    EXPECT_EQ(pane.Line(0), "2>Подсказка: Unused variable"_cp);
    EXPECT_EQ(pane.Line(1), "2>ОШИБКА: Main (\"y\" на стр: 2, кол: 5) - Unknown name"_cp);
    EXPECT_EQ(pane.Line(2), "2>ОШИБКА: ADD_1 - Open input"_cp);

    pane.ShowSource(0);
    EXPECT_TRUE(shown.empty()) << "a message without a place has no source";
    pane.ShowSource(1);
    pane.ShowSource(2);
    EXPECT_EQ(shown.size(), 2U);
}

}  // namespace
}  // namespace velmora
