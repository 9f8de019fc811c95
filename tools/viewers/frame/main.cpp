// The entry of every viewer and utility. The build names the main routine (console_tools.cmake).
#include "tools/viewers/frame/terminal.h"

namespace velmora {

int VELMORA_TOOL_MAIN(Words words);

}  // namespace velmora

int main(int argc, char** argv) {
    return velmora::RunInTerminal(velmora::VELMORA_TOOL_MAIN, argc, argv);
}
