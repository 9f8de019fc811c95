#include "desktop/common/application/desktop_application.h"

#include <utility>

#include "desktop/common/grid/find/grid_find_dialog.h"

namespace velmora {

DesktopApplication::DesktopApplication(int& argc, char** argv, std::string title)
    : Application{argc, argv, std::move(title)} {
    // Every grid's Find, Find next and Find previous show the common find dialog.
    previousGridFind_ = InstallGridFindDialog();
}

DesktopApplication::~DesktopApplication() {
    TGridFindDialog::SetRunner(std::move(previousGridFind_));
}

}  // namespace velmora
