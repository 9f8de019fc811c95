#include "tools/viewers/frame/viewer.h"

#include "runtime/admin/common/user_request.h"

namespace velmora {

void ViewerOptions::Take(int letter, const ToolOptions& line) {
    switch (letter) {
        case 'A': admId = line.Number(1); break;
        case 'C': segment = kConfSegment; break;
        case 'R': segment = kRootSegment; break;
        case 'D': byId = true; break;
        case 'm': exactNames = false; break;
        case 'N': raw = true; break;
        case 'U': utc = true; break;
        case 'X': hex = true; break;
        default: line.RefuseOption();
    }
}

Style ViewerOptions::StyleIn(std::string_view timeZone) const {
    return {.raw = raw, .hex = hex, .zone = utc ? std::nullopt : std::optional{ZoneOrSystem(timeZone)}};
}

ViewerOptions ReadViewerOptions(Words words, const ToolHelp& help) {
    ViewerOptions options;
    ToolOptions line{words, help};
    while (const int letter = line.Next()) options.Take(letter, line);
    options.records = line.Operands();
    return options;
}

int RequireAdministrator(int wanted, AdministratorStage stage) {
    const std::optional<int> admId = FindAdministrator(wanted, stage);
    if (!admId) throw ToolExit{};
    return *admId;
}

Viewer::Viewer(const ViewerOptions& options)
    : segmentName{options.segment.name}, admId{RequireAdministrator(options.admId, options.stage)} {
    if (ShmOpen(admId, kShmVersion, options.segment.flags, shm) < 0) {
        QuitWithError("Unable to open %s SHM. Error code %d. %s.\n", segmentName);
    }
    style = options.StyleIn(shm.header ? shm.header->timeZone.View() : "");
}

void Viewer::RequireArea(bool present, std::string_view missingText) const {
    if (!present) Quit(RuntimeFormat{missingText}, segmentName);
}

bool SendCommands(const Viewer& viewer, std::span<const int> records, std::string_view kind, const CommandMaker& make) {
    MqQueue queue;
    if (DirectOpenQueue(viewer.shm, kMqVersion, queue) < 0) {
        return LogFailure(kLogError, "Unable to open DIRECT queue. Error code %d. %s\n");
    }
    bool allDone = true;
    for (const int number : records) {
        const RecordCommand given = make(number);
        DirectOutcome outcome;
        const int answered = DirectRequest(queue, given.command, outcome);
        if (answered < 0) {
            allDone = LogFailure(kLogError, "Unable to send command to DIRECT queue. Error code %d. %s\n");
            continue;
        }
        if (answered == 0) {
            Print("Command for %s %d failed: no answer from the control manager\n", kind, number);
            allDone = false;
            continue;
        }
        if (outcome.result == DirectResult::Unanswered) {
            // Not failed: the owner may have carried it out, and this node's journal tells once the link is back.
            Print("Command for %s %d: %s\n", kind, number, DirectOutcomeText(outcome));
            allDone = false;
            continue;
        }
        if (!Succeeded(outcome.result)) {
            Print("Command for %s %d failed: %s\n", kind, number, DirectOutcomeText(outcome));
            allDone = false;
            continue;
        }
        if (outcome.result == DirectResult::Handed)
            Print("Command for %s %d: %s\n", kind, number, DirectOutcomeText(outcome));
        NoteInJournal(viewer.admId, given.note);
    }
    DirectCloseQueue(queue);
    return allDone;
}

}  // namespace velmora
