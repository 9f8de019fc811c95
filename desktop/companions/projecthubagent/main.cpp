// projecthubagent: the icon of the project server of this computer.
#include "desktop/companions/projecthubagent/agent.h"

int main(int argc, char** argv) {
    return velmora::RunProjectHubAgent(argc, argv);
}
