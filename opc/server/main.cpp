// opcdaserver: the OPC data access server. It offers the points of every runtime of this home to OPC clients and
// passes their writes on as control commands.
#include <iostream>

#include "opc/server/program.h"
#include "opc/server/server_context.h"
#include "platform/os/cp1251.h"

int main(int argc, char* argv[]) {
    using namespace velmora;
    const ServerOptions options = ParseServerArguments(std::span{argv + 1, argv + argc});
    if (options.registerServer) return RegisterServer() ? 0 : 1;
    if (options.unregisterServer) return UnregisterServer() ? 0 : 1;
    try {
        return RunServer(options);
    } catch (const std::exception& error) {
        ServerContext::Instance().LogException("Application.Initialize", error);
        std::cerr << ToUtf8(error.what()) << '\n';
        return 1;
    }
}
