#include "opc/common/error_text.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/base/format.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

struct ErrorText {
    HRESULT code;
    std::string_view english;
    std::string_view russian;
};

// The codes of the data access interfaces and of our server, sorted by code.
const auto kOpcTexts = std::to_array<ErrorText>({
    {OPC_S_UNSUPPORTEDRATE,
     "The server does not support the requested data rate but will use the closest available rate",
     "Сервер не поддерживает запрошенную скорость обновления данных и использует наиболее близкое значение из допустимых"_cp},
    {OPC_S_CLAMP, "A value passed to write was accepted but the output was clamped",
     "Значение, переданное для записи, было принято, но вывод отложен"_cp},
    {OPC_S_INUSE, "The operation cannot be performed because the object is being referenced",
     "Операция не может быть выполнена, так как объект еще используется"_cp},
    {OPC_S_DATAQUEUEOVERFLOW,
     "Not every detected change has been returned since the server's buffer reached its limit and had to purge out the "
     "oldest data",
     "Не все обнаруженные изменения данных возвращены, так как размер буфера данных сервера достиг своего предела, и "
     "сервер был вынужден удалить наиболее старые данные"_cp},
    {OPC_S_NODATA, "The item value is empty because the data filter has excluded all fields",
     "Тег имеет пустое значение, т.к. фильтр данных исключил все поля"_cp},
    {OPC_E_INVALIDHANDLE, "The value of the handle is invalid", "Значение описателя недопустимо"_cp},
    {OPC_E_BADTYPE,
     "The server cannot convert the data between the specified format and/or requested data type and the canonical "
     "data "
     "type",
     "Сервер не может преобразовать данные из указанного формата и/или запрашиваемого типа данных в канонический тип "
     "данных"_cp},
    {OPC_E_PUBLIC, "The requested operation cannot be done on a public group",
     "Запрашиваемая операция не может быть выполнена над общей группой"_cp},
    {OPC_E_BADRIGHTS, "The item's access rights do not allow the operation",
     "Права доступа тега не позволяют выполнить операцию"_cp},
    {OPC_E_UNKNOWNITEMID,
     "The item ID is not defined in the server address space or no longer exists in the server address space",
     "Идентификтор тега не определен в адресном пространстве сервера или более не существует в адресном пространстве "
     "сервера"_cp},
    {OPC_E_INVALIDITEMID, "The item ID does not conform to the server's syntax",
     "Идентификтор тега не соответствует синтаксису сервера"_cp},
    {OPC_E_INVALIDFILTER, "The filter string was not valid", "Строка фильтра имеет недопустимое значение"_cp},
    {OPC_E_UNKNOWNPATH, "The item's access path is not known to the server",
     "Путь доступа к тегу неизвестен серверу"_cp},
    {OPC_E_RANGE, "The value was out of range", "Значение вышло за границы допустимого диапазона"_cp},
    {OPC_E_DUPLICATENAME, "Duplicate name not allowed", "Дублирование имен недопустимо"_cp},
    {OPC_E_INVALIDCONFIGFILE, "The server's configuration file is an invalid format",
     "Файл конфигурации сервера имеет недопустимый формат"_cp},
    {OPC_E_NOTFOUND, "The requested object (e.g. a public group) was not found",
     "Запрашиваемый объект (например, общая группа) не найден"_cp},
    {OPC_E_INVALID_PID, "The specified property ID is not valid for the item",
     "Указанный идентификатор свойства недопустим для тега"_cp},
    {OPC_E_DEADBANDNOTSET, "The item deadband has not been set for this item",
     "Зона чувствительности для тега не установлена"_cp},
    {OPC_E_DEADBANDNOTSUPPORTED, "The item does not support deadband",
     "Тег не поддерживает использование зоны чувствительности"_cp},
    {OPC_E_NOBUFFERING,
     "The server does not support buffering of data items that are collected at a faster rate than the group update "
     "rate",
     "Сервер не поддерживает буферизацию данных, которые собираются со скоростью большей, чем скорость обновления "
     "данных группы"_cp},
    {OPC_E_INVALIDCONTINUATIONPOINT, "The continuation point is not valid",
     "Точка продолжения просмотра имеет недопустимое значение"_cp},
    {MakeResult(0xC0040405), "There is no sampling rate set for the specified item",
     "Скорость выборки данных для указанного тега не установлена"_cp},
    {OPC_E_NOTSUPPORTED, "The server does not support writing of quality and/or timestamp",
     "Сервер не поддерживает запись качества и/или метки времени"_cp},
    {MakeResult(0xC0040407), "The dictionary and/or type description for the item has changed",
     "Описание типа для тега изменилось"_cp},
    {MakeResult(0xC0040408), "A data filter item with the specified name already exists",
     "Фильтр данных с указанным именем уже существует"_cp},
    {MakeResult(0xC0040409), "The data filter value does not conform to the server's syntax",
     "Значение фильтра данных не соответствует синтаксису сервера"_cp},
    {MakeResult(0xC004040A), "An error occurred when the filter value was applied to the source data",
     "Произошла ошибка при наложении фильтра на исходные данные"_cp},
    {OPCSRV_E_MAXCLIENTS, "The number of client connections to the server has reached its limit",
     "Число клиентских подключений к серверу достигло предела"_cp},
    {OPCSRV_E_NOCONFIG, "Items configuration is not available", "Конфигурация тегов недоступна"_cp},
    {OPCSRV_E_NOCONTROL, "Control manager is not available", "Менеджер управления недоступен"_cp},
});

