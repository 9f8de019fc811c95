// The settings that the main window loads and saves besides its own state, read by other parts of the workbench.
#pragma once

#include <string>

namespace velmora {

struct WorkbenchSettings {
    std::string deviceDelimiter = "\\";  // between the names of a device path; at most 2 characters
    bool grayReadOnlyCells = true;
    bool openLastProject = true;
    bool resetToolbars = false;  // the defaults of the status bar, tool bars and profiles come back at each start
    bool resetColors = false;
    bool projectCompilerWarnings = true, projectCompilerHints = true;  // of the configuration check
    bool iecCompilerWarnings = true, iecCompilerHints = true;
    int maxRecentProjects = 25;
    int maxRecentMenuItems = 5;
};

WorkbenchSettings& Settings();

}  // namespace velmora
