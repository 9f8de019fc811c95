// A large scheme as the operator station runs it: 5,000 animations and 300 ranged controls, each on its own point.
// Loading and preparing, a cycle in which nothing changed, and a cycle in which every point changed.
#include <string>
#include <vector>

#include "bench/support/report.h"
#include "desktop/mimic/elements/animation.h"
#include "desktop/mimic/elements/range_control.h"
#include "platform/components/class_builder.h"
#include "tests/support/mimic/mimic_host.h"

namespace velmora {

// The smallest ranged control: the base with nothing drawn.
class TBenchSlider : public TCustomControlDiapasonValueElement {
    VELMORA_CLASS(TBenchSlider, TCustomControlDiapasonValueElement)
};

VELMORA_DESCRIBE(TBenchSlider) {}

namespace {

using namespace std::chrono_literals;

constexpr int kAnimations = 5000;
constexpr int kControls = 300;
constexpr int kRuns = 11;

std::string SchemeText() {
    std::string text = "object Main: TScheme\n";
    for (int n = 1; n <= kAnimations; ++n) {
        text += "  object Ani" + std::to_string(n) + ": TMsAnimation\n";
        text += "    OrigSize.Left = " + std::to_string(n % 100 * 10) + "\n";
        text += "    OrigSize.Top = " + std::to_string(n / 100 * 10) + "\n";
        text += "    CurrentValConditions.SrcPointId = " + std::to_string(n) + "\n";
        text +=
            "    AniItems = <\n"
            "      item\n"
            "        ValueStr1 = '0'\n"
            "        ValueStr2 = '1000000'\n"
            "        Frames = <\n"
            "          item\n"
            "            Caption = 'A'\n"
            "          end\n"
            "          item\n"
            "            Caption = 'B'\n"
            "          end\n"
            "          item\n"
            "            CaptionKind = fckCurrentValue\n"
            "          end>\n"
            "      end\n"
            "      item\n"
            "        DefaultItem = True\n"
            "      end>\n"
            "  end\n";
    }
    for (int n = 1; n <= kControls; ++n) {
        text += "  object Slider" + std::to_string(n) + ": TBenchSlider\n";
        text += "    CurrentValConditions.SrcPointId = " + std::to_string(kAnimations + n) + "\n";
        text += "  end\n";
    }
    return text + "end\n";
}

int Invalidations(TScheme& scheme) {
    int count = 0;
    for (TComponent* const component : scheme.Components()) {
        if (auto* const animation = dynamic_cast<TMsCustomAnimation*>(component)) count += animation->Invalidations();
    }
    return count;
}

void Measure(bench::Report& report) {
    RegisterClasses<TBenchSlider>();
    MimicHost host;
    for (int n = 1; n <= kAnimations + kControls; ++n) {
        host.AddPoint({.id = n, .type = TBasicType::Lreal, .value = 1});
    }
    const std::string text = SchemeText();
    report.AtMost("5,000 animations and 300 controls: load and prepare",
                  bench::MedianTime(5,
                                    [&] {
                                        host.Load(text);
                                        host.Prepare();
                                        host.Scheme().Refresh();
                                    }),
                  1s);
    TScheme& scheme = host.Scheme();
    const int before = Invalidations(scheme);
    report.AtMost("a cycle with no change", bench::MedianTime(kRuns, [&] { scheme.Refresh(); }), 5ms);
    report.AtMost("repaints asked for by unchanged cycles", Invalidations(scheme) - before, 0, "");
    // The points change between cycles; only the cycle is timed.
    std::vector<TTestPoint*> points;
    for (int n = 1; n <= kAnimations + kControls; ++n) points.push_back(host.FindPoint(n));
    std::vector<bench::Seconds> changed;
    for (int run = 0; run < kRuns; ++run) {
        for (TTestPoint* const point : points) point->value += 1;
        changed.push_back(bench::Time([&] { scheme.Refresh(); }));
    }
    report.AtMost("a cycle with every point changed", bench::Percentile(changed, 0.5), 60ms);
}

}  // namespace
}  // namespace velmora

int main() {
    velmora::bench::Report report;
    velmora::Measure(report);
    return report.ExitCode();
}
