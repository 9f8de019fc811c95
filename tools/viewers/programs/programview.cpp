// programview: shows control programs and their state, and looks into their compiled images.
#include "tools/viewers/frame/blobs.h"
#include "tools/viewers/frame/dump_file.h"
#include "tools/viewers/printers/programs.h"

namespace velmora {
namespace {

constexpr ToolHelp kHelp{
    .letters = "A:sd:aermDUNC",
    .title = "Velmora-4 Runtime programs viewer.",
    .version = "4.0.20.19",
    .usage =
        "Usage: programview [-A number] [-s] [-d file] [-a] [-e] [-r] [-m] [-D] [-U]\n"
        "                  [-N] [-C] [program1 program2 ...]\n"
        "Options:\n"
        "  -A number  Set Runtime administrator ID. Skip to autodetect.\n"
        "  -s         Print SIC information of specified programs.\n"
        "  -d file    Dump specified program to a file and exit.\n"
        "  -a         Disassemble specified program.\n"
        "  -e         Disassemble data segments of specified program.\n"
        "  -r         Report programs status.\n"
        "  -m         Match programs names inexactly.\n"
        "  -D         Select programs using IDs instead of numbers.\n"
        "  -U         Display time as UTC time. Default is project time.\n"
        "  -N         Display a numerical field values as is without interpretation.\n"
        "  -C         Use Conf SHM to operate on instead of Work SHM.\n"
        "  program    Program number or program name to operate on.\n",
};

constexpr std::string_view kNoImage = "Unable to get program \"%s\" (%d) SIC. Error code %d. %s.\n";

enum class Mode { Print, Info, Dump, Code, Data, Report };

struct Options : ViewerOptions {
    Mode mode = Mode::Print;
    std::filesystem::path file;
};

// Returns the mode that holds after the option.
Mode TakeOption(int letter, const ToolOptions& line, Options& options) {
    switch (letter) {
        case 's': return Mode::Info;
        case 'd': options.file = line.File(); return Mode::Dump;
        case 'a': return Mode::Code;
        case 'e': return Mode::Data;
        case 'r': return Mode::Report;
        default: options.Take(letter, line); return options.mode;
    }
}

Options ReadOptions(Words words) {
    return ReadModeOptions<Options>(words, kHelp, TakeOption, {Mode::Dump, Mode::Code, Mode::Data},
                                    "No program specified.\n");
}

std::optional<Blob> ImageOf(const ShmHandle& shm, int number) {
    return FindBlob(shm.programBlobs, number, shm.programs[number].programName.View(), kNoImage);
}

void PrintPrograms(const Viewer& viewer, const Selection& programs) {
    PrintBlocks(programs, kProgramTexts, [&](int number) {
        PrintProgram(number, viewer.shm.programs[number], viewer.style);
        if (!viewer.shm.programRuntime.empty()) PrintProgramState(viewer.shm.programRuntime[number], viewer.style);
    });
}

void PrintImages(const Viewer& viewer, const Selection& programs) {
    PrintBlocks(programs, kProgramTexts, [&](int number) {
        const std::optional<Blob> image = ImageOf(viewer.shm, number);
        if (!image) return;
        Print("Program No:       %d\n", number);
        Print("SIC Offset:       %d\n", image->offset);
        Print("SIC Size:         %d\n", static_cast<int>(image->bytes.size()));
        PrintImageInfo(image->bytes, viewer.style);
    });
}

void Report(const Viewer& viewer, const Selection& programs) {
    PrintProgramReportHeading();
    for (const int number : programs) {
        PrintProgramReportLine(number, viewer.shm.programs[number], viewer.shm.programRuntime[number], viewer.style);
    }
}

}  // namespace

int ProgramViewMain(Words words) {
    const Options options = ReadOptions(words);
    const Viewer viewer{options};
    const ShmHandle& shm = viewer.shm;
    viewer.RequireArea(!shm.programs.empty() && shm.programBlobs != nullptr, kProgramTexts.missing);
    viewer.RequireArea(options.mode != Mode::Report || !shm.programRuntime.empty(), kProgramTexts.missing);
    const TableView table{shm.programs, &ProgramRecord::programName};
    const Selection listed = SelectRecords(table, options, kProgramTexts);

    std::optional<Blob> first;
    const bool needsOne = options.mode == Mode::Dump || options.mode == Mode::Code || options.mode == Mode::Data;
    // Only a copy that could not be made is a failure; a look into a missing image merely finds nothing.
    if (needsOne && !(first = ImageOf(shm, listed.front()))) return ExitCodeOf(options.mode != Mode::Dump);
    switch (options.mode) {
        case Mode::Print: PrintPrograms(viewer, ListedOrInUse(listed, table)); break;
        case Mode::Info: PrintImages(viewer, ListedOrInUse(listed, table)); break;
        case Mode::Report: Report(viewer, ListedOrInUse(listed, table)); break;
        case Mode::Dump: WriteDumpFile(options.file, first->bytes, DumpReaders::Everybody); break;
        case Mode::Code: PrintImageCode(first->bytes); break;
        case Mode::Data: PrintImageData(first->bytes); break;
    }
    return EXIT_SUCCESS;
}

}  // namespace velmora
