#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <map>

#include "desktop/mimic/media/image_store.h"
#include "desktop/mimic/media/sound_store.h"
#include "desktop/mimic/sound_output/qt_sound_player.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;

namespace {

constexpr TColor kMagenta = TImageStoreItem::kDefaultTransparentColor;

// A picture file made by Qt's own encoder: left half red, right half magenta.
std::string EncodedPicture(const char* format, int width = 8, int height = 4) {
    QImage image{width, height, QImage::Format_RGB32};
    image.fill(Qt::red);
    for (int y = 0; y < height; ++y) {
        for (int x = width / 2; x < width; ++x) image.setPixel(x, y, qRgb(255, 0, 255));
    }
    QByteArray bytes;
    QBuffer buffer{&bytes};
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

class TTestImageStore : public TImageStore {
public:
    std::map<std::int32_t, std::string> files;  // by media id: extension and bytes

    bool LoadImage(std::int32_t mediaId, TImageStoreItem& item) override {
        const auto file = files.find(mediaId);
        if (file == files.end()) return false;
        TBitmap picture;
        if (!LoadPictureFromBuffer(picture, "png", AsBytes(file->second))) return false;
        item.mediaId = mediaId;
        item.SetPicture(picture);
        item.SetTransparentColor(kMagenta);
        return true;
    }
};

class Media : public testing::Test {
protected:
    Media() { store->files[7] = EncodedPicture("PNG"); }

    MimicHost host{TSchemeMode::Run};
    Owned<TTestImageStore> store{New<TTestImageStore>(nullptr)};
};

}  // namespace

TEST_F(Media, VariantsAreSharedAndFreedByTheirLastUser) {
    TImageStoreItem& item = *store->GetImage(7);
    EXPECT_EQ(store->GetPicture(7, 360, false, false, false), &item.Base());
    EXPECT_EQ(store->GetPicture(7, -90, false, false, false)->angle, 270);
    EXPECT_EQ(store->GetPicture(7, 725, false, false, false)->angle, 5);
    TPictureItem* const first = store->GetPicture(7, 90, false, false, false);
    TPictureItem* const second = store->GetPicture(7, 90, false, false, false);
    EXPECT_EQ(first, second);
    const int variants = item.VariantCount();
    item.ReleaseVariant(*first);
    item.ReleaseVariant(*second);
    EXPECT_EQ(item.VariantCount(), variants - 1);
    EXPECT_NE(store->GetPicture(7, 90, false, false, false), nullptr);
    EXPECT_EQ(item.VariantCount(), variants);
}

TEST_F(Media, TransformsKeepTheTransparentColour) {
    const TBitmap& base = store->GetImage(7)->Base().Picture();
    ASSERT_EQ(base.Size(), (TSize{8, 4}));
    EXPECT_EQ(base.Pixel(6, 1), kClearPixel);  // magenta is see-through
    EXPECT_EQ(PixelToRgb(base.Pixel(1, 1)), (TRgb{255, 0, 0}));

    const TBitmap& mirrored = store->GetPicture(7, 0, false, false, true)->Picture();
    EXPECT_EQ(mirrored.Pixel(1, 1), kClearPixel);
    EXPECT_EQ(PixelToRgb(mirrored.Pixel(6, 1)), (TRgb{255, 0, 0}));

    const TBitmap& grey = store->GetPicture(7, 0, true, false, false)->Picture();
    EXPECT_EQ(GreyOf(kMagenta), RgbColor(0xAA, 0xAA, 0xAA));
    EXPECT_EQ(grey.Pixel(6, 1), kClearPixel);
    EXPECT_EQ(PixelToRgb(grey.Pixel(1, 1)), (TRgb{85, 85, 85}));

    const TBitmap& turned = store->GetPicture(7, 180, false, false, false)->Picture();
    EXPECT_EQ(turned.Pixel(1, 1), kClearPixel);
    EXPECT_EQ(PixelToRgb(turned.Pixel(6, 1)), (TRgb{255, 0, 0}));
}

TEST_F(Media, PicturesAreKnownByTheirBytes) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "mimic_media_test";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "picture.bmp";
    std::ofstream{file, std::ios::binary} << EncodedPicture("PNG");
    EXPECT_EQ(DetectPictureFileFormat(file), "png");
    std::ofstream{file, std::ios::binary} << "not a picture";
    EXPECT_EQ(DetectPictureFileFormat(file), "");
    std::filesystem::remove_all(folder);

