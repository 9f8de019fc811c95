#include "server/projecthub/conf/conf_request.h"

#include "platform/base/format.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::int32_t kFirstRetiredCommand = 101;
constexpr std::int32_t kLastRetiredCommand = 104;

enum class Body { None, Guid, Query, Retired, Unknown };

Body BodyOf(ConfCommand command) {
    using enum ConfCommand;
    switch (command) {
        case CloseOld:
        case Close:
        case Time:
        case Projects: return Body::None;
        case OpenOld:
        case Open:
        case Nodes:
        case Watch: return Body::Guid;
        case TableOld:
        case RecordOld:
        case Table:
        case Record: return Body::Query;
        case Changed: break;
    }
    const std::int32_t code = Underlying(command);
    return code >= kFirstRetiredCommand && code <= kLastRetiredCommand ? Body::Retired : Body::Unknown;
}

}  // namespace

bool IsKnownConfCommand(ConfCommand command) {
    return BodyOf(command) != Body::Unknown;
}

std::int32_t ConfLoggedLength(const ConfFrame& head) {
    return BodyOf(head.command) == Body::None ? 0 : head.length;
}

std::size_t ConfBodySize(const ConfFrame& head) {
    switch (BodyOf(head.command)) {
        case Body::None: return 0;
        case Body::Guid:
            if (head.length == sizeof(ConfProjectGuid)) return sizeof(ConfProjectGuid);
            throw EConfViolation{Format("Длина GUID проекта в запросе не равна %d байт"_cp, sizeof(ConfProjectGuid))};
        case Body::Query:
            if (head.length >= 0 && head.length <= kConfMaxQuerySize) return sizeof(std::int32_t) + head.length;
            throw EConfViolation{Format("Слишком длинная строка запроса (допустимо %d байт)"_cp, kConfMaxQuerySize)};
        case Body::Retired: throw EConfViolation{"Команды протокола версии 3.2 не поддерживаются"_cp};
        case Body::Unknown: break;
    }
    throw EConfViolation{Format("Неизвестная команда %d"_cp, Underlying(head.command))};
}

ConfRequest ParseConfRequest(const ConfFrame& head, ByteView body) {
    ByteReader in{body};
    const bool isQuery = BodyOf(head.command) == Body::Query;
    ConfRequest request{.command = head.command, .tableNumber = isQuery ? in.I32Le() : 0};
    const std::string_view text = AsText(in.TakeRest());
    request.text = text.substr(0, text.find('\0'));
    if (!isQuery) return request;

    request.text = ReplaceLineBreaks(request.text);
    if (request.text.empty()) throw EConfViolation{"Строка запроса пуста"_cp};
    return request;
}

}  // namespace velmora
