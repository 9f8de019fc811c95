// The options that all viewers share, and a viewer's attachment to one running runtime.
// A viewer never registers as a task and takes no lock on the records that it reads or writes.
#pragma once

#include <algorithm>
#include <functional>
#include <initializer_list>

#include "core/queues/direct_queue.h"
#include "core/shm/segment.h"
#include "runtime/admin/common/find_administrator.h"
#include "tools/viewers/frame/tool_options.h"

namespace velmora {

struct SegmentChoice {
    std::string_view name;
    FlagSet<ShmOpenFlags> flags{};
};
constexpr SegmentChoice kWorkSegment{"Work"};
constexpr SegmentChoice kConfSegment{"Conf", ShmOpenFlags::Conf};
constexpr SegmentChoice kRootSegment{"Root", ShmOpenFlags::RootOnly};

struct ViewerOptions {
    // -A, -C, -D, -m, -N, -R, -U and -X; any other letter is refused.
    void Take(int letter, const ToolOptions& line);

    // Times go by the zone of that TZ text, unless UTC was asked for.
    Style StyleIn(std::string_view timeZone) const;

    int admId = kAnyAdministrator;
    AdministratorStage stage = AdministratorStage::Ready;
    SegmentChoice segment = kWorkSegment;
    bool byId = false;
    bool exactNames = true;
    bool raw = false;
    bool hex = false;
    bool utc = false;
    std::vector<std::string> records;  // the words after the options
};

// For a viewer with no options of its own.
ViewerOptions ReadViewerOptions(Words words, const ToolHelp& help);

// For a viewer with modes: `take` handles its own letters and returns the mode that holds after the option. A mode of
// `needRecords` without a record argument ends the tool with `noRecords`.
template <class Options, class Take>
Options ReadModeOptions(Words words, const ToolHelp& help, Take take,
                        std::initializer_list<decltype(Options::mode)> needRecords, std::string_view noRecords) {
    Options options;
    ToolOptions line{words, help};
    while (const int letter = line.Next()) options.mode = take(letter, line, options);
    options.records = line.Operands();
    if (options.records.empty() && std::ranges::find(needRecords, options.mode) != needRecords.end()) {
        Quit(RuntimeFormat{noRecords});
    }
    return options;
}

// Ends the tool when there is no such runtime.
int RequireAdministrator(int wanted, AdministratorStage stage);

// Attaching ends the tool when it fails.
struct Viewer {
    explicit Viewer(const ViewerOptions& options);

    // `missingText` takes the segment's name.
    void RequireArea(bool present, std::string_view missingText) const;

    const std::string_view segmentName;
    const int admId;
    ShmHandle shm;
    Style style;
};

// The command for one record, and what the journal says once it has been taken.
struct RecordCommand {
    DirectCommand command;
    std::string note;
};
using CommandMaker = std::function<RecordCommand(int number)>;

// Gives the control manager the command for each record, one after another, and waits for each one's outcome: the
// owning node's confirmation for another node's point or event. Prints each failure with the `kind` of record ("point
// 41"), and each command sent to a node that confirms nothing. False when any of them failed.
bool SendCommands(const Viewer& viewer, std::span<const int> records, std::string_view kind, const CommandMaker& make);

}  // namespace velmora
