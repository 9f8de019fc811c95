// The server program around its objects: options, registration, the data library, serving clients until told to
// stop or, when started for a client, until the last one has gone, and the watch over the runtimes' configurations.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace velmora {

struct ServerOptions {
    bool debug = false;
    bool onDemand = false;
    bool registerServer = false;
    bool unregisterServer = false;
    std::optional<int> infoLevel;
    std::optional<long long> maxTransCount;
};

ServerOptions ParseServerArguments(std::span<char* const> arguments);

// The class file that clients find the server by; false when it cannot be written or removed.
bool RegisterServer();
bool UnregisterServer();

int RunServer(const ServerOptions& options);

}  // namespace velmora
