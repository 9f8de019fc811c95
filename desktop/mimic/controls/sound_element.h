// The sound element: a component without a window that asks the scheme's sound store for its sound (a project sound
// or a file) in every cycle while its play condition holds. The store decides what is heard.
#pragma once

#include <span>
#include <string_view>

#include "desktop/designer/base/element_tools.h"
#include "desktop/designer/model/change_component.h"
#include "desktop/mimic/conditions/conditions.h"
#include "desktop/mimic/scheme/interfaces.h"

namespace velmora {

class TMsSound;

VELMORA_ENUM(TMsSoundSource, ssResource, ssFile);

class TMsSoundParams : public TPersistent {
    VELMORA_CLASS(TMsSoundParams, TPersistent)

    explicit TMsSoundParams(TMsSound* owner = nullptr) : owner_{owner} {}

    std::int32_t SoundId() const { return soundId_; }
    void SetSoundId(std::int32_t id);
    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& name);
    TMsSoundSource Source() const { return source_; }
    void SetSource(TMsSoundSource source);
    // The remapped id, without a change notice and leaving the source alone.
    void StoreSoundId(std::int32_t id) { soundId_ = id; }

    void Assign(const TPersistent& source) override;
    virtual void Changed();

private:
    bool OwnerLoading() const;

    TMsSound* owner_ = nullptr;
    std::int32_t soundId_ = 0;
    std::string fileName_;
    TMsSoundSource source_ = TMsSoundSource::ssResource;
};

class TMsPlayConditions : public TGetEnabledExecItem {
    VELMORA_CLASS(TMsPlayConditions, TGetEnabledExecItem)

    TMsPlayConditions() { InitAs(TActionType::atPlayConditions); }
};

class TMsSound : public TChangeComponent,
                 public IElementHint,
                 public ISchemeObjectNotify,
                 public ISchemeRefresh,
                 public IVelParamsTool {
    VELMORA_CLASS(TMsSound, TChangeComponent)

    TMsSound();

    TMsSoundParams& Sound() { return sound_; }
    void SetSound(const TMsSoundParams& sound) { sound_.Assign(sound); }
    TMsPlayConditions& PlayConditions() { return conditions_; }
    void SetPlayConditions(const TMsPlayConditions& conditions) { conditions_.Assign(conditions); }
    int Priority() const { return priority_; }
    void SetPriority(int priority);
    bool Blocked() const { return blocked_; }

    // Asks the store for the sound once, when the scheme is showing.
    void Play();
    void StopSound();

    // IElementHint
    void AddHint(TStringList& lines) override;
    // ISchemeObjectNotify
    void VarDeleted(std::string_view name) override { conditions_.VarDeleted(name); }
    void VarsDeleted(const TStringList& names) override { conditions_.VarsDeleted(names); }
    void VarRenamed(std::string_view oldName, std::string_view newName) override {
        conditions_.VarRenamed(oldName, newName);
    }
    void RemapPointIds(const TStringList& map) override { conditions_.RemapPointIds(map); }
    void RemapObjectIds(TMediaKind kind, const TStringList& map) override;
    // ISchemeRefresh
    void Prepare() override;
    bool WantsRefresh() override;
    void Refresh() override;
    // IVelParamsTool
    TElementParamKinds GetParamKinds() override;
    TElementParamKinds GetParamKinds2() override { return param_kind::kSound; }
    bool GetParam(std::any& value, TElementParamKinds kind) override;
    bool SetParam(const std::any& value, TElementParamKinds kind) override;

private:
    bool blocked_ = true;
    TMsSoundParams sound_{this};
    TMsPlayConditions conditions_;
    int priority_ = 0;
};

// The commands of the designer's element menu for trying the sound, by the parameter kind that offers them. An error
// that one raises is the designer's to show.
struct TMsSoundDesignCommand {
    TElementParamKinds kind;
    std::string_view caption;
    void (TMsSound::*run)();
};
std::span<const TMsSoundDesignCommand> SoundDesignCommands();
// False for a kind that is not one of the commands.
bool RunSoundDesignCommand(TMsSound& sound, TElementParamKinds kind);

}  // namespace velmora
