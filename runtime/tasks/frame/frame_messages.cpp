#include "runtime/tasks/frame/frame_messages.h"

#include "platform/os/cp1251.h"

namespace velmora {

constexpr FrameMessages kEnglishMessages{
    .unknownOption = {kLogFatal, "Unknown option \"%c\".\n"},
    .invalidArgument = {kLogFatal, "Invalid argument \"%s\" for option \"%c\".\n"},
    .noAdministrator = {kLogFatal, "This program must be run under Velmora-4.\n"},
    .started = {kLogStart, "%s%s started, version %s\n"},
    .stopped = {kLogStart, "Task %s stopped\n"},
    .stoppedByError = {kLogStart, "Task %s stopped by fatal error\n"},
    .noWorkSegment = {kLogFatal, "Unable to open Work SHM. Error code %d. %s.\n"},
    .notListed = {kLogFatal, "Task \"%s\" (ID %d) is not included in the %s.\n"},
    .notRegistered = {kLogFatal, "Unable to register task %s(ID %d). Error code %d. %s.\n"},
    .stopEvent = {kLogInfo, "Terminating by STOP event%s\n"},
    .administratorGone = {kLogError, "Unexpected runtimeadmin termination\n"},
    .loopError = {kLogFatal, "Unexpected main() loop error. Error code %d. %s\n"},
    .indexedTrace = {kLogTrace, "Recv %s event %d times (%d)\n"},
    .dumpBegin = {kLogRuntime, "*** Begin of %s configuration ***\n"},
    .dumpEnd = {kLogRuntime, "*** End of %s configuration ***\n"},
    .updating = {kLogDebug, "Updating configuration, changed tables 0x%04X\n"},
    .nothingToUpdate = {kLogRuntime, "Required tables 0x%04X was not changed, nothing to update\n"},
    .levelChanged = "%s changed to %d\n",
    .versionWord = "Version",
};

constexpr FrameMessages kRussianMessages{
    .unknownOption = {kLogFatal, "Недопустимый параметр \"%c\"\n"_cp},
    .invalidArgument = {kLogFatal, "Недопустимый аргумент \"%s\" для параметра \"%c\"\n"_cp},
    .noAdministrator = {kLogFatal, "Эта программа может быть запущена только из Велмора-САУ\n"_cp},
    .started = {kLogStart, "%s%s запущена, версия %s\n"_cp},
    .stopped = {kLogStart, "Задача %s остановлена\n"_cp},
    .stoppedByError = {kLogStart, "Задача %s остановлена\n"_cp},
    .noWorkSegment = {kLogFatal, "Ошибка открытия рабочей SHM. Код ошибки %d. %s\n"_cp},
    .notListed = {kLogFatal, "Задача \"%s\" (ИД %d) не включена в список задач рабочего цикла узла\n"_cp},
    .notRegistered = {kLogFatal, "Ошибка регистрации задачи %s(ID %d). Код ошибки %d. %s\n"_cp},
    .stopEvent = {kLogDebug, "Остановка по событию STOP\n"_cp},
    .administratorGone = {kLogError, "Неожиданное завершение работы runtimeadmin\n"_cp},
    .loopError = {kLogFatal, "Неожиданная ошибка цикла main(). Код ошибки %d. %s\n"_cp},
    .indexedTrace = {kLogTrace, "Принято событие %s %d раз (%d)\n"_cp},
    .dumpBegin = {kLogRuntime, "*** Начало конфигурации %s ***\n"_cp},
    .dumpEnd = {kLogRuntime, "*** Конец конфигурации %s ***\n"_cp},
    .updating = {kLogDebug, "Обновление конфигурации, измененые таблицы 0x%04X\n"_cp},
    .nothingToUpdate = {kLogDebug, "Требуемые таблицы 0x%04X не изменились, обновление не требуется\n"_cp},
    .levelChanged = "%s изменен на %d\n"_cp,
    .versionWord = "Версия"_cp,
};

}  // namespace velmora
