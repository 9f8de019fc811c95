#include "bench/support/report.h"

#include <algorithm>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>

namespace velmora::bench {
namespace {

std::string Text(double value, std::string_view unit) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(value < 10 ? 2 : value < 100 ? 1 : 0) << value << ' ' << unit;
    return text.str();
}

std::string Text(Seconds time) {
    double value = time.count();
    for (const std::string_view unit : {"s", "ms", "us"}) {
        if (value >= 1) return Text(value, unit);
        value *= 1000;
    }
    return Text(value, "ns");
}

}  // namespace

Seconds Time(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::steady_clock::now() - start;
}

Seconds MedianTime(int runs, const std::function<void()>& work) {
    std::vector<Seconds> times(runs);
    std::ranges::generate(times, [&work] { return Time(work); });
    return Percentile(std::move(times), 0.5);
}

std::vector<Seconds> MedianTimesInTurn(int runs, const std::vector<std::function<void()>>& works) {
    std::vector<std::vector<Seconds>> times(works.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t i = 0; i < works.size(); ++i) times[i].push_back(Time(works[i]));
    }
    std::vector<Seconds> medians;
    for (std::vector<Seconds>& samples : times) medians.push_back(Percentile(std::move(samples), 0.5));
    return medians;
}

Seconds Percentile(std::vector<Seconds> samples, double fraction) {
    std::ranges::sort(samples);
    return samples.at(std::min(static_cast<std::size_t>(fraction * samples.size()), samples.size() - 1));
}

void Report::AtMost(std::string_view name, Seconds figure, Seconds target) {
    Print(name, Text(figure), "at most " + Text(target), figure <= target);
}

void Report::AtMost(std::string_view name, double figure, double target, std::string_view unit) {
    Print(name, Text(figure, unit), "at most " + Text(target, unit), figure <= target);
}

void Report::AtLeast(std::string_view name, double figure, double target, std::string_view unit) {
    Print(name, Text(figure, unit), "at least " + Text(target, unit), figure >= target);
}

void Report::Ratio(std::string_view name, Seconds figure, std::string_view baselineName, Seconds baseline,
                   double times) {
    const double ratio = figure / baseline;
    Print(name, Text(figure) + " = " + Text(ratio, "x"),
          "at most " + Text(times, "x ") + std::string{baselineName} + " (" + Text(baseline) + ")", ratio <= times);
}

void Report::NotMeasured(std::string_view name, std::string_view why) {
    Print(name, "not measured", why, false);
}

void Report::Print(std::string_view name, std::string_view figure, std::string_view target, bool met) {
    constexpr int kNameWidth = 52;
    constexpr int kFigureWidth = 22;
    std::cout << (met ? "  ok    " : "  MISS  ") << std::left << std::setw(kNameWidth) << name << ' '
              << std::setw(kFigureWidth) << figure << ' ' << target << std::endl;
    missed_ = missed_ || !met;
}

}  // namespace velmora::bench
