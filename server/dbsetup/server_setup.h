// The steps that prepare the database server of this computer for the project server.
// A step that fails logs why and throws EAbort; one that the server keeps waiting for 30 s ends the process.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/base/ini_file.h"
#include "platform/firebird/service.h"
#include "server/dbsetup/setup_log.h"

namespace velmora {

class ServerSetup {
public:
    explicit ServerSetup(bool showMessages);

    void InstallServer();
    void InstallClient();
    void AddAccount();
    // False when they were as they should be.
    bool UpdateParameters();

private:
    struct Failure {
        SetupEvent event;
        std::string entry;  // which the reason follows
        std::string advice;
    };

    void Step(const Failure& failure, const std::function<void()>& work) const;
    void Discover();
    bool Answers();
    // False when a server is there already.
    bool RunInstaller(std::string_view parametersKey);
    void Restart();
    void ReportServer(SetupEvent event, std::string_view pattern) const;
    std::string InstallSetting(std::string_view key) const { return ini_.ReadString("Install", key); }

    const TMemIniFile ini_;
    const SetupLog log_;
    const ServiceOptions administrator_;
    std::optional<std::string> version_;
};

}  // namespace velmora
