// The inspector's rows for Ctrl+A on a scheme of 5,000 elements of every palette kind. Each figure is compared with
// work measured in the same run: the rows of one element of each kind, and the same rows with empty registries.
#include <vector>

#include "bench/support/report.h"
#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/properties/property_editor.h"
#include "desktop/mimic/controls/control_classes.h"
#include "desktop/mimic/indicators/indicator_classes.h"
#include "desktop/mimic/ranges/range_classes.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "desktop/mimic/shapes/shape_classes.h"
#include "desktop/mimic/tanks/tank_classes.h"
#include "desktop/mimic/views/view_classes.h"
#include "desktop/workbench/mimic_designer/editors/scheme_property_editors.h"
#include "desktop/workbench/mimic_designer/model/design_scheme.h"
#include "platform/components/class_info.h"
#include "platform/controls/control.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

constexpr int kElements = 5000;
constexpr int kRuns = 5;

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
    return bench::MedianTime(kRuns, [&] {
        int rows = 0;
        GetComponentProperties(selection, nullptr, [&](std::unique_ptr<TVelPropertyEditor>) { ++rows; });
        bench::Keep(rows);
    });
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
    return report.ExitCode();
}

}  // namespace
}  // namespace velmora

int main() {
    return velmora::Run();
}
