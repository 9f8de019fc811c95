#include "platform/base/system_info.h"

#include <cxxabi.h>

#include <algorithm>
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

// The desktop's messages name a system error in the language of their windows; the journals keep the English text.
constexpr std::pair<int, std::string_view> kRussianErrorTexts[] = {
    {kErrorNone, "Операция успешно завершена"_cp},
    {kErrorFileNotFound, "Нет такого файла или объекта"_cp},
    {kErrorPathNotFound, "Нет такой папки"_cp},
    {kErrorTooManyOpenFiles, "Слишком много открытых файлов"_cp},
    {kErrorAccessDenied, "Отказано в доступе"_cp},
    {kErrorInvalidHandle, "Неверный дескриптор"_cp},
    {kErrorNotEnoughMemory, "Недостаточно памяти"_cp},
    {kErrorBadFormat, "Неверный формат"_cp},
    {kErrorBadUnit, "Нет такого устройства"_cp},
    {kErrorSharingViolation, "Файл занят другим процессом"_cp},
    {kErrorNotSupported, "Запрос не поддерживается"_cp},
    {kErrorFileExists, "Файл или объект уже существует"_cp},
    {kErrorInvalidParameter, "Неверный параметр"_cp},
    {kErrorBrokenPipe, "Канал закрыт"_cp},
    {kErrorDiskFull, "Недостаточно места на диске"_cp},
    {kErrorCallNotImplemented, "Функция не реализована"_cp},
    {kErrorInvalidName, "Недопустимое имя файла или папки"_cp},
    {kErrorDirNotEmpty, "Папка не пуста"_cp},
    {kErrorBusy, "Ресурс занят"_cp},
    {kErrorTimeout, "Превышено время ожидания"_cp},
    {kErrorConnectionRefused, "В подключении отказано"_cp},
    {kErrorConnectionTimedOut, "Превышено время ожидания подключения"_cp},
    {kErrorConnectionReset, "Подключение разорвано другой стороной"_cp},
    {kErrorHostNotFound, "Узел не найден"_cp},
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
    const auto russian = std::ranges::find(kRussianErrorTexts, systemError, &std::pair<int, std::string_view>::first);
    std::string text =
        russian != std::end(kRussianErrorTexts) ? std::string{russian->second} : SystemErrorText(systemError);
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
