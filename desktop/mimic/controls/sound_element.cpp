#include "desktop/mimic/controls/sound_element.h"

#include "desktop/mimic/actions/action_item.h"
#include "desktop/mimic/media/sound_store.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/scheme/runtime_requests.h"
#include "desktop/mimic/scheme/scheme.h"
#include "platform/base/string_list.h"
#include "platform/components/class_builder.h"
#include "platform/controls/control_helpers.h"
#include "platform/os/cp1251.h"

namespace velmora {

// TMsSoundParams

VELMORA_DESCRIBE(TMsSoundParams) {
    using T = TMsSoundParams;
    c.Property("SoundId", &T::SoundId, &T::SetSoundId).Default(0);
    c.Property("FileName", &T::FileName, &T::SetFileName);
    c.Property("Source", &T::Source, &T::SetSource).Default(TMsSoundSource::ssResource);
}

bool TMsSoundParams::OwnerLoading() const {
    return owner_ != nullptr && owner_->IsLoading();
}

void TMsSoundParams::SetSoundId(std::int32_t id) {
    if (id == soundId_) return;
    soundId_ = id;
    if (id != 0 && !OwnerLoading()) source_ = TMsSoundSource::ssResource;
    Changed();
}

void TMsSoundParams::SetFileName(const std::string& name) {
    if (name == fileName_) return;
    fileName_ = name;
    if (!name.empty() && !OwnerLoading()) source_ = TMsSoundSource::ssFile;
    Changed();
}

void TMsSoundParams::SetSource(TMsSoundSource source) {
    if (source == source_) return;
    source_ = source;
    Changed();
}

void TMsSoundParams::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TMsSoundParams*>(&source);
    if (other == nullptr) return Inherited::Assign(source);
    SetSoundId(other->soundId_);
    SetFileName(other->fileName_);
    SetSource(other->source_);
}

void TMsSoundParams::Changed() {
    if (owner_ != nullptr) owner_->SetChanged(true);
}

// TMsSound

VELMORA_DESCRIBE(TMsPlayConditions) {}

VELMORA_DESCRIBE(TMsSound) {
    using T = TMsSound;
    c.Object("PlayConditions", &T::PlayConditions, &T::SetPlayConditions);
    c.Property("Priority", &T::Priority, &T::SetPriority).Default(0);
    c.Object("Sound", &T::Sound, &T::SetSound);
}

TMsSound::TMsSound() {
    conditions_.SetOwner(this);
}

void TMsSound::SetPriority(int priority) {
    if (priority == priority_) return;
    priority_ = priority;
    SetChanged(true);
}

void TMsSound::Play() {
    TCustomScheme* const scheme = FindOwnerScheme(this);
    if (scheme == nullptr || scheme->SoundStore() == nullptr || !IsControlShowing(*scheme)) return;
    if (sound_.Source() == TMsSoundSource::ssResource) {
        scheme->SoundStore()->PlaySounds(sound_.SoundId(), 0, priority_);
    } else {
        scheme->SoundStore()->PlayFiles(sound_.FileName(), {}, priority_);
    }
}

void TMsSound::StopSound() {
    TCustomScheme* const scheme = FindOwnerScheme(this);
    if (scheme != nullptr && scheme->SoundStore() != nullptr) scheme->SoundStore()->StopSound();
}

void TMsSound::AddHint(TStringList& lines) {
    if (!IsDesignTime()) return;
    AddElementHint(lines, *this, nullptr, "Звуковое сообщение"_cp);
    if (sound_.Source() == TMsSoundSource::ssFile) {
        lines.Add("Источник звука: Файл"_cp);
        lines.Add(sound_.FileName().empty() ? std::string{"Имя файла: (Нет файла)"_cp}
                                            : Format("Имя файла: %s"_cp, sound_.FileName()));
    } else {
        lines.Add("Источник звука: Ресурсы проекта"_cp);
        TCustomScheme* const scheme = FindOwnerScheme(this);
        if (sound_.SoundId() == 0) {
            lines.Add("Звук: (Нет звука)"_cp);
        } else if (scheme == nullptr) {
            lines.Add(Format("Звук: %d"_cp, sound_.SoundId()));
        } else {
            RtGetMediaName request;
            request.mediaId = sound_.SoundId();
            lines.Add(scheme->RuntimeRequest(request) ? Format("Звук: %s"_cp, request.name)
                                                      : std::string{"Звук: (Звук удален)"_cp});
        }
    }
    lines.Add(Format("Приоритет: %d"_cp, priority_));
    AddConditionHint(lines, &conditions_, true);
}

void TMsSound::RemapObjectIds(TMediaKind kind, const TStringList& map) {
    if (kind == TMediaKind::Sound) sound_.StoreSoundId(RemapId(sound_.SoundId(), map));
}

void TMsSound::Prepare() {
    blocked_ = true;
    if (!IsRunTime() || FindOwnerScheme(this) == nullptr) return;
    conditions_.Prepare();
    blocked_ = conditions_.ConfigError() && conditions_.DisableOwnerOnConfigError();
}

bool TMsSound::WantsRefresh() {
    return IsRunTime() && !blocked_ && FindOwnerScheme(this) != nullptr;
}

void TMsSound::Refresh() {
    if (blocked_ || conditions_.ConfigError()) return;
    if (conditions_.IsEnabled()) Play();
}

namespace {

constexpr TMsSoundDesignCommand kDesignCommands[] = {
    {param_kind::kPlayAndStop, "Воспроизвести"_cp, &TMsSound::Play},
    {param_kind::kPlayAndStop << 1, "Остановить"_cp, &TMsSound::StopSound},
};

}  // namespace

std::span<const TMsSoundDesignCommand> SoundDesignCommands() {
    return kDesignCommands;
}

bool RunSoundDesignCommand(TMsSound& sound, TElementParamKinds kind) {
    for (const TMsSoundDesignCommand& command : kDesignCommands) {
        if (command.kind != kind) continue;
        (sound.*command.run)();
        return true;
    }
    return false;
}

TElementParamKinds TMsSound::GetParamKinds() {
    TElementParamKinds kinds = param_kind::kSound | param_kind::kPlaybackCondition;
    for (const TMsSoundDesignCommand& command : kDesignCommands) kinds |= command.kind;
    return kinds;
}

bool TMsSound::GetParam(std::any& value, TElementParamKinds kind) {
    if (kind == param_kind::kSound) {
        value = sound_.SoundId();
        return true;
    }
    if (kind == param_kind::kPlaybackCondition) {
        value = static_cast<TVelCustomGetStateExecItem*>(&conditions_);
        return true;
    }
    return false;
}

bool TMsSound::SetParam(const std::any& value, TElementParamKinds kind) {
    const auto* const id = std::any_cast<std::int32_t>(&value);
    if (kind != param_kind::kSound || id == nullptr) return false;
    sound_.SetSoundId(*id);
    return true;
}

}  // namespace velmora
