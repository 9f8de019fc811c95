// The designer on a large scheme: rectangles and texts with panels that hold an edit each. Every figure is compared
// with work of the same size measured in the same run, and at twice the elements each must grow at most linearly.
// The two sizes are built first and then timed in turn, a run of one and a run of the other, so that both meet the
// same mix of processor speeds.
#include <filesystem>
#include <functional>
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
constexpr int kDragRounds = 2;  // gestures a size, in turn, each of 2 x kRuns pointer moves

TRect PlaceOf(int index) {
    return TRect::At({index % kColumns * kCell.width, index / kColumns * kCell.height}, kCell).Inflated(-1);
}

// One scheme of a size, shown and in its designer, with what the figures do to it.
class DesignedScheme {
public:
    DesignedScheme(UiTestBed& bed, int count) : count_{count} {
        scheme_->SetName("Scheme1");
        const int rows = (count + kPanels + kColumns - 1) / kColumns;
        scheme_->SetBounds({0, 0, kColumns * kCell.width, rows * kCell.height + 40});
        scheme_->SetShowGrid(false);
        scheme_->SetDesigning(true);
        for (int i = 0; i < count; ++i) {
            TVelCustomRect* const element = i % 2 == 0 ? static_cast<TVelCustomRect*>(New<TMsRectangle>(scheme_.Get()))
                                                       : New<TMsText>(scheme_.Get());
            element->SetName(Format(i % 2 == 0 ? "Rectangle%d" : "Text%d", i + 1));
            element->SetParent(scheme_.Get());
            element->SetOrigRect(PlaceOf(i));
        }
        for (int i = 0; i < kPanels; ++i) {
            auto* const panel = New<TMsPanel>(scheme_.Get());
            panel->SetName(Format("Panel%d", i + 1));
            panel->SetParent(scheme_.Get());
            panel->SetOrigRect(PlaceOf(count + i));
            auto* const edit = New<TMsEdit>(scheme_.Get());
            edit->SetName(Format("Edit%d", i + 1));
            edit->SetParent(panel);
            edit->SetOrigRect({1, 1, 15, 9});
        }
        bed.Show(*scheme_);
        designer_.SetRoot(scheme_.Get());
        designer_.SetUndoFileName(undoFile_.string());
        designer_.SelectComponent(scheme_.Get());
        copied_ = ComponentsToText(Rectangles(kPasted));
    }

    DesignedScheme(const DesignedScheme&) = delete;
    DesignedScheme& operator=(const DesignedScheme&) = delete;

    ~DesignedScheme() {
        designer_.SetRoot(nullptr);
        std::error_code ignored;
        std::filesystem::remove(undoFile_, ignored);
    }

    int Count() const { return count_; }
    TScheme& Scheme() { return *scheme_; }
    TVelDesigner& Designer() { return designer_; }
    const std::string& Copied() const { return copied_; }

    void Move() {
        designer_.SelectAll(true);
        designer_.KeyDown(TKey::Right, 3);
    }

    void Undo() { designer_.Undo(); }

    void UndoAll() {
        while (designer_.Undo() != DesignerUndoKind::None) {
        }
    }

    // Undone after it is timed, so that every paste meets the same scheme.
    bench::Seconds Paste() {
        designer_.SelectComponent(scheme_.Get());
        const bench::Seconds time = bench::Time([&] {
            TPastedComponents pasted;
            TextToComponents(copied_, 0, kPasted, pasted.components, &pasted.unresolved);
            designer_.PasteComponents(pasted);
        });
        designer_.Undo();
        return time;
    }

    // The times of the pointer moves of one gesture that drags the first `dragged` rectangles.
    std::vector<bench::Seconds> Drag(int dragged) {
        const TComponentSelection chosen = Rectangles(dragged);
        designer_.SetSelection(chosen);
        auto& first = *dynamic_cast<TControl*>(chosen.front());
        designer_.DesignMouseDown(first, {.position = {2, 2}});
        UiTestBed::ProcessEvents();  // what is left to paint of the other scheme and of the selection
        std::vector<bench::Seconds> times;
        for (int step = 1; step <= 2 * kRuns; ++step) {
            const int offset = 2 + (step - 1) % 4 * 10 + 10;
            times.push_back(bench::Time([&] {
                designer_.DesignMouseMove(first, {.position = {offset, offset}, .shift = {TShift::ssLeft}});
                UiTestBed::ProcessEvents();
            }));
        }
        designer_.KeyDown(TKey::Escape, 2);
        designer_.DesignMouseUp(first, {.position = {2, 2}});
        return times;
    }

