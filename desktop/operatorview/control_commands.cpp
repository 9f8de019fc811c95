#include "desktop/operatorview/control_commands.h"

#include <string>

#include "core/errors/errors.h"
#include "core/queues/direct_queue.h"
#include "core/text/printf.h"
#include "desktop/operatorview/journal.h"
#include "desktop/operatorview/station.h"
#include "desktop/operatorview/user_session.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

std::string ModeName(int mode, const char* first, const char* second) {
    if (mode == 1) return first;
    if (mode == 2) return second;
    return std::to_string(mode);
}

void JournalSendError() {
    Journal(kJournalError, "Ошибка отправки команды в очередь управления. Код ошибки %d. %s\n"_cp, _wingeterrno(),
            LastErrorText());
}

template <class Send>
bool Queue(Send send) {
    OperatorTask& station = Station();
    if (!station.directOpen && OpenDirectQueue() < 0) {
        JournalSendError();
        return false;
    }
    const int result = send(station.directQueue);
    if (result < 0) {
        JournalSendError();
        return false;
    }
    if (result == 0) {
        Journal(kJournalError, "Ошибка отправки команды в очередь управления. Очередь управления переполнена\n"_cp);
        return false;
    }
    return true;
}

}  // namespace

bool SendSetValueCommand(int pointIndex, int mode, double value) {
    Journal(kJournalRuntime, "Команда управления УСТАНОВИТЬ ЗНАЧЕНИЕ, точка %d, значение %g, тип %s\n"_cp, pointIndex,
            value, ModeName(mode, "ИМПУЛЬС"_cp, "УРОВЕНЬ"_cp));
    return Queue([&](MqQueue& queue) { return DirectSetValue(queue, pointIndex, value, mode); });
}

bool SendSetStatusCommand(int pointIndex, std::uint32_t mask, int mode) {
    Journal(kJournalRuntime, "Команда управления УСТАНОВИТЬ СТАТУС, точка %d, маска 0x%0.8x, тип %s\n"_cp, pointIndex,
            mask, ModeName(mode, "УСТАНОВИТЬ"_cp, "СБРОСИТЬ"_cp));
    return Queue([&](MqQueue& queue) { return DirectSetStatus(queue, pointIndex, PointStatusWord{mask}, mode); });
}

bool SendAckEventCommand(int eventIndex, int cookie) {
    Journal(kJournalRuntime, "Команда управления КВИТИРОВАТЬ СОБЫТИЕ, событие %d, код квитирования %d\n"_cp, eventIndex,
            cookie);
    return Queue([&](MqQueue& queue) { return DirectAckEvent(queue, eventIndex, CurrentUser().userNo, cookie); });
}

}  // namespace velmora
