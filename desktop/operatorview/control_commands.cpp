#include "desktop/operatorview/control_commands.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <string>

#include "core/errors/errors.h"
#include "core/queues/direct_queue.h"
#include "core/text/printf.h"
#include "desktop/operatorview/journal.h"
#include "desktop/operatorview/station.h"
#include "desktop/operatorview/user_session.h"
#include "platform/base/format.h"
#include "platform/controls/services/main_thread.h"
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

// Whether any of them awaits its outcome, for the task thread to ask.
std::atomic<bool>& OutcomesAwaited() {
    static std::atomic<bool> awaited = false;
    return awaited;
}

void NoteOutcomesAwaited() {
    OutcomesAwaited().store(std::ranges::any_of(Followed(), &FollowedCommand::awaited));
}

// The failures told in boxes one after another, from the event loop rather than from the work cycle that learnt of
// them: a box waits for the operator, and a work cycle that waited with it would have the station taken for hung.
std::deque<std::string>& FailuresToShow() {
    static std::deque<std::string> failures;
    return failures;
}

void ShowFailures() {
    static bool showing = false;
    if (showing) return;  // the box on the screen shows the rest after it
    showing = true;
    while (!FailuresToShow().empty()) {
        const std::string text = std::move(FailuresToShow().front());
        FailuresToShow().pop_front();
        ShowMessageBox({.text = text, .icon = TMessageIcon::Error});
    }
    showing = false;
}

// A command whose owner did not answer once it was told to go ahead may have been carried out, and is not called
// failed.
void ReportFailure(const FollowedCommand& command, const std::string& reason, bool perhapsDone = false) {
    const std::string text = perhapsDone
                                 ? Format("Команда управления %s не подтверждена: %s"_cp, command.description, reason)
                                 : Format("Команда управления %s не выполнена: %s"_cp, command.description, reason);
    Journal(kJournalError, "%s\n", text);
    FailuresToShow().push_back(text);
    if (FailuresToShow().size() == 1) PostCall([] { ShowFailures(); });
}

// The command is sent as a request on a handle of its own, so that its outcome can be looked for in later cycles.
// Without a free handle it goes as before, and only its queueing is known: the operator is told that its outcome is
// not.
int SendFollowed(MqQueue& queue, const DirectCommand& command, std::string description) {
    const auto free = std::ranges::find(Followed(), false, &FollowedCommand::awaited);
    if (free == Followed().end() ||
        (!free->queue.IsOpen() && DirectOpenQueue(Station().Tables(), kMqVersion, free->queue) < 0)) {
        const int result = DirectSendMsg(queue, command);
        if (result > 0) {
            ReportFailure({.description = std::move(description)},
                          "исход неизвестен, ответ диспетчера команд не ожидается"_cp, true);
        }
        return result;
    }
    const int result = MqRequest(free->queue, BytesOf(command), kDirectReplyWaitMs);
    if (result <= 0) return result;
    free->description = std::move(description);
    free->givenUp = std::chrono::steady_clock::now() + std::chrono::milliseconds{kDirectReplyWaitMs};
    free->awaited = true;
    OutcomesAwaited().store(true);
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
    NoteOutcomesAwaited();
}

bool CommandOutcomesAwaited() {
    return OutcomesAwaited().load();
}

void ForgetCommandOutcomes() {
    for (FollowedCommand& command : Followed()) {
        if (command.queue.IsOpen()) DirectCloseQueue(command.queue);
        command.awaited = false;
    }
    NoteOutcomesAwaited();
    FailuresToShow().clear();
}

}  // namespace velmora
