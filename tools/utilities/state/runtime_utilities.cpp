// memdump, uptime, tzview and version: small reports on the running runtime, and on the installed programs.
#include "core/format/formats.h"
#include "tools/viewers/frame/dump_file.h"
#include "tools/viewers/frame/viewer.h"

namespace velmora {
namespace {

constexpr ToolHelp kDumpHelp{
    .letters = "A:WCR",
    .title = "Dump Velmora-4 Runtime SHM to the file.",
    .usage =
        "Usage: memdump [-A number] [-W] [-C] [-R] file\n"
        "Options:\n"
        "  -A number  Set Runtime administrator ID. Skip to autodetect.\n"
        "  -W         Create dump of the Work SHM. Default option.\n"
        "  -C         Create dump of the Conf SHM.\n"
        "  -R         Create dump of the Root SHM.\n"
        "  file       Dump file name.\n",
};

constexpr ToolHelp kUptimeHelp{
    .letters = "A:U",
    .title = "Display how long Velmora-4 Runtime has been running.",
    .usage =
        "Usage: uptime [-A number] [-U]\n"
        "Options:\n"
        "  -A number  Set Runtime administrator ID. Skip to autodetect.\n"
        "  -U         Display time as UTC time. Default is project time.\n",
};

constexpr ToolHelp kTzHelp{
    .letters = "A:C",
    .title = "Velmora-4 Runtime time zone viewer.",
    .usage =
        "Usage: tzview [-A number] [-C]\n"
        "Options:\n"
        "  -A number  Set Runtime administrator ID. Skip to autodetect.\n"
        "  -C         Use Conf SHM to operate on instead of Work SHM.\n",
};

constexpr ToolHelp kVersionHelp{
    .letters = "ut",
    .title = "Display Velmora-4 version and build time.",
    .usage =
        "Usage: version [-u]\n"
        "Options:\n"
        "  -u         Display only update number.\n",
};

constexpr std::string_view kUpTimePicture = "d \"days\" hh:mm:ss";

// Major, minor and update number, without the build number.
std::string_view ShortVersion() {
    const std::string_view full = ProductVersion();
    return full.substr(0, full.rfind('.'));
}

}  // namespace

int MemDumpMain(Words words) {
    LogSetLevel(kLogStart);
    ViewerOptions options;
    ToolOptions line{words, kDumpHelp};
    while (const int letter = line.Next()) {
        switch (letter) {
            case 'W': options.segment = kWorkSegment; break;
            case 'R': options.segment = kRootSegment; break;
            default: options.Take(letter, line);
        }
    }
    const std::filesystem::path file = line.FileOperand();
    if (file.empty()) Quit("Please specify the dump file name.\n");
    const Viewer viewer{options};
    const bool root = options.segment.flags.Has(ShmOpenFlags::RootOnly);
    const IpcShmRecord& section = root ? viewer.shm.rootSection : viewer.shm.section;
    WriteDumpFile(file, {section.data, static_cast<std::size_t>(section.size)}, DumpReaders::Owner);
    return EXIT_SUCCESS;
}

int UptimeMain(Words words) {
    const ViewerOptions options = ReadViewerOptions(words, kUptimeHelp);
    const Viewer viewer{options};
    const SegmentHeader& header = *viewer.shm.header;
    Style style;
    if (!options.utc) TzGetSystemTimeZone(style.zone.emplace());
    Print("Uptime %s since %s\n", FmtTimeToStr(kUpTimePicture, header.upTime),
          TimeText(header.startTime, style, kSecondsPicture));
    return EXIT_SUCCESS;
}

int TzViewMain(Words words) {
    const ViewerOptions options = ReadViewerOptions(words, kTzHelp);
    const Viewer viewer{options};
    Print("%s\n", TzTimeZoneToStr(ZoneOrSystem(viewer.shm.header->timeZone.View())));
    return EXIT_SUCCESS;
}

int VersionMain(Words words) {
    ToolOptions line{words, kVersionHelp};
    switch (line.Next()) {
        case 0:
            Print("Velmora-4 Runtime for Linux x86-64, version %s, build %s - %s\n", ShortVersion(), __DATE__,
                  __TIME__);
            break;
        case 'u': Print("%s\n", ShortVersion()); break;
        default: Quit("Unknown option \"%c\".\n", 't');
    }
    return EXIT_SUCCESS;
}

}  // namespace velmora
