#include "runtime/admin/common/command_line.h"
#include "runtime/admin/launcher/launcher.h"

int main(int argc, char** argv) {
    return velmora::LauncherMain(velmora::ProgramWords(argc, argv));
}