    TComponentSelection Rectangles(int count) {
        TComponentSelection found;
        for (int i = 0; i < count; ++i) found.push_back(scheme_->FindComponent(Format("Rectangle%d", 2 * i + 1)));
        return found;
    }

private:
    int count_;
    Owned<TScheme> scheme_ = NewOwned<TScheme>();
    TVelDesigner designer_;
    std::filesystem::path undoFile_ = CreateTempFileName(std::filesystem::temp_directory_path(), "MSD");
    std::string copied_;
};

struct Figures {
    bench::Seconds move, undo, paste, drag50, dragAll;
};

// The figures that are compared across the sizes, every size in turn.
std::vector<Figures> MeasureInTurn(std::vector<DesignedScheme*> schemes) {
    std::vector<Figures> figures(schemes.size());
    const auto each = [&](auto work) {
        std::vector<std::function<void()>> works;
        for (DesignedScheme* const scheme : schemes) works.emplace_back([=] { work(*scheme); });
        return bench::MedianTimesInTurn(kRuns, works);
    };
    const std::vector<bench::Seconds> moves = each([](DesignedScheme& scheme) { scheme.Move(); });
    const std::vector<bench::Seconds> undos = each([](DesignedScheme& scheme) { scheme.Undo(); });
    std::vector<std::vector<bench::Seconds>> pastes(schemes.size());
    for (int run = 0; run < kRuns; ++run) {
        for (std::size_t i = 0; i < schemes.size(); ++i) pastes[i].push_back(schemes[i]->Paste());
    }
    for (DesignedScheme* const scheme : schemes) scheme->UndoAll();
    const auto drags = [&](auto dragged) {
        std::vector<std::vector<bench::Seconds>> times(schemes.size());
        for (int round = 0; round < kDragRounds; ++round) {
            for (std::size_t i = 0; i < schemes.size(); ++i) {
                const std::vector<bench::Seconds> gesture = schemes[i]->Drag(dragged(*schemes[i]));
                times[i].insert(times[i].end(), gesture.begin(), gesture.end());
            }
        }
        return times;
    };
    const auto drag50 = drags([](const DesignedScheme&) { return kDragged; });
    const auto dragAll = drags([](const DesignedScheme& scheme) { return scheme.Count() / 2; });
    for (std::size_t i = 0; i < schemes.size(); ++i) {
        figures[i] = {.move = moves[i],
                      .undo = undos[i],
                      .paste = bench::Percentile(pastes[i], 0.5),
                      .drag50 = bench::Percentile(drag50[i], 0.5),
                      .dragAll = bench::Percentile(dragAll[i], 0.5)};
    }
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
    DesignedScheme small{bed, 5000};
    DesignedScheme large{bed, 10000};

    // The baselines, work of the same size as the figure at 5,000.
    std::string text;
    const bench::Seconds write = bench::MedianTime(kRuns, [&] { text = SchemeToText(small.Scheme()); });
    const bench::Seconds read = bench::MedianTime(kRuns, [&] { bench::Keep(TextToScheme(text).Get()); });
    const bench::Seconds readPasted = bench::MedianTime(kRuns, [&] {
        std::vector<Owned<TComponent>> read;
        TextToComponents(small.Copied(), 0, kPasted, read);
    });
    const bench::Seconds repaint = bench::MedianTime(kRuns, [&] {
        small.Scheme().Invalidate();
        UiTestBed::ProcessEvents();
    });

    const std::vector<Figures> figures = MeasureInTurn({&small, &large});
    const Figures& at5000 = figures[0];
    const Figures& at10000 = figures[1];

    TVelObjectInspector inspector;
    inspector.SetDesigner(&small.Designer());
    const TComponentSelection inspected = small.Rectangles(kInspected);
    small.Designer().SetSelection(inspected);
    const bench::Seconds inspector500 = bench::Time([&] { inspector.UpdateComponents(inspected); });
    inspector.SetDesigner(nullptr);

    bench::Report report;
    report.Ratio("select all and move, 5,000", at5000.move, "writing the text", write, 3);
    report.Ratio("its undo", at5000.undo, "reading the text", read, 3);
    report.Ratio("pasting 1,000 copies", at5000.paste, "reading their text", readPasted, 3);
    report.Ratio("a move dragging 50", at5000.drag50, "a full repaint", repaint, 0.1);
    report.Ratio("a move dragging all rectangles", at5000.dragAll, "a full repaint", repaint, 1.5);
    report.AtMost("the inspector for 500", inspector500, bench::Seconds{0.1});
    ReportScaling(report, "select all and move", at10000.move, at5000.move);
    ReportScaling(report, "its undo", at10000.undo, at5000.undo);
    ReportScaling(report, "pasting 1,000", at10000.paste, at5000.paste);
    ReportScaling(report, "a move dragging 50", at10000.drag50, at5000.drag50);
    ReportScaling(report, "a move dragging all", at10000.dragAll, at5000.dragAll);
    return report.ExitCode();
}

}  // namespace
}  // namespace velmora

int main() {
    return velmora::Run();
}
