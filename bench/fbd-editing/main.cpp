// Editing a function block diagram of 2,000 elements in the program editor window: each mouse move of a drag of 100
// selected elements, with its repaint, against a frame's time and against the same drag on a diagram of 200; and a
// new selection of one element, to the inspector beside the window refreshed.
#include <string>
#include <vector>

#include "bench/support/report.h"
#include "desktop/iec/compiler/fbd/fbd_language.h"
#include "desktop/iec/model/language_model.h"
#include "desktop/iec/model/units/program_text.h"
#include "desktop/workbench/iec_editor/fbd/fbd_inspector.h"
#include "desktop/workbench/iec_editor/fbd/fbd_page.h"
#include "desktop/workbench/iec_editor/fbd/fbd_registrations.h"
#include "desktop/workbench/iec_editor/window/editor_window.h"
#include "desktop/workbench/shell/editor_tab.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/iec/diagram_builder.h"
#include "tests/support/iec/program_builder.h"

namespace velmora {
namespace {

constexpr int kGroupSize = 5;  // two variables, a call and the two lines into it
constexpr int kGroupsInRow = 10;
constexpr int kDragged = 100;
constexpr int kMoves = 40;
constexpr int kStep = 3;       // pixels a move
constexpr int kGridStep = 10;  // the drop snaps to it
constexpr int kSelections = 41;
constexpr int kSelectionStride = 97;  // elements between one selection and the next

// A program whose body holds that many groups of a + b, each beside the next.
TProgram* MakeProgram(int groups) {
    test::ProgramBuilder built{"Main"};
    built.Main().Var("a", "INT").Var("b", "INT");
    test::DiagramBuilder diagram{built.Program()};
    for (int group = 0; group < groups; ++group) {
        const int column = group % kGroupsInRow * 2;
        const int row = group / kGroupsInRow * 2;
        auto& add = diagram.Function("ADD_INT", {column + 1, row});
        diagram.Wire(diagram.Var("a", {column, row}), 1, add, 1);
        diagram.Wire(diagram.Var("b", {column, row + 1}), 1, add, 2);
    }
    built.Main().Diagram(diagram.Text());
    TProgram* const program = New<TProgram>(nullptr);
    ProgramFromText(*program, UnitToText(built.Program()));
    program->PublishUnitTemplates();
    return program;
}

// The times of each move of a drag of the first 100 elements, the repaint included; `moved` is how far the first
// element went when the drag ended.
std::vector<bench::Seconds> Drag(UiTestBed& bed, int groups, int& moved) {
    TVelTabSheet sheet;
    auto* const window = new TfmCustomIecEditor{&sheet};
    sheet.SetEditor(window);
    window->SetUnit(MakeProgram(groups));
    sheet.resize(1000, 700);
    UiTestBed::Show(sheet);
    auto& page = dynamic_cast<TFbdPageView&>(window->PageView(0));
    TFbdContainer& diagram = page.Diagram();
    TComponentSelection dragged;
    for (TControl* const control : diagram.Controls()) {
        if (static_cast<int>(dragged.size()) < kDragged) dragged.push_back(control);
    }
    page.PageDesigner().SetSelection(dragged);
    UiTestBed::ProcessEvents();
    TControl* const call = dynamic_cast<TControl*>(dragged.front());
    TPoint point = call->BoundsRect().Center();
    const int left = call->Left();
    bed.MouseDown(diagram, point);
    std::vector<bench::Seconds> moves;
    for (int move = 0; move < kMoves; ++move) {
        point = point + TPoint{kStep, kStep};
        moves.push_back(bench::Time([&] {
            bed.MouseMove(diagram, point, {TShift::ssLeft});
            UiTestBed::ProcessEvents();
        }));
    }
    bed.MouseUp(diagram, point);
    UiTestBed::ProcessEvents();
    moved = call->Left() - left;
    return moves;
}

// The times of each new selection of one element with its repaints, with the inspector beside the window or without.
std::vector<bench::Seconds> Select(int groups, bool inspected) {
    TVelTabSheet sheet;
    auto* const window = new TfmCustomIecEditor{&sheet};
    sheet.SetEditor(window);
    window->SetUnit(MakeProgram(groups));
    sheet.resize(1000, 700);
    UiTestBed::Show(sheet);
    TfrObjectInstectorFBD inspector;
    inspector.resize(300, 600);
    UiTestBed::Show(inspector);
    if (inspected) inspector.SetEditor(window);
    auto& page = dynamic_cast<TFbdPageView&>(window->PageView(0));
    const std::vector<TControl*> elements{page.Diagram().Controls().begin(), page.Diagram().Controls().end()};
    UiTestBed::ProcessEvents();
    std::vector<bench::Seconds> selections;
    for (int run = 0; run < kSelections; ++run) {
        TControl* const next = elements[static_cast<std::size_t>(run * kSelectionStride) % elements.size()];
        selections.push_back(bench::Time([&] {
            page.PageDesigner().SelectComponent(next);
            UiTestBed::ProcessEvents();
        }));
    }
    return selections;
}

int Run() {
    UiTestBed bed;
    InitLanguageModel();
    RegisterFbdLanguage();
    RegisterFbdDesignTime();
    InstallFbdPageView();
    bench::Report report;
    int moved = 0;
    const std::vector<bench::Seconds> small = Drag(bed, 200 / kGroupSize, moved);
    const std::vector<bench::Seconds> large = Drag(bed, 2000 / kGroupSize, moved);
    report.AtLeast("how far the drag took the elements", moved, kMoves * kStep - kGridStep, "px");
    report.AtMost("a move of 100 dragged elements among 2,000", bench::Percentile(large, 0.5), bench::Seconds{0.016});
    report.AtMost("the slowest move among 2,000 but one", bench::Percentile(large, 0.97), bench::Seconds{0.016});
    report.Ratio("a move among 2,000", bench::Percentile(large, 0.5), "the same move among 200",
                 bench::Percentile(small, 0.5), 3);
    // The inspector's share: the same selections and the diagram's repaint without it are measured alongside.
    const bench::Seconds plain = bench::Percentile(Select(2000 / kGroupSize, false), 0.5);
    const bench::Seconds inspected = bench::Percentile(Select(2000 / kGroupSize, true), 0.5);
    report.AtMost("a new selection to the inspector refreshed, 2,000 elements", inspected - plain,
                  bench::Seconds{0.010});
    return report.ExitCode();
}

}  // namespace
}  // namespace velmora

int main() {
    return velmora::Run();
}
