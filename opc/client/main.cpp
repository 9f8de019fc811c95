// opcdaio: reads and writes the node's points through OPC Data Access servers.
#include "opc/client/opcdaio.h"
#include "platform/base/system_info.h"

namespace velmora {
namespace {

constexpr int kInputTaskId = 49;
constexpr int kOutputTaskId = 50;

constexpr FrameMessages kOpcDaIoMessages{
    .unknownOption = {kLogFatal, "Недопустимый параметр \"%c\"\n"_cp},
    .invalidArgument = {kLogFatal, "Недопустимый агрумент \"%s\" для параметра \"%c\".\n"_cp},
    .noAdministrator = {kLogFatal, "Эта программа может быть запущена только из Велмора-САУ\n"_cp},
    .started = {kLogStart, "%s%s запущена, версия %s\n"_cp},
    .stopped = {kLogStart, "Задача %s остановлена\n"_cp},
    .stoppedByError = {kLogStart, "Задача %s остановлена\n"_cp},
    .noWorkSegment = {kLogFatal, "Ошибка открытия рабочей SHM. Код ошибки %d. %s.\n"_cp},
    .notListed = {kLogFatal, "Задача \"%s\" (ИД %d) не включена в список задач рабочего цикла узла\n"_cp},
    .notRegistered = {kLogFatal, "Ошибка регистрации задачи  %s(ID %d). Код ошибки %d. %s\n"_cp},
    .stopEvent = {kLogDebug, "Завершение работы по событию STOP\n"_cp},
    .administratorGone = {kLogError, "Неожиданное завершение работы runtimeadmin\n"_cp},
    .loopError = {kLogFatal, "Неожиданная ошибка цикла main(). Код ошибки %d. %s\n"_cp},
    .indexedTrace = {kLogTrace, "Получено событие %s %d раз (%d)\n"_cp},
    .dumpBegin = {kLogRuntime, "*** Начало конфигурации %s ***\n"_cp},
    .dumpEnd = {kLogRuntime, "*** Конец конфигурации %s ***\n"_cp},
    .updating = {kLogDebug, "Обновление конфигурации, измененные таблицы 0x%.4x\n"_cp},
    .nothingToUpdate = {kLogRuntime, "Требуемые таблицы 0x%.4x не изменены, нечего обновлять\n"_cp},
    .levelChanged = "%s изменен на %d\n"_cp,
    .versionWord = "Версия"_cp,
};

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
    using namespace velmora;
    const std::string version = GetFileVersionString({}, "FileVersion");
    // The notice line of the usage text follows the version.
    const std::string usageVersion = version + "\n"_cp + "Связь с серверами OPC Data Access этого компьютера"_cp;
    const TaskProfile profile{
        .name = "opcdaio",
        .title = "Задача ввода-вывода OPC Data Access для среды исполнения Велмора-САУ"_cp,
        .version = version,
        .entries = {InputEntry(kInputTaskId, ""), OutputEntry(kOutputTaskId, "")},
        .requiredTables = TableFlags::Points | TableFlags::Devices,
        .stopsLast = true,  // a WORK that comes with the STOP is still served
        .wording = {.logLevel = "Уровень отладки"_cp,
                    .startNoun = "Задача "_cp,
                    .listsDaemonOption = false,
                    .usageVersion = usageVersion,
                    .usage = "Команда: opcdaio -A номер [-g уровень] [-i номер] [-o номер]\n"
                             "Параметры:\n"
                             "  -A номер   ИД администратора. Обязательный параметр.\n"
                             "  -g уровень Начальный уровень отладки. По умолчанию 6.\n"
                             "  -i номер   ИД задачи ввода. По умолчанию 49.\n"
                             "  -o номер   ИД задачи вывода. По умолчанию 50.\n"_cp,
                    .messages = &kOpcDaIoMessages},
    };
    return RunTask<OpcDaIoTask>(profile, argc, argv);
}
