// The sounds of a project: a media id becomes a playable temporary file once (the host's GetSoundFile), and one or
// two sounds play in turn, repeating while asked. Every request carries a priority, which this store ignores and a
// host that arbitrates between many requests uses. Playing goes through ISoundPlayer, which the desktop installs; a
// program without one plays nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/components/component.h"
#include "platform/os/bytes.h"

namespace velmora {

struct TSoundFmt {
    std::string_view extension;
    std::string_view filter;
    bool hidden;
    std::string_view deviceType;
};
std::span<const TSoundFmt> SoundFormats();

// The platform's playback. Play returns at once; the player calls the finished handler on the main thread, never
// from inside Play. A file that cannot be opened throws.
class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;
    virtual void Open(const std::filesystem::path& file) = 0;
    virtual void Play(std::function<void()> finished) = 0;
    virtual void Stop() = 0;
    virtual bool Stopped() const = 0;
    // Milliseconds, or nothing when the file cannot be measured.
    virtual std::optional<double> Length(const std::filesystem::path& file) = 0;
};

ISoundPlayer* SoundPlayer();
ISoundPlayer* InstallSoundPlayer(ISoundPlayer* player);  // returns the one before

class TSoundPlayer : public TComponent {
    VELMORA_CLASS(TSoundPlayer, TComponent)

    std::filesystem::path fileA;
    std::filesystem::path fileB;
    int index = -1;
    bool repeat = false;

    void PlayNext();
    void Stop();
    virtual void PlayerNotify();

protected:
    void Done() override { Stop(); }

private:
    std::filesystem::path current_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class TSoundStore : public TComponent {
    VELMORA_CLASS(TSoundStore, TComponent)

    // The host writes the sound to a temporary file and names it; empty when it cannot, or it throws.
    virtual std::filesystem::path GetSoundFile(std::int32_t mediaId);
    // Stop, then play the two in turn (an empty one is left out). A file that cannot be opened throws.
    virtual void PlayFiles(const std::filesystem::path& fileA, const std::filesystem::path& fileB, int priority = 0);
    virtual void PlaySounds(std::int32_t mediaA, std::int32_t mediaB, int priority = 0);
    // A request without a priority of its own: for elements such as the event list's alarm.
    void Play(std::int32_t mediaA, std::int32_t mediaB = 0) { PlaySounds(mediaA, mediaB, 0); }
    virtual void StopSound();
    void Clear();
    // Drops the cached file of the id, and deletes it.
    void Forget(std::int32_t mediaId);
    bool HasFile(std::int32_t mediaId) const { return files_.contains(mediaId); }
    TSoundPlayer& Player();
    void SetRepeat(bool repeat) { Player().repeat = repeat; }

protected:
    void Done() override { Clear(); }

private:
    std::filesystem::path Resolve(std::int32_t mediaId);

    std::unordered_map<std::int32_t, std::filesystem::path> files_;
    Ref<TSoundPlayer> player_;
};

std::string GetSoundDeviceType(std::string_view extension);
struct TSoundFilter {
    std::string text;
    int rows = 0;
};
TSoundFilter GetSoundFileFilter();
std::string GetSoundFilterByExt(std::string_view extension);
// Whole seconds, halves to even, or -1.
int GetSoundLength(const std::filesystem::path& file, std::string_view deviceType);
int GetSoundLengthFromData(std::string_view extension, ByteView sound);
struct TSoundDetection {
    int seconds = -1;
    std::string extension;
};
TSoundDetection DetectSoundFile(const std::filesystem::path& file);
std::filesystem::path MakeTempSoundFileName(std::string_view extension);

}  // namespace velmora
