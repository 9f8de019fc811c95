// The operator station's cycle over many value elements: 5,000 value views of which a tenth change each cycle, and
// 100 dials whose pointers all move, refreshed and painted by Qt as a window would be.
#include <string>
#include <vector>

#include "bench/support/report.h"
#include "desktop/mimic/indicators/arrow_indicator.h"
#include "desktop/mimic/indicators/indicator_classes.h"
#include "platform/ui/graphics/painter_canvas.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/mimic/mimic_host.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

constexpr int kViews = 5000;
constexpr int kDials = 100;
constexpr int kRuns = 21;

std::string ViewsText() {
    std::string text = "object Main: TScheme\n";
    for (int n = 1; n <= kViews; ++n) {
        text += "  object V" + std::to_string(n) + ": TMsViewValue\n";
        text += "    OrigSize.OrigLeft = " + std::to_string(n % 50 * 120) + "\n";
        text += "    OrigSize.OrigTop = " + std::to_string(n / 50 * 21) + "\n";
        text += "    Format = '0.00'\n";
        text += "    GetValueConditions.SrcPointId = " + std::to_string(n) + "\n";
        text += "  end\n";
    }
    return text + "end\n";
}

std::string DialsText() {
    std::string text = "object Main: TScheme\n";
    for (int n = 1; n <= kDials; ++n) {
        text += "  object D" + std::to_string(n) + ": TMsArrowCircleIndicator\n";
        text += "    OrigSize.OrigLeft = " + std::to_string(n % 10 * 130) + "\n";
        text += "    OrigSize.OrigTop = " + std::to_string(n / 10 * 130) + "\n";
        text += "    OrigSize.OrigWidth = 121\n    OrigSize.OrigHeight = 121\n";
        text += "    PositionConditions.SrcPointId = " + std::to_string(n) + "\n";
        text += "  end\n";
    }
    return text + "end\n";
}

void Measure(bench::Report& report) {
    UiTestBed bed;
    RegisterIndicatorClasses();
    {
        MimicHost host;
        for (int n = 1; n <= kViews; ++n) host.AddPoint({.id = n, .type = TBasicType::Lreal, .value = 1});
        TScheme& scheme = host.Load(ViewsText());
        host.Prepare();
        scheme.Refresh();
        std::vector<TTestPoint*> points;
        for (int n = 1; n <= kViews; ++n) points.push_back(host.FindPoint(n));
        std::vector<bench::Seconds> cycles;
        for (int run = 0; run < kRuns; ++run) {
            for (int n = run % 10; n < kViews; n += 10) points[n]->value += 1.25;
            cycles.push_back(bench::Time([&] { scheme.Refresh(); }));
        }
        report.AtMost("5,000 value views, a tenth changing: a cycle", bench::Percentile(cycles, 0.5), 16ms);
    }
    {
        MimicHost host;
        for (int n = 1; n <= kDials; ++n)
            host.AddPoint({.id = n, .type = TBasicType::Lreal, .value = static_cast<double>(n % 100)});
        TScheme& scheme = host.Load(DialsText());
        scheme.SetShowGrid(false);
        scheme.SetBounds({0, 0, 1300, 1430});
        host.Prepare();
        scheme.Refresh();
        RenderControl(scheme);
        std::vector<TTestPoint*> points;
        for (int n = 1; n <= kDials; ++n) points.push_back(host.FindPoint(n));
        std::vector<bench::Seconds> cycles;
        for (int run = 0; run < kRuns; ++run) {
            for (TTestPoint* const point : points) point->value = (static_cast<int>(point->value) + 7) % 100;
            cycles.push_back(bench::Time([&] {
                scheme.Refresh();
                RenderControl(scheme);
            }));
        }
        report.AtMost("100 moving dials: refreshed and painted", bench::Percentile(cycles, 0.5), 8ms);
    }
}

}  // namespace
}  // namespace velmora

int main() {
    velmora::bench::Report report;
    velmora::Measure(report);
    return report.ExitCode();
}
