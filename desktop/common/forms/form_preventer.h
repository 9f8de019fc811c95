// The commands a form forbids. The window manager owns the frame, so what Windows removes from a system menu becomes
// a window flag here: no sizing, no minimise or maximise button, no close button (and the manager's close is
// refused), and a form that may not move is put back where it was once the move has ended.
#pragma once

#include <cstdint>

#include "core/records/flag_set.h"

namespace velmora {

class TExtendedForm;

enum class TPreventOption : std::uint8_t {
    Move = 1,
    Size = 2,
    Minimize = 4,
    Maximize = 8,
    Restore = 16,
    Close = 32,
    DialogMinimizeBox = 64,  // a dialog frame gets the minimise button
    DialogSizeable = 128,    // a dialog frame may be sized
};
VELMORA_FLAGS(TPreventOption);
using TPreventOptions = FlagSet<TPreventOption>;

// What dialogs use: sizeable, without minimise, maximise and restore.
inline constexpr TPreventOptions kDialogPreventOptions =
    TPreventOption::DialogSizeable | TPreventOption::Restore | TPreventOption::Maximize | TPreventOption::Minimize;

struct TFrameRules {
    bool sizeable = true;
    bool minimizeButton = true;
    bool maximizeButton = true;
    bool closeButton = true;
    bool movable = true;
};

class TFormPreventer {
public:
    explicit TFormPreventer(TExtendedForm& form) : form_{form} {}

    bool GrayCommands() const { return grayCommands_; }
    void SetGrayCommands(bool gray) { grayCommands_ = gray; }
    TPreventOptions Options() const { return options_; }
    void SetOptions(TPreventOptions options);

    // The frame that the options and the form's border style allow.
    TFrameRules Rules() const;

private:
    TExtendedForm& form_;
    TPreventOptions options_;
    bool grayCommands_ = false;
};

}  // namespace velmora
