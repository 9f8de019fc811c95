// A bare node held until this program is killed, as a test or a benchmark holds one while it runs. With --sandbox it
// first enters the sandbox of every test program, whose supervisor is then the process to kill. It prints the
// administrator's process ID once the node's cycle runs.
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "tests/support/node/test_node.h"

int main(int argc, char** argv) {
    using namespace velmora;
    if (argc > 1 && std::string_view{argv[1]} == "--sandbox") EnterSandbox();
    TestNode node{NodeConfig{}};
    std::printf("%d\n", node.Administrator().Id());
    std::fflush(stdout);
    while (true) ::pause();
}
