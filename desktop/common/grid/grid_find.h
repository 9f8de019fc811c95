// The grid's find dialog. The dialog itself is shown by whatever the program installs (platform/ui's forms); without
// one, Execute returns at once and a search runs on the text and options set here.
#pragma once

#include <functional>
#include <string>

#include "platform/base/enum_set.h"
#include "platform/base/object.h"

namespace velmora {

enum class TGridFindOption { frDown, frMatchCase, frWholeWord };
using TGridFindOptions = EnumSet<TGridFindOption>;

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
