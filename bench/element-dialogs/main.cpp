// The send-value dialog, the state condition dialog and the animation dialog on one element of a scheme of 5,000
// elements in a project of 20,000 points, against the same on a one-element scheme in a project of 10 points, measured
// in the same run: from the call to the dialog shown, and from OK to the edit returned. Then the way an engineer
// goes: a double click on an indicator of a 5,000-element scheme on a template open beside it, with the inspector
// attached, to its value dialog shown, and from OK to the inspector refreshed, against a one-element scheme.
#include <QApplication>
#include <QTimer>
#include <chrono>
#include <map>
#include <vector>

#include "bench/support/report.h"
#include "desktop/mimic/actions/event_executor.h"
#include "desktop/mimic/controls/control_classes.h"
#include "desktop/mimic/indicators/indicator_classes.h"
#include "desktop/mimic/indicators/line_indicator.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "desktop/mimic/shapes/rect_text.h"
#include "desktop/mimic/shapes/shape_classes.h"
#include "desktop/workbench/mimic_designer/dialogs/animation_dialog.h"
#include "desktop/workbench/mimic_designer/dialogs/condition_dialogs.h"
#include "desktop/workbench/mimic_designer/dialogs/exec_items_editor.h"
#include "desktop/workbench/mimic_designer/dialogs/send_dialogs.h"
#include "desktop/workbench/mimic_designer/editors/scheme_property_editors.h"
#include "desktop/workbench/mimic_designer/frames/scheme_inspector.h"
#include "desktop/workbench/mimic_designer/model/design_scheme.h"
#include "desktop/workbench/mimic_designer/model/scheme_editor_model.h"
#include "desktop/workbench/mimic_designer/model/scheme_item_link.h"
#include "desktop/workbench/mimic_designer/windows/scheme_window.h"
#include "platform/base/format.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

constexpr int kRuns = 15;

class BenchProject : public ISchemeTreeItem, public ISchemeServerModule {
public:
    explicit BenchProject(int points) {
        for (int id = 1; id <= points; ++id) {
            names[id] = Format("P%d", id);
            ids[names[id]] = id;
        }
    }
    std::map<std::int32_t, std::string> names;
    std::map<std::string, std::int32_t, std::less<>> ids;

    std::string ProjectGuid() override { return "{BENCH}"; }
    std::string ServerName() override { return "localhost"; }
    std::string ProjectName() override { return "Bench"; }
    bool ReadOnly() override { return false; }
    ISchemeServerModule* ServerModule() override { return this; }
    void SaveScheme(TDesignScheme&) override {}
    Owned<TDesignScheme> LoadStoredTemplate(std::int32_t) override { return {}; }
    bool GetPointDataType(std::int32_t id, std::int32_t& type) override {
        type = 3;
        return names.contains(id);
    }
    bool GetPointTypeAndName(std::int32_t, std::int32_t&, std::string&) override { return false; }
    bool GetPointName(std::int32_t id, std::string& name) override {
        const auto found = names.find(id);
        if (found == names.end()) return false;
        name = found->second;
        return true;
    }
    bool FindPointId(std::string_view text, std::int32_t& id) override {
        const auto found = ids.find(text);
        if (found == ids.end()) return false;
        id = found->second;
        return true;
    }
    bool GetSchemeName(std::int32_t, std::string&) override { return false; }
    bool GetMediaName(std::int32_t, std::string&) override { return false; }
    int GetStatusBitTable(std::span<StatusBitRecord>) override { return 0; }
};

struct Figures {
    bench::Seconds open{};
    bench::Seconds ok{};
};

