#include "opc/server/program.h"

#include <dlfcn.h>

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "core/log/log.h"
#include "core/text/ini.h"
#include "opc/server/apartment.h"
#include "opc/server/group.h"
#include "opc/server/server_context.h"
#include "opc/server/server_object.h"
#include "opc/server/tray_mode.h"
#include "platform/base/format.h"
#include "platform/base/system_info.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "platform/os/stop_signals.h"
#include "platform/os/wait.h"
#include "platform/remote/server.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

constexpr auto kWatchPeriod = 1s;
constexpr auto kFirstClientWait = 30s;
constexpr char kOptionsSection[] = "Options";
constexpr char kVendor[] = "Velmora SCADA";
constexpr int kRuntimeLogLevel = 6;

// In the home when there is one, so that installations on one machine keep apart, else in the installation.
std::filesystem::path ClassFilePath() {
    const std::optional<std::filesystem::path> home = HomeFolder();
    return (home ? *home / "etc" : InstallationFolder() / "etc") / "classes" / "opcdaserver.class";
}

std::filesystem::path OptionsFilePath() {
    return EtcFolder() / "opcdaserver.ini";
}

// "-key=value", "/key=value", or the key alone with its value as the next argument.
std::optional<std::string> SwitchValue(std::span<char* const> arguments, std::string_view key) {
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string_view word{arguments[index]};
        if (word.size() < 2 || (word[0] != '-' && word[0] != '/')) continue;
        const std::string_view rest = word.substr(1);
        if (rest.size() < key.size() || !EqualsNoCaseAscii(rest.substr(0, key.size()), key)) continue;
        if (rest.size() > key.size()) return std::string{rest.substr(key.size())};
        return index + 1 < arguments.size() ? std::string{arguments[index + 1]} : std::string{};
    }
    return std::nullopt;
}

bool HasSwitch(std::span<char* const> arguments, std::string_view name) {
    return std::ranges::any_of(arguments, [&](const char* word) {
        const std::string_view text{word};
        return text.size() > 1 && (text[0] == '-' || text[0] == '/') && EqualsNoCaseAscii(text.substr(1), name);
    });
}

template <class T>
std::optional<T> Number(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    T value{};
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc{} || end != text->data() + text->size()) return std::nullopt;
    return value;
}

void ReadOptions(const ServerOptions& options) {
    ServerContext& context = ServerContext::Instance();
    const std::string text = ReadWholeFile(OptionsFilePath()).value_or(std::string{});
    const std::string debug = IniReadString(text, kOptionsSection, "DebugMode", "0");
    // Any number but 0 is on, as for every flag of the settings.
    context.debugMode =
        options.debug || IniReadInteger(text, kOptionsSection, "DebugMode", 0) != 0 || EqualsNoCaseAscii(debug, "true");
    const int fileInfoLevel = IniReadInteger(text, kOptionsSection, "InfoLevel", context.infoLevel);
    const int fileMaxTrans =
        IniReadInteger(text, kOptionsSection, "MaxTransCount", static_cast<int>(context.maxTransCount));
    context.Log(Format("Запущен Сервер OPC Data Access, версия %s"_cp, GetFileVersionString({}, "FileVersion")));
    context.Log(Format("Размещение сервера: %s"_cp, FromUtf8(RunningProgram().string())));
    context.Log(Format("Файл журнала сервера: %s"_cp, FromUtf8(context.LogFile().string())));
    context.SetInfoLevelOption(options.infoLevel.value_or(fileInfoLevel));
    context.SetMaxTransCountOption(options.maxTransCount.value_or(fileMaxTrans));
}

// Serves until a stop is requested or, started for a client, until the last one has gone.
void Serve(int stop, bool onDemand) {
    ServerContext& context = ServerContext::Instance();
    const Deadline firstClientDue{kFirstClientWait};
    bool hadClient = false;
    while (WaitAny({stop}, Deadline{kWatchPeriod}) == kWaitTimedOut) {
        const std::size_t clients = context.ServerObjectCount();
        hadClient |= clients > 0;
        if (onDemand && clients == 0 && (hadClient || firstClientDue.Passed())) break;
        const auto apartment = Apartment::Enter();
        context.CheckConfiguration();
    }
}

bool DisplayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* const value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

// The module with the server's windows; it stays mapped, since Qt leaves threads and handlers behind. Null with the
// reason when it cannot be loaded.
void* TrayModule(std::string& reason) {
    const std::filesystem::path path = InstallationFolder() / "lib" / kOpcTrayLibrary;
    void* const module = dlopen(path.c_str(), RTLD_NOW | RTLD_NODELETE);
    if (module == nullptr) {
        const char* const error = dlerror();
        reason = FromUtf8(error != nullptr ? error : path.c_str());
    }
    return module;
}

