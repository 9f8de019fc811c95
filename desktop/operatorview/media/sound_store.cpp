#include "desktop/operatorview/media/sound_store.h"

#include <fstream>
#include <tuple>
#include <vector>

#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr int kLevelConfiguration = 10;

bool Exists(const std::filesystem::path& file) {
    std::error_code error;
    return !file.empty() && std::filesystem::exists(file, error);
}

void WriteFile(const std::filesystem::path& file, ByteView bytes) {
    std::ofstream stream{file, std::ios::binary | std::ios::trunc};
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    stream.close();
    if (!stream) {
        std::error_code error;
        std::filesystem::remove(file, error);
        throw EInOutError{Format("Не удается записать файл \"%s\""_cp, file.string())};
    }
}

}  // namespace

bool TMsSoundRequest::operator<(const TMsSoundRequest& other) const {
    return std::tie(priority, pair, files) < std::tie(other.priority, other.pair, other.files);
}

VELMORA_DESCRIBE(TMsSoundStore) {}

void TMsSoundStore::Init() {
    Inherited::Init();
    SetRepeat(true);
}

std::filesystem::path TMsSoundStore::GetSoundFile(std::int32_t mediaId) {
    int rowNo = 0;
    const MediaRecord* const row = rows_.Find(mediaId, &rowNo);
    if (row == nullptr) throw Exception{Format("Звук %d не найден в таблице звуков"_cp, mediaId)};
    try {
        const ByteView bytes = CheckMediaBlob(rows_.Blobs(), rowNo, *row, MediaKindText::Sound);
        const std::filesystem::path file = MakeTempSoundFileName(row->fileExt.View());
        if (file.empty()) throw EInOutError{"Не удается создать временный файл"_cp};
        WriteFile(file, bytes);
        extractedIdno_[mediaId] = row->idno;
        return file;
    } catch (const std::exception& error) {
        throw Exception{
            Format("Ошибка загрузки звука \"%s\" (ИД %d). %s"_cp, row->mediaName.View(), mediaId, error.what())};
    }
}

void TMsSoundStore::MediaChanged() {
    std::vector<std::int32_t> changed;
    for (const auto& [mediaId, idno] : extractedIdno_) {
        const MediaRecord* const row = rows_.Find(mediaId);
        if (row != nullptr && row->idno != idno) changed.push_back(mediaId);
    }
    for (const std::int32_t mediaId : changed) {
        extractedIdno_.erase(mediaId);
        Forget(mediaId);
        // Its next request starts the new file.
        const bool playing =
            playingKind_ == TMsPlayingKind::Sounds && (playingIdA_ == mediaId || playingIdB_ == mediaId);
        if (playing) StopSound();
    }
}

void TMsSoundStore::PlayFiles(const std::filesystem::path& fileA, const std::filesystem::path& fileB, int priority) {
    requests_.insert({.priority = priority,
                      .pair = fileA.string() + "|" + fileB.string(),
                      .files = true,
                      .fileA = fileA,
                      .fileB = fileB});
}

void TMsSoundStore::PlaySounds(std::int32_t mediaA, std::int32_t mediaB, int priority) {
    requests_.insert({.priority = priority,
                      .pair = std::to_string(mediaA) + "|" + std::to_string(mediaB),
                      .idA = mediaA,
                      .idB = mediaB});
}

void TMsSoundStore::StopSound() {
    Inherited::StopSound();
    ForgetPlaying();
}

void TMsSoundStore::ForgetPlaying() {
    playingKind_ = TMsPlayingKind::Nothing;
    playingIdA_ = playingIdB_ = 0;
    playingFileA_.clear();
    playingFileB_.clear();
}

void TMsSoundStore::PlayBestRequest() {
    if (muted_) return;
    for (auto request = requests_.rbegin(); request != requests_.rend(); ++request) {
        if (TryRequest(*request)) return;
    }
    StopSound();
}

// True when the request is what is heard now.
bool TMsSoundStore::TryRequest(const TMsSoundRequest& request) {
    if (!request.files) {
        if (request.idA <= 0 && request.idB <= 0) return false;
        if (rows_.Find(request.idA) == nullptr && rows_.Find(request.idB) == nullptr) return false;
        if (playingKind_ == TMsPlayingKind::Sounds && playingIdA_ == request.idA && playingIdB_ == request.idB) {
            return true;
        }
        try {
            Inherited::PlaySounds(request.idA, request.idB, request.priority);
        } catch (const std::exception& error) {
            ForgetPlaying();  // the player was stopped before the failure
            journal_(kLevelConfiguration, Format("Ошибка воспроизведения звука %d. %s"_cp, request.idA, error.what()));
            return false;
        }
        playingKind_ = TMsPlayingKind::Sounds;
        playingIdA_ = request.idA;
        playingIdB_ = request.idB;
        return true;
    }
    if (request.fileA.empty() && request.fileB.empty()) return false;
    if (!Exists(request.fileA) && !Exists(request.fileB)) return false;
    if (playingKind_ == TMsPlayingKind::Files && playingFileA_ == request.fileA && playingFileB_ == request.fileB) {
        return true;
    }
    try {
        Inherited::PlayFiles(request.fileA, request.fileB, request.priority);
    } catch (const std::exception& error) {
        ForgetPlaying();
        journal_(kLevelConfiguration,
                 Format("Ошибка воспроизведения файла \"%s\". %s"_cp, request.fileA.string(), error.what()));
        return false;
    }
    playingKind_ = TMsPlayingKind::Files;
    playingFileA_ = request.fileA;
    playingFileB_ = request.fileB;
    return true;
}

}  // namespace velmora
