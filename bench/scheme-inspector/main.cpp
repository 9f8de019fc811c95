// The inspector's rows for Ctrl+A on a scheme of 5,000 elements of every palette kind, and "Линия..." on 2,000
// selected lines. Each figure is compared with work measured in the same run: the rows of one element of each kind,
// the same rows with empty registries, and making the undo data of the 2,000 lines.
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <vector>

#include "bench/support/report.h"
#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/editor/component_editor.h"
#include "desktop/designer/properties/property_editor.h"
#include "desktop/mimic/controls/control_classes.h"
#include "desktop/mimic/indicators/indicator_classes.h"
#include "desktop/mimic/ranges/range_classes.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "desktop/mimic/shapes/lines.h"
#include "desktop/mimic/shapes/shape_classes.h"
#include "desktop/mimic/tanks/tank_classes.h"
#include "desktop/mimic/views/view_classes.h"
#include "desktop/workbench/mimic_designer/dialogs/drawing_params_dialog.h"
#include "desktop/workbench/mimic_designer/editors/scheme_property_editors.h"
#include "desktop/workbench/mimic_designer/model/design_scheme.h"
#include "desktop/workbench/mimic_designer/model/scheme_editor_model.h"
#include "platform/base/format.h"
#include "platform/components/class_info.h"
#include "platform/controls/control.h"
#include "platform/os/cp1251.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

constexpr int kElements = 5000;
constexpr int kLines = 2000;
// The line command, its Ctrl+Z and their undo data take a few milliseconds each: the median of this many runs of each
// side keeps one scheduler hiccup out of their ratios.
constexpr int kRuns = 21;
// The rows take well under a millisecond: the median of many runs keeps a busy machine's noise out of the ratios.
constexpr int kRowRuns = 51;

// The palette kinds that stand on a scheme by themselves (a tab page needs its tab control).
std::vector<const ClassInfo*> Kinds() {
    std::vector<const ClassInfo*> kinds;
    for (const TDesignClassInfo& info : GetDesignClassList()) {
        if (!info.componentClass->CanCreate()) continue;
        try {
            auto probe = NewOwned<TDesignScheme>();
            for (int i = 0; i < 2; ++i) {
                TComponent* const element = info.componentClass->CreateComponent(probe.Get());
                if (auto* const control = dynamic_cast<TControl*>(element)) control->SetParent(probe.Get());
            }
            kinds.push_back(info.componentClass);
        } catch (const std::exception&) {
        }
    }
    return kinds;
}

// Every kind in turn until the scheme holds `count` elements.
std::vector<TPersistent*> Fill(TDesignScheme& scheme, int count) {
    static const std::vector<const ClassInfo*> kinds = Kinds();
    std::vector<TPersistent*> elements;
    for (int i = 0; i < count; ++i) {
        TComponent* const element = kinds[static_cast<std::size_t>(i) % kinds.size()]->CreateComponent(&scheme);
        if (auto* const control = dynamic_cast<TControl*>(element)) control->SetParent(&scheme);
        elements.push_back(element);
    }
    return elements;
}

bench::Seconds Rows(const std::vector<TPersistent*>& selection) {
    return bench::MedianTime(kRowRuns, [&] {
        int rows = 0;
        GetComponentProperties(selection, nullptr, [&](std::unique_ptr<TVelPropertyEditor>) { ++rows; });
        bench::Keep(rows);
    });
}

