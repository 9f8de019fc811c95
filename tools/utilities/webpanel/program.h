// The program `webpanel`: its command line, settings file, start, wait and stop.
#pragma once

#include <span>
#include <string>

namespace velmora::webpanel {

// The words are the command line, the program's name first; `stop` ends the wait. Returns the exit code.
int WebPanelMain(std::span<const std::string> words, int stop);

}  // namespace velmora::webpanel