// Opens the edit kRuns times; `type` types into the dialog shown and presses OK.
template <class Dialog, class Edit, class Type>
Figures TimeEdit(Edit edit, Type type) {
    std::vector<bench::Seconds> opens;
    std::vector<bench::Seconds> oks;
    using Clock = std::chrono::steady_clock;
    for (int run = 0; run < kRuns; ++run) {
        Clock::time_point shown;
        Clock::time_point confirmed;
        QTimer::singleShot(0, [&] {
            shown = Clock::now();
            auto* const dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            type(*dialog, run);
            confirmed = Clock::now();
            dialog->btOk().click();
        });
        const Clock::time_point start = Clock::now();
        if (!edit()) return {};
        const Clock::time_point done = Clock::now();
        opens.push_back(std::chrono::duration_cast<bench::Seconds>(shown - start));
        oks.push_back(std::chrono::duration_cast<bench::Seconds>(done - confirmed));
    }
    return {bench::Percentile(opens, 0.5), bench::Percentile(oks, 0.5)};
}

template <class Dialog, class Type>
Figures Time(TObject& item, TComponent* context, Type type) {
    return TimeEdit<Dialog>([&] { return EditExecItems({&item}, context); }, type);
}

struct Measured {
    Figures sendValue;
    Figures condition;
    Figures animation;
};

Measured Measure(int elements, int points) {
    BenchProject project{points};
    Owned<TDesignScheme> scheme = NewOwned<TDesignScheme>();
    scheme->SetTreeItem(&project);
    TMsRectangle* element = nullptr;
    for (int i = 0; i < elements; ++i) {
        element = New<TMsRectangle>(scheme.Get());
        element->SetName(Format("Rectangle%d", i + 1));
        element->SetParent(scheme.Get());
    }
    auto* const executor = New<TVelOnClickEventExecutor>(scheme.Get());
    auto& action =
        static_cast<TVelSendValueExecItem&>(executor->GetAction(executor->AddAction(TActionType::atSendValue)));
    TSendActionParamsRec params = action.GetParams();
    params.dstPointId = points / 2;
    params.srcValueTypeNo = TBasicType::Dint;
    action.SetParams(params);

    Measured measured;
    measured.sendValue = Time<TfmSendValueDlg>(action, scheme.Get(), [](TfmSendValueDlg& dialog, int run) {
        dialog.edSrcValue().setText(QString::number(run));
    });
    // A condition of the last element on a point of the project, compared with the value typed.
    TGetEnabledExecItem condition;
    condition.SetOwner(element);
    condition.SetSrcPointId(points / 2);
    condition.SetValueCompareType(TValueCompareType::vctEqual);
    measured.condition = Time<TfmDisableConditionDlg>(condition, element, [](TfmDisableConditionDlg& dialog, int run) {
        dialog.edValue().setText(QString::number(run));
    });
    // The animation dialog on an element of the same scheme: a condition's value typed, then OK.
    auto* const animation = New<TMsAnimation>(scheme.Get());
    animation->SetName("Animation1");
    animation->SetParent(scheme.Get());
    animation->AniItems().Insert(0).Frames().Add();
    measured.animation = TimeEdit<TfmAnimationDlg2>([&] { return ExecuteAnimationDlg(*animation, {}); },
                                                    [](TfmAnimationDlg2& dialog, int run) {
                                                        dialog.SelectNode(0, -1);
                                                        dialog.edValue1().setText(QString::number(run));
                                                    });
    return measured;
}

constexpr std::int32_t kTemplateId = 100;

Owned<TDesignScheme> Rectangles(int count, std::int32_t id) {
    auto scheme = NewOwned<TDesignScheme>();
    scheme->SetName("Scheme1");
    scheme->SetUnitId(id);
    for (int i = 0; i < count; ++i) {
        auto* const element = New<TMsRectangle>(scheme.Get());
        element->SetName(Format("Rectangle%d", i + 1));
        element->SetParent(scheme.Get());
        element->SetOrigRect(TRect::At({i % 100 * 20, i / 100 * 12}, {18, 10}));
    }
    return scheme;
}

