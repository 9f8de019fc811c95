#include "server/projecthubsvc/systemd_unit.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/install/folders.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "platform/os/last_error.h"
#include "platform/os/process.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr char kUnitName[] = "projecthubsvc-4.0.service";
constexpr std::chrono::minutes kSystemctlTimeout{2};
constexpr int kStateChecks = 11;
constexpr std::chrono::seconds kStateCheckPeriod{1};

constexpr std::string_view kDisplayName = "Служба сервера проектов Велмора-САУ 4.0"_cp;
constexpr std::string_view kDescription =
    "Служба обеспечивает доступ к серверу проектов Велмора-САУ с этого и других компьютеров, автоматическое "
    "обнаружение сервера проектов в сети, а также перезапуск сервера после сбоя."_cp;

constexpr char kUnitTemplate[] = R"(# %s
[Unit]
Description=%s
After=network.target
StartLimitIntervalSec=0

[Service]
Type=exec
ExecStart=%s
User=%d
Group=%d
UMask=0007
%sRestart=on-failure
RestartSec=60

[Install]
WantedBy=multi-user.target
)";

[[noreturn]] void ThrowSystemError(const fs::path& subject) {
    const int code = SystemErrorFromErrno(errno);
    throw Exception(
        Format("%s: System Error.  Code: %d.\r%s", FromUtf8(subject.string()), code, SystemErrorText(code)));
}

// A word of a unit file, in which % starts a specifier.
std::string UnitWord(const std::string& text) {
    std::string word = "\"";
    for (const char character : text) {
        if (character == '\n') throw Exception("A path of the service holds a line break");
        if (character == '"' || character == '\\') word += '\\';
        if (character == '%') word += '%';
        word += character;
    }
    return word + '"';
}

struct SystemctlResult {
    int exitCode;
    std::string output;
};

SystemctlResult RunSystemctl(std::vector<std::string> words) {
    words.insert(words.begin(), "systemctl");
    const Descriptor output{memfd_create("systemctl", MFD_CLOEXEC)};
    const Process process = Process::Spawn(words, {.output = output.Fd(), .errors = output.Fd()});
    if (!process) ThrowSystemError(words.front());
    if (!process.WaitForEnd(kSystemctlTimeout)) {
        process.Kill();
        throw Exception("systemctl does not answer");
    }
    lseek(output.Fd(), 0, SEEK_SET);
    return {.exitCode = process.ExitCode().value_or(1), .output = FromUtf8(ReadToEnd(output.Fd()).value_or(""))};
}

void Systemctl(const std::vector<std::string>& words) {
    const SystemctlResult result = RunSystemctl(words);
    if (result.exitCode == 0) return;
    throw Exception(Format("systemctl %s: exit code %d. %s", words.front(), result.exitCode, Trim(result.output)));
}

void ChangeState(const std::string& verb, bool active) {
    if (!fs::exists(ServiceUnitPath())) return;
    Systemctl({verb, kUnitName});
    for (int check = 0; check < kStateChecks; ++check) {
        if ((RunSystemctl({"is-active", kUnitName}).exitCode == 0) == active) return;
        Pause({.deadline = kStateCheckPeriod});
    }
    throw Exception("The service did not " + verb);
}

}  // namespace

ServiceAccount FindServiceAccount() {
    const fs::path folder = VelGetSpecialDir(SpecialDir::Common);
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0) ThrowSystemError(folder);
    if (status.st_uid == 0) {
        throw Exception(FromUtf8(folder.string()) +
                        " belongs to root; give it to the account that is to run the server");
    }
    return {.user = status.st_uid, .group = status.st_gid};
}

fs::path ServiceUnitPath() {
    return (HomeFolder() ? MachineSettingsFolder() / "systemd" : fs::path{"/etc/systemd/system"}) / kUnitName;
}

std::string ServiceUnitText(const fs::path& program, ServiceAccount account, const std::optional<fs::path>& home) {
    // The run folder outlives the service: desktop users of its group meet the server's socket there.
    const std::string folders =
        home ? "Environment=" + UnitWord(std::string{kHomeVariable} + "=" + home->string()) + "\n"
             : "RuntimeDirectory=velmora\nRuntimeDirectoryMode=2770\nRuntimeDirectoryPreserve=yes\n";
    return Format(kUnitTemplate, ToUtf8(kDescription), ToUtf8(kDisplayName), UnitWord(program.string()), account.user,
                  account.group, folders);
}

void InstallService(ServiceAccount account) {
    const fs::path path = ServiceUnitPath();
    const std::string text = ServiceUnitText(RunningProgram(), account, HomeFolder());
    if (!EnsureFolder(path.parent_path()) || !ReplaceFile(path, text)) ThrowSystemError(path);
    Systemctl({"enable", path.string()});
}

void UninstallService() {
    const fs::path path = ServiceUnitPath();
    if (!fs::exists(path)) return;
    Systemctl({"disable", kUnitName});
    fs::remove(path);
    Systemctl({"daemon-reload"});
}

void StartService() {
    ChangeState("start", true);
}

void StopService() {
    ChangeState("stop", false);
}

}  // namespace velmora
