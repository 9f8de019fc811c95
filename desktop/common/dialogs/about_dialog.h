// The about box of every program: the product, its version, copyright and comments beside the program's icon.
// A second Execute while the box with the same caption is open only brings that one to the front.
#pragma once

#include <QIcon>
#include <functional>
#include <string>

namespace velmora {

// The monitor the about box opens on, in the middle of its work area.
enum class TDefaultMonitor { dmDesktop, dmPrimary, dmMainForm, dmActiveForm };

class TAboutDialog {
public:
    std::string Caption;  // empty: the application's title
    std::string Product;
    std::string ProductFormat = "%s";
    std::string Version;
    std::string VersionFormat = DefaultVersionFormat();
    std::string Copyright;
    std::string CopyrightFormat = "%s";
    std::string Comments;  // shown as a link that opens it
    std::string CaptionFormat = DefaultCaptionFormat();
    QIcon Picture;                                                   // empty: the application's icon
    bool UseResource = false;                                        // the texts of the program's own version block win
    TDefaultMonitor DefaultMonitor = TDefaultMonitor::dmActiveForm;  // dmDesktop: where the window manager puts it
    int X = -1;  // set: the position of the next show, whatever the monitor
    int Y = -1;
    std::function<void()> OnShow;
    std::function<void()> OnHide;

    // True when it was closed with OK, or was open already.
    bool Execute();

    static std::string DefaultVersionFormat();
    static std::string DefaultCaptionFormat();
};

}  // namespace velmora
