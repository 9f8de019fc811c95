#include "desktop/common/application/desktop_application.h"

#include <QLocale>
#include <utility>

#include "desktop/common/forms/controls/small_controls.h"
#include "desktop/common/grid/find/grid_find_dialog.h"
#include "desktop/common/locale/desktop_formats.h"
#include "platform/base/format_settings.h"

namespace velmora {

DesktopApplication::DesktopApplication(int& argc, char** argv, std::string title)
    : Application{argc, argv, std::move(title)} {
    // Every grid's Find, Find next and Find previous show the common find dialog.
    previousGridFind_ = InstallGridFindDialog();
    // Every tip of the program, a widget's or a control's, shows in the program's own hint window.
    previousHintWindow_ = InstallExHintWindow();
    // Dates in our texts and in Qt's calendars and dialogs are Russian, as every other text of the windows.
    UseRussianDates(FormatSettings());
    QLocale::setDefault(QLocale{QLocale::Russian, QLocale::Russia});
}

DesktopApplication::~DesktopApplication() {
    RemoveExHintWindow(std::move(previousHintWindow_));
    TGridFindDialog::SetRunner(std::move(previousGridFind_));
}

}  // namespace velmora
