#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "desktop/iec/compiler/fbd/fbd_language.h"
#include "desktop/iec/fbd/fbd_painting.h"
#include "desktop/iec/model/catalogue/catalogue.h"
#include "desktop/iec/model/language_model.h"
#include "platform/base/format.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/graphics/image_list.h"
#include "platform/controls/graphics/text_metrics.h"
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
        // A square of its own colour on a clear ground for each mark.
        for (const TColor color : {clRed, clMaroon, clGray}) {
            TBitmap mark{16, 16, clNone};
            for (int y = 3; y < 13; ++y) {
                for (int x = 3; x < 13; ++x) mark.SetPixel(x, y, ToPixel(color));
            }
            marks_.Add(mark);
        }
        MarkBreakPoint(*diagram_);
    }

    // Breakpoints are never stored.
    void MarkBreakPoint(TFbdContainer& diagram) {
        diagram.SetBreakPointImages(&marks_);
        dynamic_cast<TIecExecElement&>(*diagram.FindComponent("Function")).SetBreakPoint(true);
    }

    static TBitmap Render(TControl& control) { return RenderControl(control); }

    TImageList marks_;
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

// The compact face of a call that shows its pin names leaves each name the room of its half of the body.
// The mark of a breakpoint tells where the debugger is: the plain mark, the stop at the element, or no code for it;
// the element it stopped at is framed wider.
TEST_F(FbdPictures, ABreakPointShowsTheMarkOfTheDebuggersState) {
    auto& jump = dynamic_cast<TIecExecElement&>(*diagram_->FindComponent("Goto"));
    jump.SetBreakPoint(true);
    const TPoint mark = jump.ScaledRect(jump.Face().markRect).Center();
    const TPoint frame = jump.ScaledRect(jump.Face().bodyRect).TopLeft() + TPoint{1, 12};
    struct State {
        bool current, noCode;
        TColor mark;
        bool wideFrame;
    };
    for (const State state : {State{false, false, clRed, false}, State{true, false, clMaroon, true},
                              State{false, true, clGray, false}, State{true, true, clGray, true}}) {
        jump.SetCurrent(state.current);
        jump.SetNoCode(state.noCode);
        const TBitmap drawn = Render(jump);
        EXPECT_EQ(drawn.Pixel(mark.x, mark.y), ToPixel(state.mark)) << state.current << state.noCode;
        EXPECT_EQ(drawn.Pixel(frame.x, frame.y) == ToPixel(jump.FrameColor()), state.wideFrame)
            << state.current << state.noCode;
        if (const char* const keep = std::getenv("VELMORA_KEEP_PICTURES")) {
            ToQt(drawn).save(QString::fromStdString(Format("%s/mark_%d%d.png", keep, state.current, state.noCode)));
        }
    }
}

TEST_F(FbdPictures, ACompactCallHasRoomForTheNamesOfItsPins) {
    built_.Main().Var("counter", "CTU_INT");
    DiagramBuilder diagram{built_.Program()};
    std::vector<TIecUnitElement*> calls;
    for (const std::string_view name : {"LIMIT_REAL", "SEL_INT", "SHL_INT"}) {
        calls.push_back(&diagram.Function(name, {1, 0}));
    }
    calls.push_back(&diagram.Block("CTU_INT", "counter", {1, 0}));
    constexpr int kInsets = 10;  // the text's margin on both sides of its rectangle
    for (TIecUnitElement* const call : calls) {
        SCOPED_TRACE(call->GetFnName());
        ASSERT_TRUE(call->CompactView());
        ASSERT_TRUE(call->ShowArgNames());
        const TFontMetrics& metrics = FontMetrics(call->ScaledFont());
        const TCustomUnitTemplate& unit = *call->Template();
        for (int i = 1; i <= unit.Inputs().GetCount(); ++i) {
            const std::string& name = unit.Inputs().GetItem(i - 1).VarName();
            EXPECT_LE(metrics.TextWidth(name), call->Face().GetInputRect(i).Width() - kInsets) << name;
        }
        for (int j = 1; j <= unit.Outputs().GetCount(); ++j) {
            const std::string& name = unit.Outputs().GetItem(j - 1).VarName();
            EXPECT_LE(metrics.TextWidth(name), call->Face().GetOutputRect(j).Width() - kInsets) << name;
        }
    }
}

// Every call of the library, full and compact, at each scale: a shown pin name fits its half of the body, and the
// small result type of a compact call ends left of the caption centred beside it.
TEST_F(FbdPictures, NoTextOfALibraryCallRunsIntoAnother) {
    DiagramBuilder diagram{built_.Program()};
    std::vector<TIecFunctionElement*> calls;
    for (const TUnitCategory& category : GetStdLibUnits()) {
        for (const TUnitCategoryItem& item : category.items) {
            if (item.declaration.unitClass != ucFunction) continue;
            calls.push_back(&diagram.Function(item.declaration.unitName, {0, 0}));
        }
    }
    constexpr int kInsets = 10;  // the text's margin on both sides of its rectangle
    for (const double scale : kScales) {
        diagram.Diagram().SetScale(scale);
        for (TIecFunctionElement* const call : calls) {
            for (const bool compact : {false, true}) {
                if (compact && !call->CompactViewSupports()) continue;
                call->SetCompactView(compact);
                SCOPED_TRACE(Format("%s at %d %%%s", call->GetFnName(), static_cast<int>(scale * 100),
                                    compact ? ", compact" : ""));
                const TCustomUnitTemplate& unit = *call->Template();
                const TFontMetrics& metrics = FontMetrics(call->ScaledFont());
                const auto fits = [&](const TVarList& pins, auto rectOf) {
                    for (int i = 1; i <= pins.GetCount(); ++i) {
                        const std::string& name = pins.GetItem(i - 1).VarName();
                        EXPECT_LE(metrics.TextWidth(name),
                                  call->ScaledRect(rectOf(i)).Width() - call->OrigSize().ScaleValue(kInsets))
                            << name;
                    }
                };
                if (call->ShowArgNames()) {
                    fits(unit.Inputs(), [&](int i) { return call->Face().GetInputRect(i); });
                    fits(unit.Outputs(), [&](int j) { return call->Face().GetOutputRect(j); });
                }
                if (!compact || unit.FnDataTypeNo() == kNoType) continue;
                const TIecUnitElement::TTitleLayout title = call->LayOutTitle();
                const TRect body = call->ScaledRect(call->Face().bodyRect);
                EXPECT_LE(metrics.TextWidth(title.caption), title.captionRect.Width()) << title.caption;
                EXPECT_LE(title.captionRect.right, body.right);
                const std::string type = call->GetTypeNoText(unit.FnDataTypeNo());
                EXPECT_EQ(title.typeName, type);
                EXPECT_EQ(title.typeRect.Width(), FontMetrics(title.typeFont).TextWidth(title.typeName));
                EXPECT_LT(title.typeRect.right, title.captionRect.left) << type;
            }
        }
    }
}

}  // namespace
}  // namespace velmora::test
