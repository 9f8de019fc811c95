#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "desktop/iec/compiler/fbd/fbd_language.h"
#include "desktop/iec/fbd/fbd_painting.h"
#include "desktop/iec/model/language_model.h"
#include "platform/base/format.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/ui/graphics/painter_canvas.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/iec/diagram_builder.h"
#include "tests/support/iec/program_builder.h"

namespace velmora::test {
namespace {

// One of each class, bound where a class binds, and the breakpoint on the call to show its mark.
class FbdPictures : public testing::Test, public UiTestBed {
protected:
    void SetUp() override {
        InitLanguageModel();
        RegisterFbdLanguage();
        built_.Main().Var("level", "INT").Var("timer", "TON").Const("limit", "INT", "16#7F");
        DiagramBuilder diagram{built_.Program()};
        diagram.Var("level", {0, 0}).SetName("Var");
        diagram.Literal(kIntType, "5", {0, 1}).SetName("Literal");
        diagram.Const("limit", {0, 2}).SetName("Named");
        auto& add = diagram.Function("ADD_INT", {1, 0});
        add.SetName("Function");
        add.SetCompactView(false);
        add.SetInvertedInputs(2);
        diagram.Function("ADD_INT", {3, 4}).SetName("Compact");
        diagram.Block("TON", "timer", {1, 2}).SetName("Block");
        diagram.Label("L1:", {2, 0}).SetName("Label");
        diagram.Goto("L1:", {2, 1}).SetName("Goto");
        diagram.Return({2, 2}).SetName("Return");
        diagram.Crossing({700, 350}).SetName("Crossing");
        diagram.Comment("Note", {3, 0}).SetName("Text");
        diagram.Line({600, 420}, {760, 460}).SetName("Line");
        text_ = diagram.Text();
        diagram_ = LoadFbdDiagram(text_, built_.Program(), nullptr);
        MarkBreakPoint(*diagram_);
    }

    // Breakpoints are never stored.
    static void MarkBreakPoint(TFbdContainer& diagram) {
        dynamic_cast<TIecExecElement&>(*diagram.FindComponent("Function")).SetBreakPoint(true);
    }

    static TBitmap Render(TControl& control) { return RenderControl(control); }

    ProgramBuilder built_{"Main"};
    std::string text_;
    Owned<TFbdContainer> diagram_;
};

constexpr double kScales[] = {0.5, 1, 2};
constexpr std::string_view kElements[] = {"Var",   "Literal", "Named",  "Function", "Compact", "Block",
                                          "Label", "Goto",    "Return", "Crossing", "Text",    "Line"};

TEST_F(FbdPictures, EachClassMatchesItsPictureAtEachScale) {
    const bool update = std::getenv("VELMORA_UPDATE_PICTURES") != nullptr;
    for (const double scale : kScales) {
        diagram_->SetScale(scale);
        for (const std::string_view name : kElements) {
            auto* const element = dynamic_cast<TControl*>(diagram_->FindComponent(name));
            ASSERT_NE(element, nullptr) << name;
            const TBitmap drawn = Render(*element);
            const std::filesystem::path file =
                std::filesystem::path{VELMORA_FBD_PICTURES} / Format("%s_%d.png", name, static_cast<int>(scale * 100));
            if (update) ToQt(drawn).save(QString::fromStdString(file.string()), "PNG");
            QImage stored;
            ASSERT_TRUE(stored.load(QString::fromStdString(file.string()))) << file;
            EXPECT_TRUE(FromQt(stored.convertToFormat(QImage::Format_ARGB32)) == drawn) << file;
        }
    }
}

TEST_F(FbdPictures, ASavedDiagramDrawsTheSamePixelsWhenReopened) {
    diagram_->SetBounds({0, 0, 900, 520});
    const TBitmap before = Render(*diagram_);
    Owned<TFbdContainer> reopened = LoadFbdDiagram(FbdContainerToText(*diagram_), built_.Program(), nullptr);
    reopened->SetBounds({0, 0, 900, 520});
    MarkBreakPoint(*reopened);
    EXPECT_TRUE(Render(*reopened) == before);
}

}  // namespace
}  // namespace velmora::test
