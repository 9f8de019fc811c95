#include "platform/base/system_info.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <utility>

#include "platform/base/format.h"
#include "platform/base/strings.h"
#include "platform/os/folders.h"
#include "platform/os/last_error.h"
#include "platform/os/machine.h"

namespace velmora {
namespace {

constexpr std::size_t kMaxExceptionText = 1024;

constexpr std::pair<std::string_view, std::string_view> kVersionValues[] = {
    {"FileVersion", VELMORA_VERSION}, {"ProductVersion", VELMORA_VERSION}, {"ProductName", "Велмора-САУ"_cp},
    {"CompanyName", "Quendal"},       {"LegalCopyright", "© Quendal"_cp},
};

bool IsOurProgram(const std::filesystem::path& file) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::canonical(ProgramsFolder() / file, error);
    return !error &&
           (full == RunningProgram() || std::filesystem::equivalent(full.parent_path(), ProgramsFolder(), error));
}

}  // namespace

std::string ExceptionClassName(const std::exception& exception) {
    const std::unique_ptr<char, decltype(&std::free)> name{
        abi::__cxa_demangle(typeid(exception).name(), nullptr, nullptr, nullptr), &std::free};
    return name ? ReplaceStr(name.get(), "velmora::", "") : "Exception";
}

std::string GetFileVersionString(const std::filesystem::path& file, std::string_view key, std::string_view fallback) {
    // The running program is ours even once an upgrade or a build has replaced its file, which its name then lacks.
    const bool running = file.empty();
    const std::filesystem::path program = running ? RunningProgram() : file;
    if (!running && !IsOurProgram(program)) return std::string{fallback};
    if (EqualsNoCaseAscii(key, "InternalName")) return FromUtf8(program.filename().native());
    for (const auto& [name, value] : kVersionValues) {
        if (EqualsNoCaseAscii(key, name)) return std::string{value};
    }
    return std::string{fallback};
}

std::string GetExceptionText(const std::exception& exception) {
    const std::string program = FromUtf8(RunningProgram().filename().native());
    const std::string message = TrimRightChar(exception.what(), '.');
    return Format("Exception %s in module %s.\r\n%s.", ExceptionClassName(exception), program, message)
        .substr(0, kMaxExceptionText);
}

std::string GetComputerNameStr() {
    return MachineName();
}

std::string GetErrorText(int systemError, std::span<const std::string> arguments) {
    std::string text = SystemErrorText(systemError);
    for (std::size_t i = 0; i < arguments.size(); ++i) text = ReplaceStr(text, Format("%%%d", i + 1), arguments[i]);
    return TrimRightChar(Trim(ReplaceLineBreaks(text)), '.');
}

std::string GetLastErrorText() {
    return GetErrorText(GetSystemError());
}

bool WriteEventLog(SystemLogSeverity severity, int eventId, std::string_view source, std::string_view text) {
    if (source.empty()) return false;
    WriteSystemLog(source, severity, eventId, text);
    return true;
}

}  // namespace velmora
