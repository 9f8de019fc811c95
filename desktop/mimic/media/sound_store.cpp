#include "desktop/mimic/media/sound_store.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>

#include "core/install/folders.h"
#include "platform/base/format.h"
#include "platform/base/strings.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr TSoundFmt kFormats[] = {
    {"wav", "Файл аудио Windows (*.wav)|*.wav"_cp, false, "waveaudio"},
    {"mid", "Файл MIDI (*.mid;*.midi)|*.mid;*.midi"_cp, false, "sequencer"},
    {"midi", "Файл MIDI (*.mid;*.midi)|*.mid;*.midi"_cp, true, "sequencer"},
    {"mp3", "Файл MPEG Audio (*.mp3)|*.mp3"_cp, false, "MPEGVideo"},
    {"wma", "Файл Windows Media Audio (*.wma)|*.wma"_cp, false, "MPEGVideo"},
};

constexpr std::string_view kAllFiles = "Все файлы (*.*)|*.*"_cp;
constexpr int kMaxNameTries = 65536;

ISoundPlayer* installedPlayer = nullptr;

const TSoundFmt* FindFormat(std::string_view extension) {
    if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
    for (const TSoundFmt& format : kFormats) {
        if (EqualsNoCase(format.extension, extension)) return &format;
    }
    return nullptr;
}

bool Exists(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::exists(file, error);
}

// The playback back end reads any container, so a device type stands for the kind of file it opens: wave audio
// only RIFF WAVE files, the sequencer only MIDI files, the general player anything it can decode.
bool DeviceOpens(const std::filesystem::path& file, std::string_view deviceType) {
    const auto starts = [&](std::initializer_list<std::pair<std::size_t, std::string_view>> marks) {
        std::ifstream stream{file, std::ios::binary};
        char head[12] = {};
        stream.read(head, sizeof head);
        const std::string_view read{head, static_cast<std::size_t>(stream.gcount())};
        return std::ranges::all_of(marks, [&](const auto& mark) {
            return read.size() >= mark.first + mark.second.size() &&
                   read.substr(mark.first, mark.second.size()) == mark.second;
        });
    };
    if (EqualsNoCaseAscii(deviceType, "waveaudio")) return starts({{0, "RIFF"}, {8, "WAVE"}});
    if (EqualsNoCaseAscii(deviceType, "sequencer")) return starts({{0, "MThd"}}) || starts({{0, "RIFF"}, {8, "RMID"}});
    return true;
}

std::uint32_t Little32(const char* bytes) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[3])) << 24;
}

// The length of a RIFF WAVE file in milliseconds, read from its header: the size of the data chunk (no more than the
// file holds) over the byte rate of the format chunk. Nothing when the header does not say it.
std::optional<std::uint64_t> WaveMilliseconds(const std::filesystem::path& file) {
    std::ifstream stream{file, std::ios::binary};
    char riff[12];
    if (!stream.read(riff, sizeof riff) || std::string_view{riff, 4} != "RIFF" ||
        std::string_view{riff + 8, 4} != "WAVE") {
        return std::nullopt;
    }
    std::error_code error;
    const std::uintmax_t fileSize = std::filesystem::file_size(file, error);
    if (error) return std::nullopt;
    std::optional<std::uint32_t> byteRate;
    std::optional<std::uint64_t> dataSize;
    std::uint64_t offset = sizeof riff;
    char chunk[8];
    while (!(byteRate && dataSize) && offset + sizeof chunk <= fileSize && stream.read(chunk, sizeof chunk)) {
        const std::string_view id{chunk, 4};
        const std::uint64_t size = Little32(chunk + 4);
        const std::uint64_t body = offset + sizeof chunk;
        if (id == "fmt ") {
            char format[16];
            if (size < sizeof format || !stream.read(format, sizeof format)) return std::nullopt;
            byteRate = Little32(format + 8);
        } else if (id == "data") {
            dataSize = std::min<std::uint64_t>(size, fileSize - body);
        }
        offset = body + size + (size & 1);
        stream.seekg(static_cast<std::streamoff>(offset));
    }
    if (!byteRate || *byteRate == 0 || !dataSize) return std::nullopt;
    return *dataSize * 1000 / *byteRate;
}

}  // namespace

std::span<const TSoundFmt> SoundFormats() {
    return kFormats;
}

ISoundPlayer* SoundPlayer() {
    return installedPlayer;
}

ISoundPlayer* InstallSoundPlayer(ISoundPlayer* player) {
    return std::exchange(installedPlayer, player);
}

VELMORA_DESCRIBE(TSoundPlayer) {}

void TSoundPlayer::PlayNext() {
    ISoundPlayer* const player = SoundPlayer();
    std::filesystem::path next;
    for (int tries = 0; tries < 2 && next.empty(); ++tries) {
        index = (index + 1) % 2;
        next = index == 0 ? fileA : fileB;
    }
    if (next.empty() || player == nullptr) return;
    if (next != current_) {
        player->Stop();
        player->Open(next);
        current_ = next;
    }
    // The finished notice comes from the player's own turn of the event loop, so it can never re-enter Play.
    player->Play([this, alive = std::weak_ptr<bool>{alive_}] {
        if (!alive.expired()) PlayerNotify();
    });
}

void TSoundPlayer::PlayerNotify() {
    ISoundPlayer* const player = SoundPlayer();
    if (player != nullptr && player->Stopped() && repeat) PlayNext();
}

void TSoundPlayer::Stop() {
    if (ISoundPlayer* const player = SoundPlayer()) {
        try {
            player->Stop();
        } catch (const std::exception&) {
        }
    }
    current_.clear();
}

VELMORA_DESCRIBE(TSoundStore) {}

TSoundPlayer& TSoundStore::Player() {
    if (!player_) player_ = New<TSoundPlayer>(this);
    return *player_;
}

