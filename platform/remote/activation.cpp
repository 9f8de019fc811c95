#include "platform/remote/activation.h"

#include <cerrno>

#include "platform/base/ini_file.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "platform/os/last_error.h"
#include "platform/os/process.h"
#include "platform/remote/errors.h"
#include "platform/remote/net/socket_errors.h"

namespace velmora {
namespace {

constexpr char kSection[] = "Class";
constexpr std::chrono::milliseconds kRetryPeriod{10};

ClassFile ParseClassFile(std::string_view text) {
    const TMemIniFile file{text};
    return {.classId = file.ReadString(kSection, "ClassID"),
            .progId = file.ReadString(kSection, "ProgID"),
            .program = ProgramsFolder() / file.ReadString(kSection, "Program"),
            .allowsSockets = file.ReadString(kSection, "Sockets") == "1"};
}

std::optional<ClassFile> FindInFolder(const std::filesystem::path& folder, std::string_view className) {
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator{folder, missing}) {
        if (entry.path().extension() != ".class") continue;
        ClassFile file = ParseClassFile(ReadWholeFile(entry.path()).value_or(""));
        if (EqualsNoCase(file.classId, className) || EqualsNoCase(file.progId, className)) return file;
    }
    return std::nullopt;
}

// False when nobody listens. Any other failure, such as a socket closed to this user, is no reason to start a server.
bool TryConnect(StreamSocket& socket, const ClassFile& file, WaitLimit limit) {
    if (socket.ConnectLocal(file.SocketPath(), limit) == IoStatus::Ok) return true;
    if (errno != ENOENT && errno != ECONNREFUSED) ThrowSocketError();
    return false;
}

[[noreturn]] void ThrowStartFailure(const std::filesystem::path& path, std::string_view reason) {
    throw ESocketConnectionError("Server execution failed: " + FromUtf8(path.string()) + ": " + std::string{reason});
}

[[noreturn]] void ThrowStartFailure(const std::filesystem::path& path) {
    ThrowStartFailure(path, SystemErrorText(SystemErrorFromErrno(errno)));
}

void PauseBeforeRetry(WaitLimit limit) {
    if (limit.deadline.Passed()) ThrowSocketError(ETIMEDOUT);
    if (!Pause({.deadline = kRetryPeriod, .stop = limit.stop})) ThrowSocketError(ECANCELED);
}

// Keeps clients that come together from starting a server each.
Descriptor TakeStartLock(const ClassFile& file, WaitLimit limit) {
    const std::filesystem::path folder = file.SocketPath().parent_path();
    if (!EnsureFolder(folder)) ThrowStartFailure(folder);
    const std::filesystem::path path = file.SocketPath().replace_extension(".start");
    for (;;) {
        // Reading is enough to lock, and is all that another account's file may allow.
        Descriptor lock = OpenLockedFile(path, std::filesystem::exists(path) ? FileAccess::Read : FileAccess::Keep);
        if (lock) return lock;
        if (errno != EBUSY) ThrowStartFailure(path);
        PauseBeforeRetry(limit);
    }
}

// The server outlives its first client, so it shares neither that client's terminal nor its pipes.
Process StartServer(const ClassFile& file) {
    const Descriptor null = OpenFile("/dev/null", FileAccess::Update);
    Process server = Process::Spawn(
        {file.program.string(), kOnDemandSwitch},
        {.workingFolder = "/", .input = null.Fd(), .output = null.Fd(), .errors = null.Fd(), .ownSession = true});
    if (!server) ThrowStartFailure(file.program);
    return server;
}

}  // namespace

std::filesystem::path ClassFile::SocketPath() const {
    return RunFolder() / (program.filename() += ".socket");
}

std::optional<ClassFile> FindClassFile(std::string_view className) {
    if (className.empty()) return std::nullopt;
    if (auto file = FindInFolder(EtcFolder() / "classes", className)) return file;
    return FindInFolder(InstallationFolder() / "etc" / "classes", className);
}

ClassFile RequireClassFile(std::string_view className) {
    if (auto file = FindClassFile(className)) return std::move(*file);
    throw ESocketConnectionError("Class not registered: " + std::string{className});
}

StreamSocket Activate(std::string_view className, WaitLimit limit) {
    const ClassFile file = RequireClassFile(className);
    StreamSocket socket;
    if (TryConnect(socket, file, limit)) return socket;

    const Descriptor lock = TakeStartLock(file, limit);
    if (TryConnect(socket, file, limit)) return socket;
    const Process server = StartServer(file);
    for (;;) {
        // Asked first: a server also ends because another one has just taken the socket.
        const bool running = server.IsRunning();
        if (TryConnect(socket, file, limit)) return socket;
        if (!running) ThrowStartFailure(file.program, "exit code " + std::to_string(server.ExitCode().value_or(0)));
        PauseBeforeRetry(limit);
    }
}

StreamSocket ConnectToRunning(std::string_view className, WaitLimit limit) {
    const ClassFile file = RequireClassFile(className);
    StreamSocket socket;
    if (!TryConnect(socket, file, limit)) ThrowSocketError(ECONNREFUSED);
    return socket;
}

}  // namespace velmora
