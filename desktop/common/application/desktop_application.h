// The application object of the desktop programs: the platform's, with what every window of theirs relies on
// installed once, so that no program has to remember it. Make one first in main, in place of Application.
#pragma once

#include <string>

#include "desktop/common/grid/grid_find.h"
#include "platform/ui/application.h"
#include "platform/ui/hint_text.h"

namespace velmora {

class DesktopApplication : public Application {
public:
    // The title is that of message boxes, in CP1251.
    DesktopApplication(int& argc, char** argv, std::string title);
    ~DesktopApplication() override;

private:
    TGridFindDialog::Runner previousGridFind_;
    THintWindowClass previousHintWindow_;
};

}  // namespace velmora
