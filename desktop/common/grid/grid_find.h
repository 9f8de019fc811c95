// The grid's find dialog. The dialog itself is shown by what the program installs at start-up (InstallGridFindDialog
// of grid/find shows the common find dialog); without one, Execute returns at once.
#pragma once

#include <functional>
#include <string>

#include "desktop/common/commands/find_options.h"
#include "platform/base/object.h"

namespace velmora {

// The grid takes the choices of the common find dialog.
using TGridFindOption = TFindOption;
using TGridFindOptions = TFindOptions;

class TGridFindDialog : public TObject {
public:
    std::string FindText;
    TGridFindOptions Options;
    // The dialog's find button.
    std::function<void()> OnFind;
    // Set while the dialog is open.
    bool Showing() const { return showing_; }

    // Shows the dialog and returns when it closes; the other windows of the program wait meanwhile.
    void Execute();

    using Runner = std::function<void(TGridFindDialog& dialog)>;
    // Returns the one before.
    static Runner SetRunner(Runner runner);

private:
    bool showing_ = false;
};

}  // namespace velmora
