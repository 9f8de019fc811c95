#include "runtime/admin/administrator/administrator.h"
#include "runtime/admin/common/command_line.h"

int main(int argc, char** argv) {
    return velmora::AdministratorMain(velmora::ProgramWords(argc, argv));
}