// Started by hand on a display, the server shows its icon, whose menu stops it; the clients are served on a thread
// of their own meanwhile. Without the icon's module, or when its windows cannot start, the server runs on without.
void ServeWithIcon(int stop) {
    ServerContext& context = ServerContext::Instance();
    std::thread serving{[stop] { Serve(stop, false); }};
    std::string reason;
    void* const module = TrayModule(reason);
    auto* const run =
        module != nullptr ? reinterpret_cast<decltype(&RunOpcServerTray)>(dlsym(module, "RunOpcServerTray")) : nullptr;
    if (run == nullptr) {
        if (module != nullptr) reason = "RunOpcServerTray";
        context.Log(Format("Значок сервера не показан: %s"_cp, reason));
    } else {
        char name[] = "opcdaserver";
        char* arguments[] = {name, nullptr};
        int count = 1;
        const OpcTrayHost host{.connections = [&context] { return context.ServerObjectCount(); },
                               .logFile = [&context] { return context.LogFile(); },
                               .logFailure = [&context](const std::string& text) { context.Log(text); },
                               .stopRequest = stop};
        if (run(count, arguments, &host) == 0) {
            RequestProgramStop();
        } else {
            context.Log("Значок сервера не показан: дисплей не отвечает"_cp);
        }
    }
    serving.join();
}

void ShowFailureBox(const std::string& text) {
    std::string reason;
    void* const module = TrayModule(reason);
    auto* const show = module != nullptr
                           ? reinterpret_cast<decltype(&ShowOpcServerFailure)>(dlsym(module, "ShowOpcServerFailure"))
                           : nullptr;
    if (show == nullptr) return;
    char name[] = "opcdaserver";
    char* arguments[] = {name, nullptr};
    show(1, arguments, text.c_str());
}

}  // namespace

ServerOptions ParseServerArguments(std::span<char* const> arguments) {
    return {
        .debug = HasSwitch(arguments, "DEBUG"),
        .onDemand =
            HasSwitch(arguments, "OnDemand") || HasSwitch(arguments, "EMBEDDING") || HasSwitch(arguments, "AUTOMATION"),
        .registerServer = HasSwitch(arguments, "REGSERVER"),
        .unregisterServer = HasSwitch(arguments, "UNREGSERVER"),
        .infoLevel = Number<int>(SwitchValue(arguments, "InfoLevel=")),
        .maxTransCount = Number<long long>(SwitchValue(arguments, "MaxTransCount=")),
    };
}

bool RegisterServer() {
    const std::filesystem::path path = ClassFilePath();
    if (!EnsureFolder(path.parent_path())) return false;
    const std::string text = Format(
        "; Tells clients which program serves the OPC data access server's objects.\r\n"
        "[Class]\r\nClassID=%s\r\nProgID=%s\r\nProgram=opcdaserver\r\nSockets=0\r\n"
        "Description=Velmora OPC Data Access Server 4.0\r\n"
        "[Categories]\r\n"
        "{63D5F432-CFE4-11D1-B2C8-0060083BA1FB}=OPC Data Access Servers Version 2.0\r\n"
        "{CC603642-66D7-48F1-B69A-B625E73652D7}=OPC Data Access Servers Version 3.0\r\n"
        "[OPC]\r\nVendor=%s\r\n",
        kServerClassId, kServerProgId, kVendor);
    return ReplaceFile(path, text);
}

bool UnregisterServer() {
    std::error_code error;
    std::filesystem::remove(ClassFilePath(), error);
    return !error;
}

int RunServer(const ServerOptions& options) {
    const int stop = WatchStopSignals();
    // The runtime level: the core library's chatter stays out of the server log, and writes are journalled.
    LogInit(kRuntimeLogLevel, LogFormat::TimeAndText);
    ServerContext& context = ServerContext::Instance();
    ReadOptions(options);
    std::string failure;
    if (!context.LoadLibrary(failure)) {
        const std::string text =
            Format("Ошибка загрузки библиотеки %s.\rКод ошибки %d.\r%s."_cp, "libopcdaserverlib.so", 126, failure);
        context.Log(text);
        const std::string shown = Format("Не удается запустить сервер из-за следующей ошибки:\r\r%s"_cp, text);
        std::cerr << ToUtf8(shown) << '\n';
        // Started by hand on a display, the user is told in a box; a client's activation just fails.
        if (!options.onDemand && DisplayNamed()) ShowFailureBox(shown);
        return 1;
    }
    context.Log(Format("Загружена библиотека сервера %s, версия %s"_cp, "libopcdaserverlib.so",
                       GetFileVersionString({}, "FileVersion")));

    RemoteServer server;
    server.RegisterClass<IOPCServer>(kServerClassId, [] { return ServerObject::Create(); });
    server.Start();

    {
        const auto apartment = Apartment::Enter();
        context.CheckConfiguration();  // the stamps as they are before the first client comes
    }
    if (!options.onDemand && DisplayNamed()) {
        ServeWithIcon(stop);
    } else {
        Serve(stop, options.onDemand);
    }
    server.StopListening();
    {
        const auto apartment = Apartment::Enter();
        // The newest client hears first.
        const std::vector<ServerObject*> objects = context.ServerObjects();
        for (auto object = objects.rbegin(); object != objects.rend(); ++object) (*object)->Shutdown();
    }
    server.Stop();
    FinishAsyncWrites();
    context.FreeLibrary();
    context.Log("Сервер OPC Data Access выгружен"_cp);
    return 0;
}

}  // namespace velmora