// In place of the platform's message table: the general codes that our peers and the remote layer give.
const auto kSystemTexts = std::to_array<ErrorText>({
    {S_OK, "The operation completed successfully.", "Операция успешно завершена."_cp},
    {S_FALSE, "Incorrect function.", "Неверная функция."_cp},
    {E_NOTIMPL, "Not implemented", "Не реализовано"_cp},
    {E_NOINTERFACE, "No such interface supported", "Интерфейс не поддерживается"_cp},
    {E_POINTER, "Invalid pointer", "Недопустимый указатель"_cp},
    {E_ABORT, "Operation aborted", "Операция прервана"_cp},
    {E_FAIL, "Unspecified error", "Неопознанная ошибка"_cp},
    {E_UNEXPECTED, "Catastrophic failure", "Разрушительный сбой"_cp},
    {E_OUTOFMEMORY, "Not enough memory resources are available to complete this operation.",
     "Недостаточно ресурсов памяти для завершения операции."_cp},
    {E_INVALIDARG, "The parameter is incorrect.", "Параметр задан неверно."_cp},
    {CONNECT_E_NOCONNECTION, "Connection not established", "Соединение не установлено"_cp},
    {CONNECT_E_ADVISELIMIT, "Connection limit reached", "Достигнут предел числа соединений"_cp},
    {CONNECT_E_CANNOTCONNECT, "Cannot connect", "Невозможно установить соединение"_cp},
    {DISP_E_TYPEMISMATCH, "Type mismatch.", "Несоответствие типа."_cp},
    {DISP_E_OVERFLOW, "Out of present range.", "Вне допустимого диапазона."_cp},
    {RPC_E_DISCONNECTED, "The object invoked has disconnected from its clients.",
     "Вызванный объект был отключен от клиентов."_cp},
    {RPC_S_SERVER_UNAVAILABLE, "The RPC server is unavailable.", "Сервер RPC недоступен."_cp},
    {MakeResult(0x800401F3), "Invalid class string", "Недопустимая строка с указанием класса"_cp},
    {REGDB_E_CLASSNOTREG, "Class not registered", "Класс не зарегистрирован"_cp},
    {CLASS_E_CLASSNOTAVAILABLE, "ClassFactory cannot supply requested class",
     "Фабрика классов не может предоставить запрошенный класс"_cp},
});

const ErrorText* Find(std::span<const ErrorText> table, HRESULT code) {
    const auto found = std::ranges::find(table, code, &ErrorText::code);
    return found == table.end() ? nullptr : &*found;
}

std::string SystemText(HRESULT code, bool russian) {
    if (const ErrorText* text = Find(kSystemTexts, code)) return std::string{russian ? text->russian : text->english};
    return russian ? Format("Неизвестная ошибка 0x%.8x"_cp, static_cast<std::uint32_t>(code))
                   : Format("Unknown error 0x%.8x", static_cast<std::uint32_t>(code));
}

// System texts end in full stops and line breaks, which would double up inside our sentences.
std::string TrimTail(std::string text) {
    while (!text.empty() && (static_cast<unsigned char>(text.back()) < '!' || text.back() == '.')) text.pop_back();
    return text;
}

}  // namespace

std::uint32_t ThreadLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') continue;
        const std::string_view language{value};
        if (language == "C" || language == "POSIX") return kLocaleEnglish;
        return language.starts_with("ru") ? kLocaleRussian : kLocaleEnglish;
    }
    return kLocaleRussian;
}

std::string OpcErrorText(HRESULT code, std::uint32_t locale) {
    const bool russian = IsRussianLocale(locale);
    if (const ErrorText* text = Find(kOpcTexts, code)) return std::string{russian ? text->russian : text->english};
    return TrimTail(SystemText(code, russian));
}

std::string OpcServerErrorText(HRESULT code, IOPCServer* server, std::uint32_t locale) {
    if (server != nullptr) {
        for (const std::uint32_t asked : {locale, kLocaleNeutral}) {
            try {
                std::u16string text;
                if (Succeeded(server->GetErrorString(code, asked, text)) && !text.empty()) return FromUtf16(text);
            } catch (const std::exception&) {
                // A server that cannot answer has no text for us.
            }
        }
    }
    return OpcErrorText(code, locale);
}

void RaiseOpcError(HRESULT code, IOPCServer* server, std::uint32_t locale) {
    throw EOpcError(
        Format("Код ошибки 0x%.8x. %s"_cp, static_cast<std::uint32_t>(code), OpcServerErrorText(code, server, locale)),
        code);
}

}  // namespace velmora
