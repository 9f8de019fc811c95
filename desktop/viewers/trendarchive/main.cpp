#include "desktop/viewers/common/windows/viewer_program.h"
#include "desktop/viewers/trendarchive/trend_form.h"
#include "platform/os/cp1251.h"

int main(int argc, char** argv) {
    using namespace velmora;
    return RunArchiveViewer(argc, argv,
                            {.title = "Архивные тренды"_cp,
                             .settingsKey = std::string{kProductSettingsKey} + "\\Trendarchive",
                             .desktopId = "Quendal.Velmora-4.Trendarchive",
                             .newWindow = [] { return static_cast<TArchiveWindow*>(new TTrendForm); }});
}
