// archiveloader: loads the node's archive data files into its archive database.
#include "desktop/companions/archiveloader/archive_loader.h"
#include "platform/base/system_info.h"

int main(int argc, char** argv) {
    using namespace velmora;
    constexpr std::uint32_t kEvents = kCycleTaskEvents | TaskEvtMask(TaskEvt::Usr1, TaskEvt::Usr2, TaskEvt::Usr3);
    const std::string version = GetFileVersionString({}, "FileVersion");
    const TaskProfile profile{
        .name = "archiveloader",
        .title = "Загрузчик данных в архив Велмора-САУ"_cp,
        .version = version,
        .entries = {{.taskId = kArchiveLoaderTaskId}},
        .events = kEvents,
        .requiredTables = TableFlags::Tasks | TableFlags::Archives,
        .stopsLast = true,  // files announced together with STOP are still loaded
        .wording = {.indexedTraces = kEvents,
                    .logLevel = "Уровень отладки"_cp,
                    .startNoun = "Задача "_cp,
                    .usage = "Команда: archiveloader -A номер [-g уровень] [-t номер]\n"
                             "Параметры:\n"
                             "  -A номер   ИД администратора среды исполнения.\n"
                             "  -g уровень Начальный уровень отладки. По умолчанию 6.\n"
                             "  -t номер   ИД задачи. По умолчанию 67.\n"_cp,
                    .messages = &kRussianMessages},
    };
    return RunTask<ArchiveLoader>(profile, argc, argv);
}
