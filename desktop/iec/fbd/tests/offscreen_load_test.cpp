// A diagram read off screen, as the compiler reads it, against the same text read for the editor: everything the
// compiler reads is the same at once, and once the diagram is given a parent so is everything a screen shows, also
// after its elements are moved, resized, given other pins and another function.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "desktop/designer/elements/element_roots.h"
#include "desktop/iec/model/language_model.h"
#include "platform/base/format.h"
#include "platform/components/class_info.h"
#include "platform/controls/stock/panel.h"
#include "tests/support/iec/diagram_builder.h"
#include "tests/support/iec/program_builder.h"

namespace velmora::test {
namespace {

constexpr int kDiagrams = 200;
constexpr int kGrid = 5;
constexpr int kSpread = 500;
constexpr std::string_view kFunctions[] = {"ADD_INT", "SUB_INT", "MUL_INT", "MAX_INT"};
constexpr std::string_view kScales[] = {"1.000000000000000000", "1.500000000000000000", "0.750000000000000000"};

void Print(std::ostream& out, const TRect& rect) {
    out << ' ' << rect.left << ',' << rect.top << ',' << rect.right << ',' << rect.bottom;
}

void Print(std::ostream& out, const std::vector<TPoint>& points) {
    for (const TPoint point : points) out << ' ' << point.x << ',' << point.y;
}

// What the compiler reads of every element: its unscaled rectangle, nodes, pins and docks with their links.
std::string ReadState(TFbdContainer& diagram) {
    std::ostringstream out;
    for (TControl* const control : diagram.Controls()) {
        out << control->Class().Name() << ' ' << control->Name();
        if (auto* const tool = FastCast<IVelScaleTool>(control)) Print(out, tool->GetOrigRect());
        if (auto* const line = FastCast<TIecLineElement>(control)) Print(out, line->Points());
        if (auto* const pinned = FastCast<TIecPinnedElement>(control)) {
            out << " pins " << pinned->GetInputCount() << ' ' << pinned->GetOutputCount();
            for (int pin = 1; pin <= pinned->GetInputCount(); ++pin)
                Print(out, GetInputPinRect(*pinned, pin).value_or(TRect{}));
            for (int pin = 1; pin <= pinned->GetOutputCount(); ++pin) {
                Print(out, GetOutputPinRect(*pinned, pin).value_or(TRect{}));
            }
        }
        if (auto* const tool = FastCast<IVelDockTool>(control)) {
            for (int d = 0; d < tool->GetDockCount(); ++d) {
                const TVelCustomDock& dock = *tool->GetDock(d);
                out << " dock " << dock.GetPosition().x << ',' << dock.GetPosition().y;
                for (int i = 0; i < dock.GetLinkCount(); ++i) {
                    const TDockLink& link = dock.GetLink(i);
                    out << " to " << (link.element ? link.element->Name() : std::string{}) << ':' << link.dockIndex;
                }
            }
        }
        out << '\n';
    }
    return out.str() + FbdContainerToText(diagram);
}

// What a screen shows besides: pixel bounds, scaled fonts, scaled nodes and every figure of a face.
std::string ScreenState(TFbdContainer& diagram) {
    std::ostringstream out;
    for (TControl* const control : diagram.Controls()) {
        const TFontData& font = control->Font().Data();
        out << control->Name();
        Print(out, control->BoundsRect());
        out << ' ' << font.name << ' ' << font.height << ' ' << static_cast<long long>(font.color) << ' '
            << font.style.Bits();
        if (auto* const line = FastCast<TIecLineElement>(control)) Print(out, line->ScaledPoints());
        if (auto* const pinned = FastCast<TIecPinnedElement>(control)) {
            const TIecElementFace& face = pinned->Face();
            for (const TRect& rect : {face.titleRect, face.textRect, face.bodyRect, face.markRect, face.indexRect}) {
                Print(out, rect);
            }
            Print(out, face.inputPoints);
            Print(out, face.outputPoints);
            out << ' ' << face.firstPinY << ' ' << face.footerX << ' ' << face.footerY;
        }
        out << '\n';
    }
    return out.str();
}

class OffscreenLoad : public testing::Test {
protected:
    void SetUp() override {
        InitLanguageModel();
        RegisterFbdClasses();
        UnitBuilder main = program_.Main();
        for (int v = 0; v < 4; ++v) main.Var(Format("v%d", v), "INT");
        main.Var("b0", "BOOL").Var("t0", "TON").Const("LIMIT", "INT", "40");
    }

