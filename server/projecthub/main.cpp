// projecthub: the project server. It keeps the projects and archives, and serves them to workstations and nodes.
#include <iostream>
#include <span>

#include "platform/firebird/engine.h"
#include "platform/os/stop_signals.h"
#include "platform/remote/activation.h"
#include "server/projecthub/setup/run_folder.h"
#include "server/projecthub/setup/server_log.h"
#include "server/projecthub/shell.h"

int main(int argc, char* argv[]) {
    using namespace velmora;
    try {
        const int stop = WatchStopSignals();
        PrepareEngine();
        LeaveStopSignalsToProgram();
        HubSettings settings = ReadHubSettings();
        // What the jobs of a killed server left goes now; this run's files lie in a folder of its own.
        const std::optional<RunFolder> run = RunFolder::Claim(settings.tempFolder);
        if (run) settings.tempFolder = run->Path();
        bool onDemand = false;
        for (const std::string_view word : std::span{argv, argv + argc}.subspan(1)) {
            settings.debugMode |= EqualsNoCaseAscii(word, "-debug") || EqualsNoCaseAscii(word, "/debug");
            onDemand |= EqualsNoCaseAscii(word, kOnDemandSwitch);
        }
        ServerLogSetUp(settings.logFolder, settings.debugMode);
        Shell{settings, onDemand}.Run(stop);
        ShutDownEngine();
        ServerLogClose();
        return 0;
    } catch (const std::exception& error) {
        ServerLogCallError(0, "Application.Initialize", error);
        std::cerr << ToUtf8(Format("Сервер проектов %s: %s\n"_cp, kProductName, error.what()));
        return 1;
    }
}
