#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/digest/crc.h"
#include "core/shm/blob_area.h"
#include "desktop/mimic/sound_output/qt_sound_player.h"
#include "desktop/operatorview/media/sound_store.h"
#include "platform/base/format.h"
#include "platform/ui/testing/ui_test_bed.h"

using namespace velmora;

namespace {

constexpr int kRate = 8000;
constexpr int kAreaSize = 64 * 1024;

// A mono 16-bit tone.
std::string ToneWave(double seconds, double frequency) {
    const auto samples = static_cast<std::uint32_t>(seconds * kRate);
    std::string wave;
    const auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) wave.push_back(static_cast<char>(v >> (8 * i)));
    };
    const auto u16 = [&](std::uint16_t v) {
        wave.push_back(static_cast<char>(v));
        wave.push_back(static_cast<char>(v >> 8));
    };
    wave += "RIFF";
    u32(36 + samples * 2);
    wave += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    wave += "data";
    u32(samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i) {
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * frequency * i / kRate))));
    }
    return wave;
}

// Passes everything to the installed Qt player and notes what it opened and when it started.
class Recorder : public ISoundPlayer {
public:
    explicit Recorder(ISoundPlayer& real) : real_{real} {}

    struct Start {
        std::filesystem::path file;
        std::chrono::steady_clock::time_point at;
    };
    std::vector<Start> starts;

    void Open(const std::filesystem::path& file) override {
        real_.Open(file);
        open_ = file;
    }
    void Play(std::function<void()> finished) override {
        starts.push_back({open_, std::chrono::steady_clock::now()});
        real_.Play(std::move(finished));
    }
    void Stop() override { real_.Stop(); }
    bool Stopped() const override { return real_.Stopped(); }
    std::optional<double> Length(const std::filesystem::path& file) override { return real_.Length(file); }

private:
    ISoundPlayer& real_;
    std::filesystem::path open_;
};

}  // namespace

// The alarm of highest priority is heard through Qt Multimedia, over and over; a lower one waits its turn.
TEST(SoundPlayback, TheAlarmOfHighestPriorityPlaysThroughQtAndRepeats) {
    StartTestApplication();
    const QtSoundPlayerInstallation qt;
    Recorder recorder{*SoundPlayer()};
    ISoundPlayer* const previous = InstallSoundPlayer(&recorder);

    std::vector<MediaRecord> rows(4);
    std::vector<std::byte> memory(2 * kAreaSize);
    auto* const area = reinterpret_cast<BmArea*>(memory.data());
    BmInit(area, static_cast<int>(memory.size()), static_cast<int>(rows.size()));
    const auto add = [&](int rowNo, std::int32_t id, const std::string& wave) {
        rows[rowNo] = {.mediaNo = rowNo, .mediaId = id, .idno = 1};
        rows[rowNo].fileExt = "wav";
        rows[rowNo].mediaName = Format("tone%d", id);
        rows[rowNo].fileSize = static_cast<std::int32_t>(wave.size());
        rows[rowNo].fileCrc32 = Crc32(AsBytes(wave));
        BmInsert(area, rowNo, AsBytes(wave));
    };
    add(1, 10, ToneWave(0.3, 440));
    add(2, 20, ToneWave(0.3, 880));
    TablePointers tables;
    tables.media = rows;
    tables.mediaBlobs = area;

    Owned<TMsSoundStore> store{New<TMsSoundStore>(nullptr)};
    store->ConfigurationLoaded(&tables);
    const auto cycle = [&](std::initializer_list<std::pair<std::int32_t, int>> requests) {
        store->BeginCycle();
        for (const auto& [id, priority] : requests) store->PlaySounds(id, 0, priority);
        store->PlayBestRequest();
    };
    cycle({{10, 1}, {20, 7}});
    ASSERT_EQ(recorder.starts.size(), 1u);
    const std::filesystem::path alarm = recorder.starts[0].file;
    EXPECT_TRUE(UiTestBed::ProcessEventsUntil([&] {
        cycle({{10, 1}, {20, 7}});
        return recorder.starts.size() >= 3;
    }));
    for (const Recorder::Start& start : recorder.starts) EXPECT_EQ(start.file, alarm);
    const auto gap =
        std::chrono::duration_cast<std::chrono::milliseconds>(recorder.starts[2].at - recorder.starts[1].at);
    std::printf("the 300 ms alarm started again after %lld ms\n", static_cast<long long>(gap.count()));

    cycle({{10, 1}});
    ASSERT_GE(recorder.starts.size(), 4u);
    EXPECT_NE(recorder.starts.back().file, alarm);
    cycle({});
    EXPECT_TRUE(UiTestBed::ProcessEventsUntil([&] { return SoundPlayer()->Stopped(); }));
    store->Free();
    InstallSoundPlayer(previous);
}
