// What every benchmark is made of: a median timing, and a report that prints each figure beside its target and its
// baseline. A benchmark's main returns the report's ExitCode().
#pragma once

#include <chrono>
#include <functional>
#include <string_view>
#include <vector>

namespace velmora::bench {

using Seconds = std::chrono::duration<double>;

// Keeps the optimiser from dropping the computation of a value that nobody reads.
template <typename T>
void Keep(const T& value) {
    asm volatile("" : : "r,m"(value) : "memory");
}

Seconds Time(const std::function<void()>& work);
Seconds MedianTime(int runs, const std::function<void()>& work);

// Each work once a round, in turn, for `runs` rounds; gives each one's median. Jobs of two sizes timed so meet the
// same mix of processor speeds, and each finds the caches as the other left them.
std::vector<Seconds> MedianTimesInTurn(int runs, const std::vector<std::function<void()>>& works);

// `fraction` is 0.5 for the median and 0.99 for the 99th percentile. There must be a sample.
Seconds Percentile(std::vector<Seconds> samples, double fraction);

class Report {
public:
    void AtMost(std::string_view name, Seconds figure, Seconds target);
    void AtMost(std::string_view name, double figure, double target, std::string_view unit);
    void AtLeast(std::string_view name, double figure, double target, std::string_view unit);

    // `figure` may be at most `times` the baseline, which was measured in the same run.
    void Ratio(std::string_view name, Seconds figure, std::string_view baselineName, Seconds baseline, double times);

    // A figure that could not be taken: printed with the reason, and counted as a miss.
    void NotMeasured(std::string_view name, std::string_view why);

    int ExitCode() const { return missed_ ? 1 : 0; }

private:
    void Print(std::string_view name, std::string_view figure, std::string_view target, bool met);

    bool missed_ = false;
};

}  // namespace velmora::bench
