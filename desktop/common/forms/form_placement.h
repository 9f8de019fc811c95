// Where a form was: its position, size and state in the settings store under the form's key, with the form's own
// values beside them. Positions are kept against the work area of the monitor that holds the form, so a panel on
// the screen's edge does not move a window by its own size each time. Positions are the window system's: on a
// display that tells none, only the size and state come back.
#pragma once

#include <QRect>
#include <cstdint>
#include <string>

#include "core/records/flag_set.h"

namespace velmora {

class TExtendedForm;

enum class TPlacementOption : std::uint8_t { Position = 1, Size = 2, State = 4 };
VELMORA_FLAGS(TPlacementOption);
using TPlacementOptions = FlagSet<TPlacementOption>;

struct TWindowPlacement {
    QRect bounds;   // normal bounds, frame origin and client size
    int state = 0;  // 0 normal, 1 minimised, 2 maximised
};

class TFormPlacement {
public:
    explicit TFormPlacement(TExtendedForm& form) : form_{form} {}

    const std::string& RegistryKey() const { return registryKey_; }
    const std::string& Prefix() const { return prefix_; }
    void SetPrefix(std::string prefix) { prefix_ = std::move(prefix); }
    TPlacementOptions Options() const { return options_; }
    void SetOptions(TPlacementOptions options) { options_ = options; }
    bool AutoSave() const { return autoSave_; }
    void SetAutoSave(bool autoSave) { autoSave_ = autoSave; }

    // Under the current user's settings; an empty key means the last one.
    void Restore(const std::string& key = {});
    void Save(const std::string& key = {});
    bool GetPlacement(TWindowPlacement& placement) const;

    // The form calls this when it is released, destroyed or the session ends.
    void AutoSaveNow();

private:
    TExtendedForm& form_;
    std::string registryKey_;
    std::string prefix_ = "Window";
    TPlacementOptions options_ = TPlacementOption::Position | TPlacementOption::Size | TPlacementOption::State;
    bool autoSave_ = true;
};

}  // namespace velmora
