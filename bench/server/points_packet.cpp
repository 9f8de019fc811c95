// A packet of new points takes time in proportion to its size, even when the server must name and number them all.
#include "bench/server/figures.h"
#include "tests/support/project/project_builder.h"

namespace velmora::bench {
namespace {

constexpr int kSmallPacket = 1000;
constexpr int kLargePacket = 10000;
constexpr double kAllowedRatio = 12;
constexpr int kRuns = 3;

Seconds TimePacket(int count, int run) {
    ProjectBuilder project{{.name = "Points" + std::to_string(count) + '-' + std::to_string(run)}};
    project.SetLimit(TABLE_CFG_POINTS, count);
    const Columns point{{"POINT_NAME", "Point"}, {"IO_TYPE", 1}, {"DA_TYPE", 3}, {"NODE_ID", project.AddNode("plc")}};
    const std::vector<Columns> points(static_cast<std::size_t>(count), point);
    return Time([&] { project.InsertAll("CFG_POINTS", points); });
}

}  // namespace

void MeasurePointsPacket(Report& report) {
    std::vector<Seconds> small;
    std::vector<Seconds> large;
    for (int run = 0; run < kRuns; ++run) {
        small.push_back(TimePacket(kSmallPacket, run));
        large.push_back(TimePacket(kLargePacket, run));
    }
    constexpr double kMedian = 0.5;
    report.Ratio("a packet of 10,000 new points", Percentile(large, kMedian), "one of 1,000",
                 Percentile(small, kMedian), kAllowedRatio);
}

}  // namespace velmora::bench
