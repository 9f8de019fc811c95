#include "runtime/admin/common/command_line.h"
#include "runtime/admin/forceupdate/force_update.h"

int main(int argc, char** argv) {
    velmora::LogInit(velmora::kLogRuntime, velmora::LogFormat::TextOnly);
    return velmora::ForceUpdateMain(velmora::ProgramWords(argc, argv));
}
