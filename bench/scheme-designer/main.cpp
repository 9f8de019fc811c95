// The scheme designer on a scheme of 5,000 elements. Every figure is compared with work measured in the same run:
// writing the scheme's text, reading a text, or a fixed time for a click.
#include <memory>
#include <string>
#include <vector>

#include "bench/support/report.h"
#include "desktop/designer/properties/property_editors.h"
#include "desktop/designer/transfer/transfer_format.h"
#include "desktop/mimic/controls/control_classes.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "desktop/mimic/shapes/rect_text.h"
#include "desktop/mimic/shapes/shape_classes.h"
#include "desktop/workbench/mimic_designer/frames/scheme_inspector.h"
#include "desktop/workbench/mimic_designer/model/scheme_editor_model.h"
#include "desktop/workbench/mimic_designer/windows/scheme_window.h"
#include "platform/base/format.h"
#include "platform/components/component_text.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

constexpr int kElements = 5000;
constexpr int kColumns = 100;
constexpr int kKeys = 60;
constexpr int kDependents = 5;
constexpr int kPasted = 1000;
constexpr int kClicks = 50;
constexpr int kRuns = 5;
constexpr std::int32_t kTemplateId = 100;
constexpr std::string_view kProject = "{BENCH}";

Owned<TDesignScheme> MakeScheme(std::int32_t id) {
    auto scheme = NewOwned<TDesignScheme>();
    scheme->SetName("Scheme1");
    scheme->SetUnitId(id);
    scheme->SetBounds({0, 0, kColumns * 20, kElements / kColumns * 12 + 40});
    scheme->SetShowGrid(false);
    for (int i = 0; i < kElements; ++i) {
        auto* const element = New<TMsRectangle>(scheme.Get());
        element->SetName(Format("Rectangle%d", i + 1));
        element->SetParent(scheme.Get());
        element->SetOrigRect(TRect::At({i % kColumns * 20, i / kColumns * 12}, {18, 10}));
    }
    return scheme;
}

// A dependent read as the scheme item reads one: the template's text, then nothing of its own.
Owned<TDesignScheme> MakeDependent(TDesignScheme& templateScheme, std::int32_t id) {
    auto scheme = NewOwned<TDesignScheme>();
    TextToScheme(*scheme, SchemeToText(templateScheme));
    scheme->SetUnitId(id);
    scheme->SetTemplateId(kTemplateId);
    return scheme;
}

// Sixty repeats of the right arrow on one element, after the press that starts them: that press is where the
// dependents of a template write their own differences once, before the template changes under them.
bench::Seconds ArrowKeys(TSchemeEditorModel& window) {
    window.Designer().SelectComponent(window.Scheme()->FindComponent("Rectangle2500"));
    window.Designer().KeyDown(TKey::Right, 3);
    return bench::Time([&] {
               for (int i = 0; i < kKeys; ++i) window.Designer().KeyDown(TKey::Right, 3);
           }) /
           kKeys;
}

