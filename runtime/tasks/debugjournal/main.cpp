// debugjournal: the system task that keeps a runtime's journal in a file.
#include <cstdlib>

#include "platform/os/cp1251.h"
#include "runtime/tasks/debugjournal/journal_copier.h"
#include "runtime/tasks/frame/task_frame.h"

namespace velmora {
namespace {

constexpr int kDefaultTaskId = 36;

constexpr std::string_view kUsage = R"(Usage: debugjournal -A number [-d] [-g level] [-t number] [-s size] [-u time]
               [-o format] [-T]
Options:
  -A number  Set Runtime administrator ID. Required option.
  -d         Disable daemon mode (Linux only).
  -g level   Set initial log level. Default 6.
  -t number  Set task ID. Default 36.
  -u time    Set the log file update time (s). Default 1.
  -s size    Set the log file size (Kb). Default 512.
  -o format  Set output format: 1 - full, 2 - short, 3 - msg only. Default 1.
  -T         Show task name with thread ID.
)";

class JournalTask : public Task {
public:
    JournalTask(TaskFrame& frame, JournalCopier& copier) : frame_{frame}, copier_{copier} {}

    bool Open() override {
        if (!copier_.Open(frame_.AdmId(), ToUtf8(frame_.Tables().root->dataDir))) return false;
        frame_.Watch(copier_.WakeFd(), [this] { copier_.CopyPass(); });
        return true;
    }

    Deadline WakeTime() const override { return copier_.NextPass(); }

    void Woken() override {
        if (copier_.NextPass().Passed()) copier_.CopyPass();
    }

private:
    TaskFrame& frame_;
    JournalCopier& copier_;
};

TaskProfile MakeProfile(CopierOptions& options) {
    return {
        .name = "debugjournal",
        .title = "Velmora-4 Runtime Logger.",
        .version = "4.0.27.14",
        .entries = {{.taskId = kDefaultTaskId}},
        .events = TaskEvtMask(TaskEvt::Stop, TaskEvt::LogSet),
        .systemTask = true,
        .options = {NumberOption('s', options.sizeLimitKb, 0), NumberOption('u', options.firstWaitSeconds, 1),
                    NumberOption('o', options.format, Underlying(LogFormat::Full), Underlying(LogFormat::TextOnly)),
                    FlagOption('T', options.showThreads)},
        .wording = {.indexedTraces = kPlainTraces, .usage = kUsage},
    };
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
    using namespace velmora;
    CopierOptions options;
    const TaskProfile profile = MakeProfile(options);
    TaskFrame frame{profile};

    // The copier outlives the task: the runtime goes on logging after it has told its tasks to stop.
    std::optional<JournalCopier> copier;
    const int exitCode =
        frame.Run(argc, argv, [&] { return std::make_unique<JournalTask>(frame, copier.emplace(options)); });
    if (copier && exitCode == EXIT_SUCCESS) copier->Drain();
    return exitCode;
}
