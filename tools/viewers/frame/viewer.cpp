#include "tools/viewers/frame/viewer.h"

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

bool SendCommands(const Viewer& viewer, std::span<const int> records, const CommandSender& send) {
    MqQueue queue;
    if (DirectOpenQueue(viewer.shm, kMqVersion, queue) < 0) {
        return LogFailure(kLogError, "Unable to open DIRECT queue. Error code %d. %s\n");
    }
    bool allQueued = true;
    for (const int number : records) {
        if (send(queue, number) > 0) continue;
        allQueued = LogFailure(kLogError, "Unable to send command to DIRECT queue. Error code %d. %s\n");
    }
    DirectCloseQueue(queue);
    return allQueued;
}

}  // namespace velmora
