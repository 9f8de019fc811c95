#include "desktop/operatorview/control_commands.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <string>

#include "core/errors/errors.h"
#include "core/queues/direct_queue.h"
#include "core/text/printf.h"
#include "desktop/operatorview/journal.h"
#include "desktop/operatorview/station.h"
#include "desktop/operatorview/user_session.h"
#include "platform/base/format.h"
#include "platform/controls/services/message_box.h"
#include "platform/os/bytes.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

std::string ModeName(int mode, const char* first, const char* second) {
    if (mode == 1) return first;
    if (mode == 2) return second;
    return std::to_string(mode);
}

// A command in flight with the queue handle that will get its outcome: each handle awaits one.
struct FollowedCommand {
    MqQueue queue;
    std::string description;  // "УСТАНОВИТЬ ЗНАЧЕНИЕ, точка 17"
    std::chrono::steady_clock::time_point givenUp;
    bool awaited = false;
};

constexpr std::size_t kFollowedCommands = 8;

std::array<FollowedCommand, kFollowedCommands>& Followed() {
    static std::array<FollowedCommand, kFollowedCommands> followed;
    return followed;
}

// A command whose owner did not answer once it was told to go ahead may have been carried out, and is not called
// failed.
void ReportFailure(const FollowedCommand& command, const std::string& reason, bool perhapsDone = false) {
    const std::string text = perhapsDone
                                 ? Format("Команда управления %s не подтверждена: %s"_cp, command.description, reason)
                                 : Format("Команда управления %s не выполнена: %s"_cp, command.description, reason);
    Journal(kJournalError, "%s\n", text);
    ShowMessageBox({.text = text, .icon = TMessageIcon::Error});
}

// The command is sent as a request on a handle of its own, so that its outcome can be looked for in later cycles.
// Without a free handle it goes as before, and only its queueing is known.
int SendFollowed(MqQueue& queue, const DirectCommand& command, std::string description) {
    const auto free = std::ranges::find(Followed(), false, &FollowedCommand::awaited);
    if (free == Followed().end() ||
        (!free->queue.IsOpen() && DirectOpenQueue(Station().Tables(), kMqVersion, free->queue) < 0)) {
        return DirectSendMsg(queue, command);
    }
    const int result = MqSend(free->queue, BytesOf(command), MqKind::Synchronous);
    if (result <= 0) return result;
    free->description = std::move(description);
    free->givenUp = std::chrono::steady_clock::now() + std::chrono::milliseconds{kDirectReplyWaitMs};
    free->awaited = true;
    return result;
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
    return Queue([&](MqQueue& queue) {
        return SendFollowed(queue,
                            {.code = DirectCommandCode::SetValue, .mode = mode, .number = pointIndex, .value = value},
                            Format("УСТАНОВИТЬ ЗНАЧЕНИЕ, точка %d"_cp, pointIndex));
    });
}

bool SendSetStatusCommand(int pointIndex, std::uint32_t mask, int mode) {
    Journal(kJournalRuntime, "Команда управления УСТАНОВИТЬ СТАТУС, точка %d, маска 0x%0.8x, тип %s\n"_cp, pointIndex,
            mask, ModeName(mode, "УСТАНОВИТЬ"_cp, "СБРОСИТЬ"_cp));
    return Queue([&](MqQueue& queue) {
        DirectCommand command{.code = DirectCommandCode::SetStatus, .mode = mode, .number = pointIndex, .value = 0};
        command.statusMask = mask;
        return SendFollowed(queue, command, Format("УСТАНОВИТЬ СТАТУС, точка %d"_cp, pointIndex));
    });
}

bool SendAckEventCommand(int eventIndex, int cookie) {
    Journal(kJournalRuntime, "Команда управления КВИТИРОВАТЬ СОБЫТИЕ, событие %d, код квитирования %d\n"_cp, eventIndex,
            cookie);
    return Queue([&](MqQueue& queue) {
        DirectCommand command{
            .code = DirectCommandCode::AckEvent, .mode = CurrentUser().userNo, .number = eventIndex, .value = 0};
        command.cookie = cookie;
        return SendFollowed(queue, command, Format("КВИТИРОВАТЬ СОБЫТИЕ, событие %d"_cp, eventIndex));
    });
}

void ReportCommandOutcomes() {
    // A box runs the event loop, and with it perhaps the next cycle: that one must not show the same failure again.
    static bool reporting = false;
    if (reporting) return;
    reporting = true;
    for (FollowedCommand& command : Followed()) {
        if (!command.awaited) continue;
        DirectOutcome outcome;
        const int answered = MqReceive(command.queue, WritableBytesOf(outcome), 0);
        const bool late = answered == 0 && std::chrono::steady_clock::now() > command.givenUp;
        if (answered == 0 && !late) continue;
        if (late) MqWithdraw(command.queue);
        command.awaited = false;
        if (answered < 0) {
            ReportFailure(command, Format("нет ответа от диспетчера команд. Код ошибки %d. %s"_cp, _wingeterrno(),
                                          LastErrorText()));
        } else if (late) {
            ReportFailure(command, "нет ответа от диспетчера команд"_cp);
        } else if (!Succeeded(outcome.result)) {
            ReportFailure(command, DirectFailureReason(outcome), outcome.result == DirectResult::Unanswered);
        }
    }
    reporting = false;
}

void ForgetCommandOutcomes() {
    for (FollowedCommand& command : Followed()) {
        if (command.queue.IsOpen()) DirectCloseQueue(command.queue);
        command.awaited = false;
    }
}

}  // namespace velmora
