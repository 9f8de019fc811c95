// The trend table's rows: one per instant of any channel, each channel's sample in the row of its time.
#include <cmath>
#include <limits>

#include "desktop/viewers/trendarchive/table/trend_grid_source.h"
#include "platform/components/component.h"

namespace velmora {
namespace {

constexpr double kMinute = 1.0 / 1440;
constexpr double k1000 = 46000 + 10 * 60 * kMinute;

class TrendGridSource : public testing::Test {
protected:
    TTrendServerChannel& Channel(std::int32_t pointId, std::initializer_list<std::pair<double, double>> samples,
                                 std::int32_t capacity = 16) {
        TTrendServerChannel& channel = server_->AcquireChannel(pointId, capacity);
        for (const auto& [time, value] : samples)
            channel.AddSample(0, kSampleStoreValue | kSampleStoreState, time, value);
        return channel;
    }

    std::vector<double> Values(const TTrendGridSource& source, int channel) const {
        std::vector<double> values;
        for (int row = 0; row < source.RowCount(); ++row) {
            const TrendValueSample* sample = source.Sample(row, channel);
            values.push_back(sample == nullptr ? std::nan("") : sample->Value);
        }
        return values;
    }

    Owned<TCustomTrendServer> server_ = NewOwned<TCustomTrendServer>();
};

MATCHER_P(ValuesAre, expected, "") {
    if (arg.size() != expected.size()) return false;
    for (std::size_t i = 0; i < arg.size(); ++i)
        if (!(std::isnan(expected[i]) ? std::isnan(arg[i]) : arg[i] == expected[i])) return false;
    return true;
}

TEST_F(TrendGridSource, EqualTimesShareARowAndOthersStandAlone) {
    const double none = std::nan("");
    TTrendServerChannel* channels[] = {&Channel(1, {{k1000, 1}, {k1000 + 5 * kMinute, 2}}),
                                       &Channel(2, {{k1000 + 5 * kMinute, 20}, {k1000 + 10 * kMinute, 30}}), nullptr};
    TTrendGridSource source;
    source.Rebuild(channels);
    ASSERT_EQ(source.RowCount(), 3);
    EXPECT_EQ(source.RowTime(0), k1000);
    EXPECT_EQ(source.RowTime(2), k1000 + 10 * kMinute);
    EXPECT_THAT(Values(source, 0), ValuesAre(std::vector{1.0, 2.0, none}));
    EXPECT_THAT(Values(source, 1), ValuesAre(std::vector{none, 20.0, 30.0}));
    EXPECT_THAT(Values(source, 2), ValuesAre(std::vector{none, none, none})) << "a channel not loaded is empty";
    EXPECT_EQ(source.Sample(3, 0), nullptr);
}

TEST_F(TrendGridSource, ASampleWithoutATimeIsPassedOver) {
    TTrendServerChannel* channels[] = {
        &Channel(1, {{k1000, 1}, {std::numeric_limits<double>::quiet_NaN(), 2}, {k1000 + kMinute, 3}}),
        &Channel(2, {{std::numeric_limits<double>::infinity(), 9}})};
    TTrendGridSource source;
    source.Rebuild(channels);
    ASSERT_EQ(source.RowCount(), 2);
    EXPECT_EQ(source.Sample(1, 0)->Value, 3);
}

TEST_F(TrendGridSource, AWrappedRingIsReadOldestFirst) {
    TTrendServerChannel& channel = Channel(1, {});
    const std::int32_t slots = channel.Capacity();
    for (int i = 0; i < slots + 2; ++i) channel.AddSample(0, kSampleStoreValue, k1000 + i * kMinute, i);
    TTrendServerChannel* channels[] = {&channel};
    TTrendGridSource source;
    source.Rebuild(channels);
    ASSERT_EQ(source.RowCount(), slots);
    EXPECT_EQ(source.RowTime(0), k1000 + 2 * kMinute);
    EXPECT_EQ(source.Sample(slots - 1, 0)->Value, slots + 1);
}

// The rows wait a moment for the next rebuild while values come in; meanwhile a reloaded channel shows nothing in the
// rows whose instants it no longer holds, never a value of another time.
TEST_F(TrendGridSource, ARowShowsNoValueOfAnotherInstant) {
    TTrendServerChannel& channel = Channel(1, {{k1000, 1}, {k1000 + kMinute, 2}, {k1000 + 2 * kMinute, 3}});
    TTrendServerChannel* channels[] = {&channel};
    TTrendGridSource source;
    source.Rebuild(channels);
    channel.ClearData();
    for (const auto& [time, value] : {std::pair{k1000 + kMinute, 20.0}, {k1000 + 5 * kMinute, 50.0}})
        channel.AddSample(0, kSampleStoreValue | kSampleStoreState, time, value);
    const double none = std::nan("");
    EXPECT_THAT(Values(source, 0), ValuesAre(std::vector{none, none, none}));
    source.Rebuild(channels);
    EXPECT_THAT(Values(source, 0), ValuesAre(std::vector{20.0, 50.0}));
}

}  // namespace
}  // namespace velmora
