// The program of an archive viewer: its hidden main form, which owns the program-wide settings and the list of
// windows, reopens the windows of the last run, gives the command line's archive to a window, and saves everything
// when the program ends. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "desktop/common/printing/print_picture.h"

namespace velmora {

class TArchiveWindow;

struct ArchiveViewerKind {
    std::string title;        // of the application before start-up, CP1251
    std::string settingsKey;  // under the current user
    std::string desktopId;    // groups the windows under one taskbar entry
    std::function<TArchiveWindow*()> newWindow;
};

struct ViewerOptions {
    bool resetToolbars = false;
    bool smoothPrint = false;
    bool smoothEdges = false;
    std::string supportUrl;
    std::string supportMenu;
    std::string supportHint;
    TPageMargins margins;
};

// Of the running program.
ViewerOptions& Viewer();
TArchiveWindow* NewArchiveWindow();
// Saves the settings with every window and ends the program.
void CloseViewer();
void ShowViewerAbout();
void ArrangeArchiveWindows(bool sideBySide);

int RunArchiveViewer(int argc, char** argv, ArchiveViewerKind kind);

}  // namespace velmora
