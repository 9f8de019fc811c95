// What every point costs in every work cycle: its conversion on the way in, and its packing on the way out.
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "bench/support/report.h"
#include "core/points/point_io.h"
#include "core/queues/link_packing.h"

namespace {

std::size_t allocations = 0;

}  // namespace

// Visible, so that the library's allocations are counted too.
[[gnu::visibility("default"), gnu::noinline]] void* operator new(std::size_t size) {
    ++allocations;
    if (void* memory = std::malloc(size)) return memory;
    throw std::bad_alloc{};
}

[[gnu::visibility("default"), gnu::noinline]] void operator delete(void* memory) noexcept {
    std::free(memory);
}

[[gnu::visibility("default"), gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace velmora::bench {
namespace {

constexpr int kRuns = 31;

struct Measurement {
    Seconds time;
    std::size_t allocations = 0;
};

Measurement Measure(const std::function<void()>& work) {
    const std::size_t before = allocations;
    work();
    const std::size_t made = allocations - before;
    return {MedianTime(kRuns, work), made};
}

void MeasureConversion(Report& report) {
    constexpr int kPoints = 1000;
    constexpr int kCycles = 20;
    const std::vector points(kPoints, PointRecord{.ioType = IoType::Input,
                                                  .daType = TBasicType::Real,
                                                  .euMax = 200,
                                                  .func1 = 1,
                                                  .grLimit = 10,
                                                  .euGrLimit = 10,
                                                  .euZoneOb = 10,
                                                  .euZoneKz = 190,
                                                  .statFalseSet = InvalidRule::SensorBreak});
    const std::vector devices(
        kPoints, DeviceRecord{.daType = TBasicType::Int, .irMax = 4095, .clbFunc = ConversionFunc::Linear, .kbA = 4});
    std::vector<PointRuntime> runtime(kPoints);
    std::vector<PointIOData> io(kPoints);
    for (int n = 0; n < kPoints; ++n) ShmInitPointIOData(true, points[n], nullptr, devices[n], IoType::Input, io[n]);

    const Measurement put = Measure([&] {
        for (int cycle = 0; cycle < kCycles; ++cycle) {
            for (int n = 0; n < kPoints; ++n) ShmPutPointIOValue(runtime[n], io[n], n + cycle);
        }
    });
    report.AtMost("ShmPutPointIOValue", put.time / (kPoints * kCycles), std::chrono::nanoseconds{60});
    report.AtMost("allocations in conversion", static_cast<double>(put.allocations), 0, "calls");
}

void MeasurePacking(Report& report) {
    constexpr int kPoints = 100'000;
    constexpr TBasicType kTypes[] = {TBasicType::Bool, TBasicType::Dint, TBasicType::Lreal, TBasicType::Int,
                                     TBasicType::Real};
    std::vector<PointRuntime> source(kPoints);
    for (int n = 0; n < kPoints; ++n) source[n] = {.value = n * 0.25, .valueType = kTypes[n % std::size(kTypes)]};
    std::vector<PointRuntime> target(kPoints);
    std::vector<std::byte> packet(kPoints * kLinkPointMaxSize);

    const Measurement copy = Measure([&] {
        std::memcpy(target.data(), source.data(), kPoints * sizeof(PointRuntime));
        Keep(target.data());
    });
    const Measurement packing = Measure([&] {
        std::span<std::byte> rest{packet};
        for (int n = 0; n < kPoints; ++n) rest = rest.subspan(LinkPackPoint(n, source[n], rest));
        rest = packet;
        int pointNo = 0;
        for (PointRuntime& point : target) rest = rest.subspan(LinkUnpackPoint(rest, &point, &pointNo));
    });
    report.Ratio("pack and unpack 100,000 points", packing.time, "memcpy", copy.time, 15);
    report.AtMost("allocations in packing", static_cast<double>(packing.allocations), 0, "calls");
}

}  // namespace
}  // namespace velmora::bench

int main() {
    velmora::bench::Report report;
    velmora::bench::MeasureConversion(report);
    velmora::bench::MeasurePacking(report);
    return report.ExitCode();
}