// The indicator's default verb opens the dialog of its value's source; the engineer types a point and presses OK.
Figures DoubleClick(int elements, int points, bool onTemplate) {
    BenchProject project{points};
    TSchemeEditors& registry = FindOrAddSchemeEditors("{BENCH}");
    Owned<TDesignScheme> templateScheme;
    std::unique_ptr<TSchemeEditorModel> templateWindow;
    Owned<TDesignScheme> scheme;
    if (onTemplate) {
        templateScheme = Rectangles(elements - 1, kTemplateId);
        templateScheme->SetTreeItem(&project);
        templateWindow = std::make_unique<TSchemeEditorModel>(TSchemeEditorKind::Template);
        registry.AddEditor(*templateWindow);
        templateWindow->SetTemplate(templateScheme.Get());
        scheme = NewOwned<TDesignScheme>();
        TextToScheme(*scheme, SchemeToText(*templateScheme));
        scheme->SetUnitId(kTemplateId + 1);
        scheme->SetTemplateId(kTemplateId);
    } else {
        scheme = Rectangles(elements - 1, 1);
    }
    scheme->SetTreeItem(&project);
    auto* const indicator = New<TMsVertLineIndicator>(scheme.Get());
    indicator->SetName("Indicator1");
    indicator->SetParent(scheme.Get());
    Figures figures;
    {
        TfmSchemeDesigner window;
        registry.AddEditor(window.Model());
        window.Model().SetScheme(std::move(scheme));
        window.resize(800, 600);
        UiTestBed::Show(window);
        TfrObjectInspectorScheme inspector;
        inspector.SetEditor(&window);
        window.Designer().SelectComponent(indicator);
        UiTestBed::ProcessEvents();
        figures = TimeEdit<TfmGetPoisitionDlg>(
            [&] {
                window.Designer().EditSelected();
                UiTestBed::ProcessEvents();
                return true;
            },
            [points](TfmGetPoisitionDlg& dialog, int run) {
                dialog.edPoint().setText(ToQt(Format("P%d", run % points + 1)));
            });
        inspector.SetEditor(nullptr);
    }
    if (templateWindow) registry.RemoveEditor(*templateWindow);
    return figures;
}

int Run() {
    UiTestBed bed;
    RegisterSchemeClasses();
    RegisterShapeClasses();
    RegisterControlClasses();
    RegisterDesignSchemeClasses();
    RegisterIndicatorClasses();
    RegisterSchemeComponentProperties();
    bench::Report report;
    const Measured small = Measure(1, 10);
    const Measured large = Measure(5000, 20000);
    report.Ratio("the send-value dialog shown, 5,000 elements and 20,000 points", large.sendValue.open,
                 "one element and 10 points", small.sendValue.open, 1.5);
    report.Ratio("OK to the action written, 5,000 elements and 20,000 points", large.sendValue.ok,
                 "one element and 10 points", small.sendValue.ok, 1.5);
    report.Ratio("the condition dialog shown, 5,000 elements and 20,000 points", large.condition.open,
                 "one element and 10 points", small.condition.open, 1.5);
    report.Ratio("OK to the condition written, 5,000 elements and 20,000 points", large.condition.ok,
                 "one element and 10 points", small.condition.ok, 1.5);
    report.Ratio("the animation dialog shown, 5,000 elements and 20,000 points", large.animation.open,
                 "one element and 10 points", small.animation.open, 1.5);
    report.Ratio("OK to the animation written, 5,000 elements and 20,000 points", large.animation.ok,
                 "one element and 10 points", small.animation.ok, 1.5);
    // The first designer window of the program sets up what every later one finds ready.
    DoubleClick(1, 10, false);
    const Figures oneElement = DoubleClick(1, 10, false);
    const Figures dependent = DoubleClick(5000, 20000, true);
    report.Ratio("a double click to the value dialog shown, 5,000-element dependent, template open", dependent.open,
                 "one element and 10 points", oneElement.open, 1.5);
    report.Ratio("OK to the inspector refreshed, 5,000-element dependent, template open", dependent.ok,
                 "one element and 10 points", oneElement.ok, 1.5);
    FreeSchemeEditorsList();
    return report.ExitCode();
}

}  // namespace
}  // namespace velmora

int main() {
    return velmora::Run();
}
