// The service's systemd unit: writing it, and driving it through systemctl. Every failure throws Exception.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace velmora {

struct ServiceAccount {
    unsigned user = 0;
    unsigned group = 0;
};

// The owner of the server's data. Never root: clients name the paths of the databases that the server opens.
ServiceAccount FindServiceAccount();

// In the system's folder, or in the home's when there is one.
std::filesystem::path ServiceUnitPath();
std::string ServiceUnitText(const std::filesystem::path& program, ServiceAccount account,
                            const std::optional<std::filesystem::path>& home);

// Writes the unit, in place of an earlier one, and has it started at boot.
void InstallService(ServiceAccount account);
// For these three, a service that is not installed or is in the wanted state already is no error.
void UninstallService();
void StartService();
void StopService();

}  // namespace velmora