    // Elements of every kind in overlapping cells, wired at random, some of them wrongly, and free lines and
    // crossings: the text's scale is 1 or another.
    std::string RandomText(std::mt19937& dice) {
        const auto roll = [&](int sides) { return static_cast<int>(dice() % static_cast<unsigned>(sides)); };
        DiagramBuilder diagram{program_.Program()};
        std::vector<TIecPinnedElement*> pinned;
        for (int i = 3 + roll(14); i > 0; --i) {
            const TPoint cell{roll(kGrid), roll(kGrid)};
            switch (roll(12)) {
                case 0: pinned.push_back(&diagram.Var(Format("v%d", roll(4)), cell)); break;
                case 1: pinned.push_back(&diagram.Var("b0", cell)); break;
                case 2:
                    pinned.push_back(
                        &diagram.Function(kFunctions[roll(std::size(kFunctions))], cell, roll(2) != 0 ? 3 : 0));
                    break;
                case 3: pinned.push_back(&diagram.Block("TON", roll(2) != 0 ? "t0" : "", cell)); break;
                case 4: pinned.push_back(&diagram.Literal(kIntType, Format("%d", roll(100)), cell)); break;
                case 5: pinned.push_back(&diagram.Const("LIMIT", cell)); break;
                case 6: pinned.push_back(&diagram.Return(cell)); break;
                case 7: pinned.push_back(&diagram.Goto("again", cell)); break;
                case 8: diagram.Label("again", cell); break;
                case 9: diagram.Crossing({roll(kSpread), roll(kSpread)}); break;
                case 10:
                    diagram.Comment(roll(2) != 0 ? "a comment" : "a longer comment over\r\ntwo lines", cell);
                    break;
                default: diagram.Line({roll(kSpread), roll(kSpread)}, {roll(kSpread), roll(kSpread)}); break;
            }
        }
        for (int w = pinned.empty() ? 0 : roll(12); w > 0; --w) {
            TIecPinnedElement& from = *pinned[roll(static_cast<int>(pinned.size()))];
            TIecPinnedElement& to = *pinned[roll(static_cast<int>(pinned.size()))];
            try {
                diagram.Wire(from, 1 + roll(2), to, 1 + roll(3));
            } catch (const std::exception&) {
                // A pin that the element lacks: no line.
            }
        }
        std::string text = diagram.Text();
        const std::string_view scale = "Scale = 1.000000000000000000";
        text.replace(text.find(scale), scale.size(), Format("Scale = %s", kScales[roll(std::size(kScales))]));
        return text;
    }

    Owned<TFbdContainer> Load(std::string_view text) { return LoadFbdDiagram(text, program_.Program(), nullptr); }

    ProgramBuilder program_;
};

// The same change to the same element of both diagrams.
void Change(TFbdContainer& diagram, int index, int change) {
    TControl* const control = diagram.Controls()[static_cast<std::size_t>(index)];
    auto* const tool = FastCast<IVelScaleTool>(control);
    const TRect rect = tool->GetOrigRect();
    switch (change) {
        case 0: tool->SetOrigRect(rect.Moved(30, -20)); break;
        case 1: tool->SetOrigRect({rect.left, rect.top, rect.right + 40, rect.bottom + 25}); break;
        default:
            if (auto* const call = FastCast<TIecFunctionElement>(control)) {
                if (change == 2) call->SetInputCount(call->InputCount() + 1);
                if (change == 3) call->SetFnName("SUB_INT");
            }
            break;
    }
    UpdateDiagramDocking(diagram);
}

TEST_F(OffscreenLoad, ReadsWhatTheEditorReadsAndShowsItOnceParented) {
    std::mt19937 dice{7};
    for (int i = 0; i < kDiagrams; ++i) {
        SCOPED_TRACE(Format("diagram %d", i));
        const std::string text = RandomText(dice);
        Owned<TFbdContainer> shown = Load(text);
        Owned<TFbdContainer> offscreen = [&] {
            const TOffscreenLoad load;
            return Load(text);
        }();
        ASSERT_EQ(ReadState(*offscreen), ReadState(*shown));

        const Owned<TCustomPanel> host = NewOwned<TCustomPanel>();
        const Owned<TCustomPanel> otherHost = NewOwned<TCustomPanel>();
        shown->SetParent(host.Get());
        offscreen->SetParent(otherHost.Get());
        ASSERT_EQ(ScreenState(*offscreen), ScreenState(*shown));

        const int count = static_cast<int>(shown->Controls().size());
        for (int step = 0; step < 3 && count > 0; ++step) {
            const int index = static_cast<int>(dice() % static_cast<unsigned>(count));
            const int change = static_cast<int>(dice() % 4U);
            Change(*shown, index, change);
            Change(*offscreen, index, change);
            ASSERT_EQ(ReadState(*offscreen), ReadState(*shown)) << "change " << change << " of " << index;
            ASSERT_EQ(ScreenState(*offscreen), ScreenState(*shown)) << "change " << change << " of " << index;
        }
    }
}

// Nothing of a screen is made while reading off screen; the surface catches up when it gets a parent.
TEST_F(OffscreenLoad, LeavesPixelsUntilParented) {
    DiagramBuilder builder{program_.Program()};
    builder.Var("v0", {1, 1});
    const std::string text = builder.Text();
    Owned<TFbdContainer> diagram = [&] {
        const TOffscreenLoad load;
        return Load(text);
    }();
    TControl& element = *diagram->Controls().front();
    EXPECT_TRUE(element.BoundsRect().Empty());
    EXPECT_FALSE(FastCast<IVelScaleTool>(&element)->GetOrigRect().Empty());
    const Owned<TCustomPanel> host = NewOwned<TCustomPanel>();
    diagram->SetParent(host.Get());
    EXPECT_EQ(element.BoundsRect(), FastCast<IVelScaleTool>(&element)->GetOrigRect());
}

}  // namespace
}  // namespace velmora::test
