// The designer on a large scheme: rectangles and texts with panels that hold an edit each. Every figure is compared
// with work of the same size measured in the same run, and at twice the elements each must grow at most linearly.
#include <cmath>
#include <string>
#include <vector>

#include "bench/support/report.h"
#include "desktop/designer/editor/designer.h"
#include "desktop/designer/inspector/object_inspector.h"
#include "desktop/designer/properties/property_editors.h"
#include "desktop/mimic/controls/control_classes.h"
#include "desktop/mimic/elements/input_field.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "desktop/mimic/shapes/panel.h"
#include "desktop/mimic/shapes/rect_text.h"
#include "desktop/mimic/shapes/shape_classes.h"
#include "platform/base/file_names.h"
#include "platform/base/format.h"
#include "platform/components/component_text.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

constexpr int kPanels = 300;
constexpr int kColumns = 100;
constexpr TSize kCell{20, 12};
constexpr int kPasted = 1000;
constexpr int kDragged = 50;
constexpr int kInspected = 500;
constexpr int kRuns = 5;

struct Figures {
    bench::Seconds write, read, move, undo, paste, readPasted, drag50, dragAll, repaint, inspector;
};

TRect PlaceOf(int index) {
    return TRect::At({index % kColumns * kCell.width, index / kColumns * kCell.height}, kCell).Inflated(-1);
}

Figures Measure(UiTestBed& bed, int count) {
    Figures figures{};
    auto scheme = NewOwned<TScheme>();
    scheme->SetName("Scheme1");
    const int rows = (count + kPanels + kColumns - 1) / kColumns;
    scheme->SetBounds({0, 0, kColumns * kCell.width, rows * kCell.height + 40});
    scheme->SetShowGrid(false);
    scheme->SetDesigning(true);
    for (int i = 0; i < count; ++i) {
        TVelCustomRect* const element =
            i % 2 == 0 ? static_cast<TVelCustomRect*>(New<TMsRectangle>(scheme.Get())) : New<TMsText>(scheme.Get());
        element->SetName(Format(i % 2 == 0 ? "Rectangle%d" : "Text%d", i + 1));
        element->SetParent(scheme.Get());
        element->SetOrigRect(PlaceOf(i));
    }
    for (int i = 0; i < kPanels; ++i) {
        auto* const panel = New<TMsPanel>(scheme.Get());
        panel->SetName(Format("Panel%d", i + 1));
        panel->SetParent(scheme.Get());
        panel->SetOrigRect(PlaceOf(count + i));
        auto* const edit = New<TMsEdit>(scheme.Get());
        edit->SetName(Format("Edit%d", i + 1));
        edit->SetParent(panel);
        edit->SetOrigRect({1, 1, 15, 9});
    }
    bed.Show(*scheme);
    TVelDesigner designer;
    designer.SetRoot(scheme.Get());
    const std::filesystem::path undoFile = CreateTempFileName(std::filesystem::temp_directory_path(), "MSD");
    designer.SetUndoFileName(undoFile.string());
    designer.SelectComponent(scheme.Get());

    std::string text;
    figures.write = bench::MedianTime(kRuns, [&] { text = SchemeToText(*scheme); });
    figures.read = bench::MedianTime(kRuns, [&] { bench::Keep(TextToScheme(text).Get()); });
    figures.move = bench::MedianTime(kRuns, [&] {
        designer.SelectAll(true);
        designer.KeyDown(TKey::Right, 3);
    });
    figures.undo = bench::MedianTime(kRuns, [&] { designer.Undo(); });

    std::vector<TComponent*> sources;
    for (int i = 0; i < kPasted; ++i) sources.push_back(scheme->FindComponent(Format("Rectangle%d", 2 * i + 1)));
    const std::string copied = ComponentsToText(sources);
    figures.readPasted = bench::MedianTime(kRuns, [&] {
        std::vector<Owned<TComponent>> read;
        TextToComponents(copied, 0, kPasted, read);
    });
    // Each paste is undone before the next, so that every one meets the same scheme.
    std::vector<bench::Seconds> pastes;
    for (int run = 0; run < kRuns; ++run) {
        designer.SelectComponent(scheme.Get());
        pastes.push_back(bench::Time([&] {
            TPastedComponents pasted;
            TextToComponents(copied, 0, kPasted, pasted.components, &pasted.unresolved);
            designer.PasteComponents(pasted);
        }));
        designer.Undo();
    }
    figures.paste = bench::Percentile(pastes, 0.5);
    while (designer.Undo() != DesignerUndoKind::None) {
    }

    figures.repaint = bench::MedianTime(kRuns, [&] {
        scheme->Invalidate();
        UiTestBed::ProcessEvents();
    });
    const auto drag = [&](int dragged) {
        TComponentSelection chosen;
        for (int i = 0; i < dragged; ++i) chosen.push_back(scheme->FindComponent(Format("Rectangle%d", 2 * i + 1)));
        designer.SetSelection(chosen);
        auto& first = *dynamic_cast<TControl*>(chosen.front());
        designer.DesignMouseDown(first, {.position = {2, 2}});
        int step = 0;
        const bench::Seconds time = bench::MedianTime(2 * kRuns, [&] {
            step = step % 4 + 1;
            designer.DesignMouseMove(first, {.position = {2 + step * 10, 2 + step * 10}, .shift = {TShift::ssLeft}});
            UiTestBed::ProcessEvents();
        });
        designer.KeyDown(TKey::Escape, 2);
        designer.DesignMouseUp(first, {.position = {2, 2}});
        return time;
    };
    figures.drag50 = drag(kDragged);
    figures.dragAll = drag(count / 2);

    TVelObjectInspector inspector;
    inspector.SetDesigner(&designer);
    TComponentSelection inspected;
    for (int i = 0; i < kInspected; ++i) inspected.push_back(scheme->FindComponent(Format("Rectangle%d", 2 * i + 1)));
    designer.SetSelection(inspected);
    figures.inspector = bench::Time([&] { inspector.UpdateComponents(inspected); });
    inspector.SetDesigner(nullptr);
    designer.SetRoot(nullptr);
    std::error_code ignored;
    std::filesystem::remove(undoFile, ignored);
    return figures;
}

