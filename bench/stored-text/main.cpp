// Reading a large scheme, and writing it against its template as the designer does after every edit.
#include <chrono>

#include "bench/support/report.h"
#include "platform/components/component_text.h"
#include "platform/components/tests/sample/sample_classes.h"

namespace velmora::sample {
namespace {

using namespace std::chrono_literals;

constexpr int kRuns = 31;
constexpr double kMedian = 0.5;
constexpr int kShapesPerPanel = 1000;
constexpr int kEditEvery = 10;
constexpr double kMostForTwiceTheSize = 2.3;

Owned<TSheet> MakeSheet(int count, bool edited) {
    auto sheet = NewOwned<TSheet>();
    TShape* panel = nullptr;
    for (int i = 0; i < count; ++i) {
        const bool startsPanel = i % kShapesPerPanel == 0;
        TShape& shape = AddShape(*sheet, "Shape" + std::to_string(i), startsPanel ? nullptr : panel);
        if (startsPanel) panel = &shape;
        shape.SetWidth(edited && i % kEditEvery == 0 ? i + 1 : i);
        shape.caption = "Pressure after pump " + std::to_string(i);
        shape.scale = i / 7.0;
        shape.color = clBtnFace;
        shape.form = TForm::fmDisc;
        shape.buddy = panel;
        shape.ownFont = true;
    }
    return sheet;
}

class Workload {
public:
    explicit Workload(int count)
        : ancestor_{MakeSheet(count, false)}, sheet_{MakeSheet(count, true)}, text_{ComponentToText(*sheet_)} {}

    void Sample() {
        Owned<TComponent> read;
        reads_.push_back(bench::Time([&] { read = TextToComponent(text_); }));
        writes_.push_back(bench::Time([&] { bench::Keep(ComponentToText(*sheet_, ancestor_.Get()).size()); }));
    }

    bench::Seconds Read() const { return bench::Percentile(reads_, kMedian); }
    bench::Seconds Write() const { return bench::Percentile(writes_, kMedian); }

private:
    Owned<TSheet> ancestor_;
    Owned<TSheet> sheet_;
    std::string text_;
    std::vector<bench::Seconds> reads_;
    std::vector<bench::Seconds> writes_;
};

int Run() {
    RegisterSampleClasses();
    Workload small{5000};
    Workload large{10000};
    // In turns, so that a change in the machine's load touches both alike.
    for (int run = 0; run < kRuns; ++run) {
        small.Sample();
        large.Sample();
    }
    bench::Report report;
    report.AtMost("read 5,000 components", small.Read(), 200ms);
    report.AtMost("write 5,000 against an ancestor", small.Write(), 100ms);
    report.Ratio("read 10,000", large.Read(), "5,000", small.Read(), kMostForTwiceTheSize);
    report.Ratio("write 10,000", large.Write(), "5,000", small.Write(), kMostForTwiceTheSize);
    return report.ExitCode();
}

}  // namespace
}  // namespace velmora::sample

int main() {
    return velmora::sample::Run();
}