int Run() {
    UiTestBed bed;
    RegisterSchemeClasses();
    RegisterShapeClasses();
    RegisterControlClasses();
    RegisterDesignSchemeClasses();
    RegisterStandardPropertyEditors();
    bench::Report report;
    TSchemeEditors& registry = FindOrAddSchemeEditors(kProject);

    // The baselines.
    Owned<TDesignScheme> sample = MakeScheme(1);
    std::string text;
    const bench::Seconds write = bench::MedianTime(kRuns, [&] { text = SchemeToText(*sample); });

    // Arrow keys in a scheme window.
    {
        TSchemeEditorModel window{TSchemeEditorKind::Scheme};
        registry.AddEditor(window);
        window.SetScheme(std::move(sample));
        report.Ratio("an arrow key in a scheme of 5,000", ArrowKeys(window), "writing its text / 10", write / 10, 1);
    }

    // Arrow keys in a template, first alone, then with five dependents open.
    Owned<TDesignScheme> made = MakeScheme(kTemplateId);
    TDesignScheme& templateScheme = *made;
    registry.AddScheme(std::move(made));
    TSchemeEditorModel templateWindow{TSchemeEditorKind::Template};
    registry.AddEditor(templateWindow);
    templateWindow.SetTemplate(&templateScheme);
    bool pending = false;
    templateWindow.OnDeferPropagation = [&] { pending = true; };
    const bench::Seconds alone = ArrowKeys(templateWindow);
    std::vector<std::unique_ptr<TSchemeEditorModel>> dependents;
    for (int i = 0; i < kDependents; ++i) {
        auto window = std::make_unique<TSchemeEditorModel>(TSchemeEditorKind::Scheme);
        registry.AddEditor(*window);
        window->SetScheme(MakeDependent(templateScheme, kTemplateId + 1 + i));
        dependents.push_back(std::move(window));
    }
    const bench::Seconds withDependents = ArrowKeys(templateWindow);
    report.Ratio("an arrow key in a template with 5 dependents", withDependents, "with none", alone, 2);
    const bench::Seconds settle = bench::Time([&] { templateWindow.FlushTemplateChanges(); });
    report.Ratio("the dependents following the released key", settle, "writing the text, 4 per dependent",
                 write * (4 * kDependents), 1);
    const int moved = templateScheme.FindComponent("Rectangle2500") != nullptr
                          ? dynamic_cast<TControl*>(templateScheme.FindComponent("Rectangle2500"))->Left()
                          : -1;
    for (const auto& dependent : dependents) {
        auto* const element = dynamic_cast<TControl*>(dependent->Scheme()->FindComponent("Rectangle2500"));
        if (element == nullptr || element->Left() != moved || !pending) {
            report.AtMost("a dependent that missed the final place", 1.0, 0.0, "");
            break;
        }
    }

    // Pasting 1,000 elements against reading the same text into an empty scheme.
    std::vector<TComponent*> sources;
    for (int i = 0; i < kPasted; ++i) sources.push_back(templateScheme.FindComponent(Format("Rectangle%d", i + 1)));
    const std::string objects = ComponentsToText(sources);
    SetClipboardTransferText(transfer_format::kMnemoElement,
                             MakeTransferHeader(kProject, "", transfer_format::kMnemoElement, kPasted) + objects);
    const std::string asScheme = "object Scheme1: TScheme\r\n" + objects + "end\r\n";
    const bench::Seconds read = bench::MedianTime(kRuns, [&] { bench::Keep(TextToScheme(asScheme).Get()); });
    {
        TSchemeEditorModel window{TSchemeEditorKind::Scheme};
        registry.AddEditor(window);
        window.SetScheme(MakeScheme(2));
        // Each paste is undone before the next, so that every one meets the same scheme.
        std::vector<bench::Seconds> pastes;
        for (int run = 0; run < kRuns; ++run) {
            window.Designer().SelectComponent(window.Scheme());
            pastes.push_back(bench::Time([&] { window.ExecuteCommand(TCommonActionType::Paste); }));
            window.ExecuteCommand(TCommonActionType::Undo);
        }
        report.Ratio("pasting 1,000 elements into 5,000", bench::Percentile(pastes, 0.5), "reading their text", read,
                     3);
    }

    // Clicking from element to element with the inspector attached.
    {
        TfmSchemeDesigner window;
        registry.AddEditor(window.Model());
        window.Model().SetScheme(MakeScheme(3));
        window.resize(800, 600);
        UiTestBed::Show(window);
        TfrObjectInspectorScheme inspector;
        inspector.SetEditor(&window);
        std::vector<bench::Seconds> clicks;
        for (int i = 0; i < kClicks; ++i) {
            TComponent* const element = window.Scheme()->FindComponent(Format("Rectangle%d", 100 + i));
            clicks.push_back(bench::Time([&] {
                window.Designer().SelectComponent(element);
                UiTestBed::ProcessEvents();
            }));
        }
        report.AtMost("a click from element to element", bench::Percentile(clicks, 0.5), bench::Seconds{0.020});
        inspector.SetEditor(nullptr);
    }
    dependents.clear();
    FreeSchemeEditorsList();
    return report.ExitCode();
}

}  // namespace
}  // namespace velmora

int main() {
    return velmora::Run();
}
