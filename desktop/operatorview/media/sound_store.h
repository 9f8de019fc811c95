// The operator station's sound store. During a work cycle the schemes' elements only leave requests, each with a
// priority; after the refresh of all frames the request of highest priority that can be played is heard, repeating,
// and a sound that goes on being requested is not restarted. Sounds come from the attached runtime's MEDIA table,
// checked against their rows and extracted once into temporary files. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <unordered_map>

#include "desktop/mimic/media/sound_store.h"
#include "desktop/operatorview/media/image_store.h"
#include "desktop/operatorview/media/media_rows.h"

namespace velmora {

// One line of a cycle's requests; they order by priority as a number, then by the pair's text.
struct TMsSoundRequest {
    int priority = 0;
    std::string pair;  // "first|second"
    bool files = false;
    std::int32_t idA = 0, idB = 0;
    std::filesystem::path fileA, fileB;

    bool operator<(const TMsSoundRequest& other) const;
};

enum class TMsPlayingKind { Nothing = 0, Sounds = 1, Files = 2 };

class TMsSoundStore : public TSoundStore {
    VELMORA_CLASS(TMsSoundStore, TSoundStore)

    // The runtime's tables; the station keeps them alive. Call at every configuration load, then MediaChanged when
    // the MEDIA table changed: a sound whose row has a new revision is extracted afresh on its next request.
    void ConfigurationLoaded(const TablePointers* tables) { rows_.Build(tables); }
    void MediaChanged();
    // The task's MuteSound setting: nothing is started or stopped while it is set.
    void SetMuted(bool muted) { muted_ = muted; }
    bool Muted() const { return muted_; }
    void SetJournal(TMsJournal journal) { journal_ = std::move(journal); }

    std::filesystem::path GetSoundFile(std::int32_t mediaId) override;
    // Requests only; heard after PlayBestRequest.
    void PlayFiles(const std::filesystem::path& fileA, const std::filesystem::path& fileB, int priority) override;
    void PlaySounds(std::int32_t mediaA, std::int32_t mediaB, int priority) override;
    void StopSound() override;

    // Around the refresh of all frames in every cycle.
    void BeginCycle() { requests_.clear(); }
    void PlayBestRequest();

    const std::set<TMsSoundRequest>& Requests() const { return requests_; }
    TMsPlayingKind PlayingKind() const { return playingKind_; }
    std::int32_t PlayingIdA() const { return playingIdA_; }
    std::int32_t PlayingIdB() const { return playingIdB_; }

protected:
    void Init() override;

private:
    bool TryRequest(const TMsSoundRequest& request);
    void ForgetPlaying();

    MediaRows rows_;
    TMsJournal journal_ = DefaultMsJournal();
    bool muted_ = false;
    std::set<TMsSoundRequest> requests_;
    TMsPlayingKind playingKind_ = TMsPlayingKind::Nothing;
    std::int32_t playingIdA_ = 0, playingIdB_ = 0;
    std::filesystem::path playingFileA_, playingFileB_;
    std::unordered_map<std::int32_t, std::int32_t> extractedIdno_;
};

}  // namespace velmora