std::filesystem::path TSoundStore::GetSoundFile(std::int32_t) {
    return {};
}

void TSoundStore::PlayFiles(const std::filesystem::path& fileA, const std::filesystem::path& fileB, int) {
    TSoundPlayer& player = Player();
    player.Stop();
    player.fileA = fileA;
    player.fileB = fileB;
    player.index = -1;
    player.PlayNext();
}

std::filesystem::path TSoundStore::Resolve(std::int32_t mediaId) {
    if (mediaId == 0) return {};
    if (const auto cached = files_.find(mediaId);
        cached != files_.end() && !cached->second.empty() && Exists(cached->second)) {
        return cached->second;
    }
    std::filesystem::path file = GetSoundFile(mediaId);
    files_[mediaId] = file;
    return file;
}

void TSoundStore::PlaySounds(std::int32_t mediaA, std::int32_t mediaB, int priority) {
    Player().Stop();
    const std::filesystem::path fileA = Resolve(mediaA);
    const std::filesystem::path fileB = Resolve(mediaB);
    TSoundStore::PlayFiles(fileA, fileB, priority);
}

void TSoundStore::StopSound() {
    Player().Stop();
}

void TSoundStore::Forget(std::int32_t mediaId) {
    const auto cached = files_.find(mediaId);
    if (cached == files_.end()) return;
    std::error_code error;
    if (!cached->second.empty()) std::filesystem::remove(cached->second, error);
    files_.erase(cached);
}

void TSoundStore::Clear() {
    if (player_) player_->Stop();
    for (const auto& [id, file] : files_) {
        std::error_code error;
        if (!file.empty()) std::filesystem::remove(file, error);
    }
    files_.clear();
}

std::string GetSoundDeviceType(std::string_view extension) {
    const TSoundFmt* const format = FindFormat(extension);
    return format != nullptr ? std::string{format->deviceType} : std::string{};
}

TSoundFilter GetSoundFileFilter() {
    std::string text;
    std::string masks;
    for (const TSoundFmt& format : kFormats) {
        masks += (masks.empty() ? "*." : ";*.") + std::string{format.extension};
        if (!format.hidden) text += (text.empty() ? "" : "|") + std::string{format.filter};
    }
    text += "|" + std::string{"Все аудио файлы"_cp} + " (" + masks + ")|" + masks + "|" + std::string{kAllFiles};
    return {.text = text, .rows = 6};
}

std::string GetSoundFilterByExt(std::string_view extension) {
    const TSoundFmt* const format = FindFormat(extension);
    return std::string{format != nullptr ? format->filter : kAllFiles};
}

int GetSoundLength(const std::filesystem::path& file, std::string_view deviceType) {
    const auto seconds = [](double milliseconds) { return static_cast<int>(std::nearbyint(milliseconds / 1000.0)); };
    // A wave file's length is a fact of its header, known without a playback back end or an audio device.
    if (EqualsNoCaseAscii(deviceType, "waveaudio")) {
        if (const std::optional<std::uint64_t> milliseconds = WaveMilliseconds(file)) {
            return seconds(static_cast<double>(*milliseconds));
        }
    }
    ISoundPlayer* const player = SoundPlayer();
    if (player == nullptr || deviceType.empty() || !DeviceOpens(file, deviceType)) return -1;
    try {
        const std::optional<double> milliseconds = player->Length(file);
        if (!milliseconds) return -1;
        return seconds(*milliseconds);
    } catch (const std::exception&) {
        return -1;
    }
}

std::filesystem::path MakeTempSoundFileName(std::string_view extension) {
    const std::filesystem::path folder = VelGetSpecialDir(SpecialDir::Temp);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::random_device seed;
    std::mt19937 random{seed()};
    std::uniform_int_distribution<int> number{0, 65534};
    for (int tries = 0; tries < kMaxNameTries; ++tries) {
        std::filesystem::path name = folder / Format("vel%x.%s", number(random), extension);
        if (!Exists(name)) return name;
    }
    return {};
}

int GetSoundLengthFromData(std::string_view extension, ByteView sound) {
    const std::filesystem::path file = MakeTempSoundFileName(extension);
    if (file.empty()) return -1;
    {
        std::ofstream stream{file, std::ios::binary};
        stream.write(reinterpret_cast<const char*>(sound.data()), static_cast<std::streamsize>(sound.size()));
        if (!stream) {
            stream.close();
            std::error_code error;
            std::filesystem::remove(file, error);
            return -1;
        }
    }
    const int seconds = GetSoundLength(file, GetSoundDeviceType(extension));
    std::error_code error;
    std::filesystem::remove(file, error);
    return seconds;
}

TSoundDetection DetectSoundFile(const std::filesystem::path& file) {
    const std::string ownExtension = file.extension().string();
    if (const int seconds = GetSoundLength(file, GetSoundDeviceType(ownExtension)); seconds >= 0) {
        return {.seconds = seconds, .extension = ownExtension.empty() ? "" : ownExtension.substr(1)};
    }
    TSoundDetection detection;
    std::error_code error;
    std::filesystem::path copy = MakeTempSoundFileName("tmp");
    if (copy.empty() || !std::filesystem::copy_file(file, copy, error)) return detection;
    for (const TSoundFmt& format : kFormats) {
        const std::filesystem::path renamed = MakeTempSoundFileName(format.extension);
        std::filesystem::rename(copy, renamed, error);
        if (error) break;
        copy = renamed;
        if (const int seconds = GetSoundLength(copy, format.deviceType); seconds >= 0) {
            detection = {.seconds = seconds, .extension = std::string{format.extension}};
            break;
        }
    }
    std::filesystem::remove(copy, error);
    return detection;
}

}  // namespace velmora
