// The main routine of `log`, which prints, follows and adds to a runtime's journal (link log_viewer).
// Another program may call it any number of times: it keeps no state, and prints to the caller's log at level 1.
#pragma once

#include <span>
#include <string>

namespace velmora {

// The words are UTF-8, the program's name first: {"log", "-e200"}. Returns the exit code.
int LogMain(std::span<const std::string> words);

}  // namespace velmora
