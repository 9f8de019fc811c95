#include "drivers/field/iec60870/records.h"

namespace velmora::iec60870 {
namespace {

constexpr IecLineOptions kDefaults{.port = 2404,
                                   .writeTimeout = 1000,
                                   .sizes = UsualSizes(IecLineType::Tcp),
                                   .k = 12,
                                   .w = 8,
                                   .t0 = 30000,
                                   .t1 = 15000,
                                   .t2 = 10000,
                                   .t3 = 20000};

constexpr int kWidestWindow = 32767;
constexpr int kShortestTimer = 1000;
constexpr int kLongestTimer = 255000;

void DefaultUnlessWithin(std::int32_t& value, int lowest, int highest, int otherwise) {
    if (value < lowest || value > highest) value = otherwise;
}

}  // namespace

void FillTcpDefaults(IecLineOptions& options) {
    DefaultUnlessPositive(options.port, kDefaults.port);
    if (options.writeTimeout == 0) options.writeTimeout = kDefaults.writeTimeout;
    for (const auto window : {&IecLineOptions::k, &IecLineOptions::w}) {
        DefaultUnlessWithin(options.*window, 1, kWidestWindow, kDefaults.*window);
    }
    for (const auto timer : {&IecLineOptions::t0, &IecLineOptions::t1, &IecLineOptions::t2, &IecLineOptions::t3}) {
        DefaultUnlessWithin(options.*timer, kShortestTimer, kLongestTimer, kDefaults.*timer);
    }
}

bool MendSizes(IecFieldSizes& sizes) {
    const IecFieldSizes given = sizes;
    for (const auto field : {&IecFieldSizes::commonAddress, &IecFieldSizes::objectAddress, &IecFieldSizes::cause}) {
        const int largest = kDefaults.sizes.*field;
        DefaultUnlessWithin(sizes.*field, 1, largest, largest);
    }
    return sizes == given;
}

IecLineOptions WithValidSizes(IecLineOptions options) {
    MendSizes(options.sizes);
    return options;
}

}  // namespace velmora::iec60870