    TBitmap picture;
    EXPECT_TRUE(LoadPictureFromBuffer(picture, "JPEG", AsBytes(EncodedPicture("JPG"))));
    EXPECT_FALSE(LoadPictureFromBuffer(picture, "gif", AsBytes(EncodedPicture("PNG"))));
    const std::string metafile = "\xD7\xCD\xC6\x9A" + std::string(40, '\0');
    EXPECT_FALSE(LoadPictureFromBuffer(picture, "wmf", AsBytes(metafile)));
    EXPECT_TRUE(store->GetImage(99)->Base().Picture().Empty());  // the placeholder
    EXPECT_EQ(GetPictureFileFilter().rows, 9);
    EXPECT_EQ(GetPictureFilterByExt("tiff"), GetPictureFilterByExt("xyz"));
}

TEST_F(Media, TheSchemePaintsItsBackground) {
    store->files[8] = EncodedPicture("PNG", 60, 40);
    TScheme& scheme = host.Scheme();
    scheme.SetImageStore(store.Get());
    scheme.SetBackImageId(8);
    scheme.SetBackImageLeft(20);
    scheme.SetBackImageTop(10);
    const TBitmap picture = host.Picture(100, 60);
    SavePicture(picture, "scheme_background");
    const TRgb background = PixelToRgb(picture.Pixel(5, 5));
    EXPECT_EQ(PixelToRgb(picture.Pixel(25, 15)), (TRgb{255, 0, 0}));
    EXPECT_EQ(PixelToRgb(picture.Pixel(73, 15)), background);  // magenta lets the scheme's colour through
    store.Reset();
    EXPECT_EQ(scheme.ImageStore(), nullptr);
}

namespace {

// Silence as a RIFF WAVE file (8 kHz, 16-bit mono PCM, so 16 000 bytes a second), optionally with an odd-sized
// chunk before the data and with the last bytes cut off the file while the header still counts them.
std::filesystem::path SilentWave(double seconds, std::string_view extension = "wav", bool oddChunk = false,
                                 std::size_t cut = 0) {
    const std::uint32_t samples = static_cast<std::uint32_t>(8000 * seconds);
    const std::uint32_t dataSize = samples * 2;
    std::string wave = "RIFF";
    const auto put32 = [&](std::uint32_t value) {
        for (int i = 0; i < 4; ++i) wave.push_back(static_cast<char>(value >> (8 * i)));
    };
    const auto put16 = [&](std::uint16_t value) {
        wave.push_back(static_cast<char>(value));
        wave.push_back(static_cast<char>(value >> 8));
    };
    put32(36 + dataSize + (oddChunk ? 12 : 0));
    wave += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(1);
    put32(8000);
    put32(16000);
    put16(2);
    put16(16);
    if (oddChunk) {
        wave += "LIST";
        put32(3);
        wave += "abc";
        wave.push_back('\0');
    }
    wave += "data";
    put32(dataSize);
    wave.append(dataSize, '\0');
    wave.resize(wave.size() - cut);
    const std::filesystem::path file = MakeTempSoundFileName(extension);
    std::ofstream{file, std::ios::binary} << wave;
    return file;
}

// Plays nothing; the test says when a sound has ended.
class FakePlayer : public ISoundPlayer {
public:
    std::vector<std::filesystem::path> played;
    std::function<void()> finished;
    bool stopped = true;
    std::filesystem::path open;

