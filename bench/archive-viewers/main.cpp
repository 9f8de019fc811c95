// The archive viewers' figures. Here the trend archive's table over 20 channels of a day of samples each at unaligned
// times: a rebuild beside a bare 20-way merge of the same time arrays, and the cells of its last page.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "bench/archive-viewers/figures.h"
#include "desktop/viewers/trendarchive/table/trend_grid_source.h"
#include "platform/components/component.h"
#include "tests/support/sandbox.h"

namespace velmora::bench {
namespace {

constexpr int kChannels = 20;
constexpr int kSamples = 86400;
constexpr double kSecond = 1.0 / 86400;
constexpr double kDay = 46000;
constexpr int kRuns = 7;
constexpr int kPageRows = 40;

std::size_t BareMerge(const std::vector<std::vector<double>>& times) {
    std::vector<std::size_t> cursors(times.size(), 0);
    std::vector<double> rows;
    rows.reserve(times.front().size());
    for (;;) {
        double earliest = std::numeric_limits<double>::infinity();
        for (std::size_t k = 0; k < times.size(); ++k)
            if (cursors[k] < times[k].size()) earliest = std::min(earliest, times[k][cursors[k]]);
        if (earliest == std::numeric_limits<double>::infinity()) break;
        rows.push_back(earliest);
        for (std::size_t k = 0; k < times.size(); ++k)
            if (cursors[k] < times[k].size() && times[k][cursors[k]] == earliest) ++cursors[k];
    }
    return rows.size();
}

}  // namespace

void MeasureTableRebuild(Report& report) {
    Owned<TCustomTrendServer> server = NewOwned<TCustomTrendServer>();
    std::vector<TTrendServerChannel*> channels;
    std::vector<std::vector<double>> times(kChannels);
    for (int k = 0; k < kChannels; ++k) {
        TTrendServerChannel& channel = server->AcquireChannel(k + 1, kSamples);
        // Each channel a second apart, shifted by its own fraction of a second.
        for (int i = 0; i < kSamples; ++i) {
            const double time = kDay + (i + (k + 1) / (kChannels + 1.0)) * kSecond;
            channel.AddSample(0, kSampleStoreValue | kSampleStoreState, time, i);
            times[static_cast<std::size_t>(k)].push_back(time);
        }
        channels.push_back(&channel);
    }
    TTrendGridSource source;
    const Seconds rebuild = MedianTime(kRuns, [&] {
        source.Rebuild(channels);
        Keep(source.RowCount());
    });
    const Seconds merge = MedianTime(kRuns, [&] { Keep(BareMerge(times)); });
    report.Ratio("table rebuild of 20 x 86,400 samples", rebuild, "bare 20-way merge", merge, 2.0);
    const Seconds lastPage = MedianTime(kRuns, [&] {
        double sum = 0;
        for (int row = source.RowCount() - kPageRows; row < source.RowCount(); ++row)
            for (int k = 0; k < kChannels; ++k)
                if (const TrendValueSample* sample = source.Sample(row, k)) sum += sample->Value;
        Keep(sum);
    });
    report.AtMost("cells of the last page", lastPage, std::chrono::milliseconds{8});
}

}  // namespace velmora::bench

int main() {
    using namespace velmora;
    EnterSandbox();
    bench::Report report;
    bench::MeasureTableRebuild(report);
    bench::MeasureTablePrint(report);
    bench::MeasureIdleWindows(report);
    return report.ExitCode();
}
