#include "desktop/viewers/common/windows/viewer_program.h"
#include "desktop/viewers/eventarchive/events_form.h"
#include "platform/os/cp1251.h"

int main(int argc, char** argv) {
    using namespace velmora;
    return RunArchiveViewer(argc, argv,
                            {.title = "Архив событий"_cp,
                             .settingsKey = std::string{kProductSettingsKey} + "\\Eventarchive",
                             .desktopId = "Quendal.Velmora-4.Eventarchive",
                             .newWindow = [] { return static_cast<TArchiveWindow*>(new TEventsForm); }});
}