    void Open(const std::filesystem::path& file) override { open = file; }
    void Play(std::function<void()> done) override {
        played.push_back(open);
        stopped = false;
        finished = std::move(done);
    }
    void Stop() override { stopped = true; }
    bool Stopped() const override { return stopped; }
    std::optional<double> Length(const std::filesystem::path& file) override {
        if (file.extension() != ".mp3") return std::nullopt;
        return 2500;
    }
    void End() {
        stopped = true;
        if (auto done = std::exchange(finished, nullptr)) done();
    }
};

class TTestSoundStore : public TSoundStore {
public:
    int extracted = 0;
    std::filesystem::path GetSoundFile(std::int32_t mediaId) override {
        ++extracted;
        const std::filesystem::path file = MakeTempSoundFileName("wav");
        std::ofstream{file} << mediaId;
        return file;
    }
};

class Sounds : public testing::Test {
protected:
    Sounds() : previous_{InstallSoundPlayer(&player)} {}
    ~Sounds() override { InstallSoundPlayer(previous_); }

    FakePlayer player;
    MimicHost host;
    Owned<TTestSoundStore> store{New<TTestSoundStore>(nullptr)};

private:
    ISoundPlayer* previous_;
};

}  // namespace

TEST_F(Sounds, TwoSoundsTakeTurnsWhileRepeating) {
    store->SetRepeat(true);
    store->PlaySounds(5, 6);
    player.End();
    player.End();
    player.End();
    ASSERT_EQ(player.played.size(), 4u);
    EXPECT_EQ(player.played[0], player.played[2]);
    EXPECT_EQ(player.played[1], player.played[3]);
    EXPECT_NE(player.played[0], player.played[1]);

    store->PlaySounds(5, 0);
    player.End();
    EXPECT_EQ(player.played.back(), player.played[0]);
    store->SetRepeat(false);
    player.End();
    EXPECT_EQ(player.played.size(), 6u);
}

