#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/digest/crc.h"
#include "core/shm/blob_area.h"
#include "desktop/operatorview/media/sound_store.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"

using namespace velmora;

namespace {

constexpr int kRows = 8;
constexpr int kAreaSize = 16 * 1024;

// Plays nothing; remembers what it was told to open and play.
class TestPlayer : public ISoundPlayer {
public:
    std::vector<std::string> played;  // the contents of each file played
    std::function<void()> finished;
    bool stopped = true;
    std::filesystem::path open;

    void Open(const std::filesystem::path& file) override {
        if (!std::filesystem::exists(file)) throw EInOutError{"cannot open"};
        open = file;
    }
    void Play(std::function<void()> done) override {
        std::ifstream stream{open, std::ios::binary};
        played.emplace_back(std::istreambuf_iterator<char>{stream}, std::istreambuf_iterator<char>{});
        stopped = false;
        finished = std::move(done);
    }
    void Stop() override { stopped = true; }
    bool Stopped() const override { return stopped; }
    std::optional<double> Length(const std::filesystem::path&) override { return std::nullopt; }
    void End() {
        stopped = true;
        if (auto done = std::exchange(finished, nullptr)) done();
    }
};

class SoundStore : public testing::Test {
protected:
    SoundStore() : rows_(kRows), memory_(kAreaSize), previous_{InstallSoundPlayer(&player)} {
        BmInit(Area(), kAreaSize, kRows);
        tables_.media = rows_;
        tables_.mediaBlobs = Area();
        Add(1, 10, "alarm");
        Add(2, 20, "siren");
        Add(3, 30, "bell").fileCrc32 ^= 1;
        store->SetJournal([this](int level, std::string_view text) {
            EXPECT_EQ(level, 10);
            journal.emplace_back(text);
        });
        store->ConfigurationLoaded(&tables_);
    }
    ~SoundStore() override {
        store->Free();
        InstallSoundPlayer(previous_);
    }

    MediaRecord& Add(int rowNo, std::int32_t id, const std::string& content) {
        MediaRecord& row = rows_[rowNo];
        row.mediaNo = rowNo;
        row.mediaId = id;
        row.idno = 1;
        row.mediaName = Format("sound%d", id);
        row.fileExt = "wav";
        row.fileSize = static_cast<std::int32_t>(content.size());
        row.fileCrc32 = Crc32(AsBytes(content));
        BmDelete(Area(), rowNo);
        BmInsert(Area(), rowNo, AsBytes(content));
        return row;
    }

    // One work cycle in which the schemes ask for these (first id, priority).
    void Cycle(std::initializer_list<std::pair<std::int32_t, int>> requests) {
        store->BeginCycle();
        for (const auto& [id, priority] : requests) store->PlaySounds(id, 0, priority);
        store->PlayBestRequest();
    }

    TestPlayer player;
    TMsSoundStore* store = New<TMsSoundStore>(nullptr);
    std::vector<std::string> journal;

private:
    BmArea* Area() { return reinterpret_cast<BmArea*>(memory_.data()); }

    std::vector<MediaRecord> rows_;
    std::vector<std::byte> memory_;
    ISoundPlayer* previous_;

protected:
    TablePointers tables_;
};

}  // namespace

TEST_F(SoundStore, TheHighestPriorityIsHeardAndTheNextTakesOverWhenItStops) {
    Cycle({{10, 1}, {20, 5}, {20, 5}});
    EXPECT_EQ(store->Requests().size(), 2u);
    EXPECT_EQ(player.played, std::vector<std::string>{"siren"});
    Cycle({{10, 1}, {20, 5}});
    Cycle({{20, 5}, {10, 1}});
    EXPECT_EQ(player.played.size(), 1u);  // not restarted while asked for
    player.End();
    EXPECT_EQ(player.played, (std::vector<std::string>{"siren", "siren"}));  // it repeats
    Cycle({{10, 1}});
    EXPECT_EQ(player.played.back(), "alarm");
    Cycle({});
    EXPECT_TRUE(player.stopped);
    EXPECT_EQ(store->PlayingKind(), TMsPlayingKind::Nothing);
}

TEST_F(SoundStore, PrioritiesCompareAsNumbers) {
    store->BeginCycle();
    store->Play(20);  // priority 0
    store->PlaySounds(10, 0, -1);
    store->PlayBestRequest();
    EXPECT_EQ(player.played.back(), "siren");

    Cycle({{10, -1}, {20, -5}});
    EXPECT_EQ(player.played.back(), "alarm");
    Cycle({{10, 9}, {20, 10}});
    EXPECT_EQ(player.played.back(), "siren");
    Cycle({{10, 2000000000}, {20, -2000000000}});
    EXPECT_EQ(player.played.back(), "alarm");
}

TEST_F(SoundStore, RequestsThatCannotPlayGiveWayToLowerOnes) {
    Cycle({{0, 9}, {77, 8}, {10, 1}});
    EXPECT_EQ(player.played, std::vector<std::string>{"alarm"});
    EXPECT_TRUE(journal.empty());  // none and unknown ids are skipped silently

    Cycle({{30, 9}, {20, 1}});
    EXPECT_EQ(player.played.back(), "siren");
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0],
              "Ошибка воспроизведения звука 30. Ошибка загрузки звука \"sound30\" (ИД 30). "
              "Файл звука поврежден (ошибка CRC)"_cp);

    Add(4, 40, "gong").fileSize = 99;
    store->ConfigurationLoaded(&tables_);
    Cycle({{40, 9}});
    EXPECT_EQ(journal.back(),
              "Ошибка воспроизведения звука 40. Ошибка загрузки звука \"sound40\" (ИД 40). "
              "Неправильный размер файла звука (4 байт, требуется 99 байт)"_cp);
    EXPECT_TRUE(player.stopped);
}

TEST_F(SoundStore, FilesPlayWhenTheyExistAndMutingFreezesWhatIsHeard) {
    const std::filesystem::path horn = MakeTempSoundFileName("wav");
    std::ofstream{horn} << "horn";
    store->BeginCycle();
    store->PlayFiles("/nonexistent/a.wav", {}, 9);
    store->PlayFiles(horn, {}, 3);
    store->PlaySounds(10, 0, 2);
    store->PlayBestRequest();
    EXPECT_EQ(player.played, std::vector<std::string>{"horn"});
    EXPECT_EQ(store->PlayingKind(), TMsPlayingKind::Files);

    store->SetMuted(true);
    Cycle({{10, 5}});
    Cycle({});
    EXPECT_EQ(player.played.size(), 1u);
    EXPECT_FALSE(player.stopped);
    store->SetMuted(false);
    Cycle({});
    EXPECT_TRUE(player.stopped);
    std::filesystem::remove(horn);
}

TEST_F(SoundStore, ASoundWithANewRevisionIsExtractedAgain) {
    Cycle({{10, 1}});
    Add(1, 10, "whoop").idno = 2;
    store->ConfigurationLoaded(&tables_);
    Cycle({{10, 1}});
    EXPECT_EQ(player.played.size(), 1u);  // the row changed, but the cache still holds the old file
    store->MediaChanged();
    Cycle({{10, 1}});
    EXPECT_EQ(player.played, (std::vector<std::string>{"alarm", "whoop"}));
}