void ReportScaling(bench::Report& report, const char* name, bench::Seconds large, bench::Seconds small) {
    report.Ratio(Format("%s at 10,000", name), large, "at 5,000", small, 2.3);
}

int Run() {
    UiTestBed bed;
    RegisterShapeClasses();
    RegisterControlClasses();
    RegisterStandardPropertyEditors();
    const Figures small = Measure(bed, 5000);
    const Figures large = Measure(bed, 10000);
    bench::Report report;
    report.Ratio("select all and move, 5,000", small.move, "writing the text", small.write, 3);
    report.Ratio("its undo", small.undo, "reading the text", small.read, 3);
    report.Ratio("pasting 1,000 copies", small.paste, "reading their text", small.readPasted, 3);
    report.Ratio("a move dragging 50", small.drag50, "a full repaint", small.repaint, 0.1);
    report.Ratio("a move dragging all rectangles", small.dragAll, "a full repaint", small.repaint, 1.5);
    report.AtMost("the inspector for 500", small.inspector, bench::Seconds{0.1});
    ReportScaling(report, "select all and move", large.move, small.move);
    ReportScaling(report, "its undo", large.undo, small.undo);
    ReportScaling(report, "pasting 1,000", large.paste, small.paste);
    ReportScaling(report, "a move dragging 50", large.drag50, small.drag50);
    ReportScaling(report, "a move dragging all", large.dragAll, small.dragAll);
    return report.ExitCode();
}

}  // namespace
}  // namespace velmora

int main() {
    return velmora::Run();
}