TEST_F(Sounds, FilesAreExtractedOnceAndRemovedAtTheEnd) {
    store->PlaySounds(5, 0);
    store->PlaySounds(5, 0);
    EXPECT_EQ(store->extracted, 1);
    std::filesystem::remove(player.played.back());
    store->PlaySounds(5, 0);
    EXPECT_EQ(store->extracted, 2);
    const std::filesystem::path kept = player.played.back();
    store->Clear();
    EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST_F(Sounds, LengthsAndFormatsAreMeasured) {
    EXPECT_EQ(GetSoundLengthFromData("mp3", AsBytes("x")), 2);  // 2.5 s, halves to even
    EXPECT_EQ(GetSoundLengthFromData("wav", AsBytes("x")), -1);
    const std::filesystem::path file = MakeTempSoundFileName("wav");
    std::ofstream{file} << "ID3";
    const TSoundDetection detection = DetectSoundFile(file);
    EXPECT_EQ(detection.extension, "mp3");
    EXPECT_EQ(detection.seconds, 2);
    std::filesystem::remove(file);
    EXPECT_EQ(GetSoundDeviceType("MIDI"), "sequencer");
    EXPECT_EQ(GetSoundFileFilter().rows, 6);
}

// A wave file is measured from its header, so it is taken even where no back end can play it.
TEST(SoundDevices, AWaveFileIsMeasuredFromItsHeader) {
    ISoundPlayer* const previous = InstallSoundPlayer(nullptr);
    const struct {
        double seconds;
        std::string_view extension;
        bool oddChunk;
        std::size_t cut;
        int length;
        std::string_view format;
    } cases[] = {
        {2.5, "wav", false, 0, 2, "wav"},  // halves to even
        {3.5, "wav", false, 0, 4, "wav"},
        {1.0, "mp3", true, 0, 1, "wav"},       // misnamed, with a chunk of odd size before the data
        {3.0, "wav", false, 16000, 2, "wav"},  // a file cut short lasts as long as the data it holds
        {1.0, "wav", false, 16008, -1, ""},    // no data chunk
    };
    for (const auto& test : cases) {
        const std::filesystem::path file = SilentWave(test.seconds, test.extension, test.oddChunk, test.cut);
        const TSoundDetection detection = DetectSoundFile(file);
        EXPECT_EQ(detection.seconds, test.length) << test.seconds << " " << test.cut;
        EXPECT_EQ(detection.extension, test.format) << test.seconds << " " << test.cut;
        std::filesystem::remove(file);
    }
    InstallSoundPlayer(previous);
}

// The real back end measures whatever it can decode, whatever the name says: the device type decides.
TEST(SoundDevices, AFileIsMeasuredOnlyByTheDeviceOfItsKind) {
    struct AnyFile : FakePlayer {
        std::optional<double> Length(const std::filesystem::path&) override { return 1000; }
    } anyFile;
    ISoundPlayer* const previous = InstallSoundPlayer(&anyFile);
    const auto write = [](std::string_view extension, std::string_view content) {
        const std::filesystem::path file = MakeTempSoundFileName(extension);
        std::ofstream{file, std::ios::binary} << content;
        return file;
    };
    const std::filesystem::path mp3AsWave = write("wav", "ID3\x03 frames");
    const std::filesystem::path waveAsMp3 = write("mp3", "RIFF\x24\x01\x02\x03WAVEfmt ");
    const std::filesystem::path midi = write("mid", "MThd header");
    EXPECT_EQ(DetectSoundFile(mp3AsWave).extension, "mp3");
    EXPECT_EQ(DetectSoundFile(waveAsMp3).extension, "mp3");
    EXPECT_EQ(DetectSoundFile(midi).extension, "mid");
    EXPECT_EQ(GetSoundLength(mp3AsWave, "waveaudio"), -1);
    EXPECT_EQ(GetSoundLength(mp3AsWave, "sequencer"), -1);
    EXPECT_EQ(GetSoundLength(waveAsMp3, "waveaudio"), 1);
    for (const auto& file : {mp3AsWave, waveAsMp3, midi}) std::filesystem::remove(file);
    InstallSoundPlayer(previous);
}

// Without an audio device (as on a build machine) a sound ends at once and a wave file is still measured.
TEST(QtSound, PlaysToTheEndWithOrWithoutADevice) {
    MimicHost host;
    const QtSoundPlayerInstallation player;
    const std::filesystem::path file = SilentWave(1.0);
    EXPECT_EQ(GetSoundLength(file, "waveaudio"), 1);
    EXPECT_EQ(GetSoundLength(file.string() + ".missing", "waveaudio"), -1);

    const std::filesystem::path shortFile = SilentWave(0.1);
    struct Counted : TSoundPlayer {
        int ends = 0;
        void PlayerNotify() override { ++ends; }
    };
    Owned<Counted> counted{New<Counted>(nullptr)};
    counted->fileA = shortFile;
    counted->PlayNext();
    EXPECT_TRUE(UiTestBed::ProcessEventsUntil([&] { return counted->ends == 1; }));
    std::filesystem::remove(file);
    std::filesystem::remove(shortFile);
}

// An MP3 file named as a wave is told by the format that opens it; only a back end can measure MP3.
TEST(QtSound, AnMp3NamedAsAWaveAnswersMp3) {
    MimicHost host;
    const QtSoundPlayerInstallation player;
    // Two seconds of silent MPEG-1 layer III frames, 128 kbit/s at 44.1 kHz: 417 bytes each, zero side information.
    std::string frames;
    for (int frame = 0; frame < 77; ++frame) {
        frames.append("\xFF\xFB\x90\x00", 4);
        frames.append(413, '\0');
    }
    const std::filesystem::path mp3 = MakeTempSoundFileName("mp3");
    std::ofstream{mp3, std::ios::binary} << frames;
    const int length = GetSoundLength(mp3, "MPEGVideo");
    std::filesystem::remove(mp3);
    if (length < 0) GTEST_SKIP() << "no playback back end here measures MP3 (no audio output to open the file on)";
    const std::filesystem::path named = MakeTempSoundFileName("wav");
    std::ofstream{named, std::ios::binary} << frames;
    const TSoundDetection detection = DetectSoundFile(named);
    std::filesystem::remove(named);
    EXPECT_EQ(detection.extension, "mp3");
    EXPECT_EQ(detection.seconds, length);
}