// "Линия..." on every selected line, the dialog answered with a new width; then Ctrl+Z. Each write must be one step.
void LineVerb(bench::Report& report) {
    TSchemeEditorModel window{TSchemeEditorKind::Scheme};
    auto scheme = NewOwned<TDesignScheme>();
    scheme->SetName("Scheme1");
    scheme->SetBounds({0, 0, 2000, 2000});
    TComponentSelection lines;
    for (int i = 0; i < kLines; ++i) {
        auto* const line = New<TMsLine>(scheme.Get());
        line->SetName(Format("Line%d", i + 1));
        line->SetParent(scheme.Get());
        line->SetOrigRect(TRect::At({i % 40 * 40, i / 40 * 30}, {30, 20}));
        lines.push_back(line);
    }
    window.SetScheme(std::move(scheme));
    TVelDesigner& designer = window.Designer();
    designer.SetSelection(lines);

    // As the designer's context menu makes it: the first line's editor, acting on the whole selection.
    const auto lineCommand = [&]() -> std::unique_ptr<TVelComponentEditor> {
        std::unique_ptr<TVelComponentEditor> editor = TVelComponentEditor::Create(*lines.front(), &designer);
        for (TComponent* const line : lines) editor->AddComponent(*line);
        return editor;
    };
    int verb = -1;
    {
        const std::unique_ptr<TVelComponentEditor> editor = lineCommand();
        for (int i = 0; i < editor->GetVerbCount(); ++i) {
            if (editor->GetVerb(i) == "Линия..."_cp) verb = i;
        }
        if (verb < 0 || editor->GetComponentCount() != kLines) {
            report.AtLeast("lines that the line command acts on", verb < 0 ? 0 : editor->GetComponentCount(), kLines,
                           "lines");
            return;
        }
    }
    int commands = 0;
    int steps = 0;
    // The command with the dialog answered by a new width, each time the other one.
    const auto command = [&] {
        const std::unique_ptr<TVelComponentEditor> editor = lineCommand();
        QTimer::singleShot(0, [width = commands % 2 + 1] {
            if (auto* const dialog = dynamic_cast<TfmLineParamsDlg*>(QApplication::activeModalWidget())) {
                dialog->ChooseItem("cbLineWidth", width);
                dialog->btOk().click();
            }
        });
        const int before = designer.UndoJournal()->Index();
        const bench::Seconds time = bench::Time([&] { editor->ExecuteVerb(verb); });
        steps += designer.UndoJournal()->Index() - before;
        ++commands;
        return time;
    };
    const auto undo = [&] { return bench::Time([&] { designer.Undo(); }); };
    const auto undoData = [&] {
        return bench::Time([&] {
            const std::unique_ptr<TVelDesignerUndoData> data = designer.MakeSelectionUndoData();
            bench::Keep(data.get());
        });
    };

    // Each side is timed right after a line command, so that each finds the caches as the command leaves them (its
    // dialog, and its step of 2 MB written to the journal), and each is the median of as many runs, after one round
    // untimed. The undo data made right after a Ctrl+Z, which has just read every line back, finds them warm.
    std::vector<bench::Seconds> baseline;
    std::vector<bench::Seconds> writes;
    std::vector<bench::Seconds> undos;
    for (int run = -1; run < kRuns; ++run) {
        const bench::Seconds write = command();
        const bench::Seconds ctrlZ = undo();
        command();
        const bench::Seconds data = undoData();
        undo();
        if (run < 0) continue;
        writes.push_back(write);
        undos.push_back(ctrlZ);
        baseline.push_back(data);
    }
    report.AtMost("undo steps per line command, other than one", std::abs(static_cast<double>(steps) / commands - 1), 0,
                  "steps");
    const bench::Seconds base = bench::Percentile(baseline, 0.5);
    report.Ratio("the line command on 2,000 selected lines", bench::Percentile(writes, 0.5), "making their undo data",
                 base, 2);
    report.Ratio("Ctrl+Z of it", bench::Percentile(undos, 0.5), "making their undo data", base, 2);
}

int Run() {
    UiTestBed bed;
    RegisterSchemeClasses();
    RegisterShapeClasses();
    RegisterControlClasses();
    RegisterIndicatorClasses();
    RegisterTankClasses();
    RegisterRangeClasses();
    RegisterViewClasses();
    RegisterDesignSchemeClasses();
    bench::Report report;

    auto large = NewOwned<TDesignScheme>();
    const std::vector<TPersistent*> all = Fill(*large, kElements);
    auto small = NewOwned<TDesignScheme>();
    const std::vector<TPersistent*> oneOfEach = Fill(*small, static_cast<int>(Kinds().size()));

    const bench::Seconds bare = Rows(all);
    RegisterSchemeComponentProperties();
    const bench::Seconds registered = Rows(all);
    const bench::Seconds kinds = Rows(oneOfEach);
    report.Ratio("the shared rows of 5,000 elements of every kind", registered, "one element of each kind", kinds, 3);
    report.Ratio("the same with every registration", registered, "with empty registries", bare, 1.5);
    LineVerb(report);
    return report.ExitCode();
}

}  // namespace
}  // namespace velmora

int main() {
    return velmora::Run();
}
