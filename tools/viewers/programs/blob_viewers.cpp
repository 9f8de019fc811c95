// schemeview and mediaview: scheme and media records, where their data lies, and a copy of one record's data.
#include "tools/viewers/frame/blobs.h"
#include "tools/viewers/frame/dump_file.h"
#include "tools/viewers/printers/project_tables.h"

namespace velmora {
namespace {

constexpr ToolHelp kSchemeHelp{
    .letters = "A:sd:mDNC",
    .title = "Velmora-4 Runtime schemes viewer.",
    .version = "4.0.27.7",
    .usage =
        "Usage: schemeview [-A number] [-s] [-d file] [-m] [-D] [-N] [-C]\n"
        "                 [scheme1 scheme2 ...]\n"
        "Options:\n"
        "  -A number  Set Runtime administrator ID. Skip to autodetect.\n"
        "  -s         Print SRC information of specified schemes.\n"
        "  -d file    Dump specified scheme to a file and exit.\n"
        "  -m         Match schemes names inexactly.\n"
        "  -D         Select schemes using IDs instead of numbers.\n"
        "  -N         Display a numerical field values as is without interpretation.\n"
        "  -C         Use Conf SHM to operate on instead of Work SHM.\n"
        "  scheme     Scheme number or scheme name to operate on.\n",
};

constexpr ToolHelp kMediaHelp{
    .letters = "A:sd:mDNC",
    .title = "Velmora-4 Runtime media files viewer.",
    .version = "4.0.27.1",
    .usage =
        "Usage: mediaview [-A number] [-s] [-d file] [-m] [-D] [-N] [-C]\n"
        "                 [file1 file2 ...]\n"
        "Options:\n"
        "  -A number  Set Runtime administrator ID. Skip to autodetect.\n"
        "  -s         Print data information of specified media files.\n"
        "  -d file    Dump media file data to a file and exit.\n"
        "  -m         Match media files names inexactly.\n"
        "  -D         Select media files using IDs instead of numbers.\n"
        "  -N         Display a numerical field values as is without interpretation.\n"
        "  -C         Use Conf SHM to operate on instead of Work SHM.\n"
        "  file       Media file number or media file name to operate on.\n",
};

struct BlobTexts {
    std::string_view badFile;  // takes the argument and the letter
    std::string_view noRecord;
    std::string_view unavailable;
    std::string_view numberLine;
    std::string_view offsetLine;
    std::string_view sizeLine;
};

constexpr BlobTexts kSchemeBlobTexts{
    .badFile = "Invalid argument \"%s\" for option \"%c\".\n",
    .noRecord = "No scheme specified.\n",
    .unavailable = "Unable to get scheme \"%s\" (%d) SRC. Error code %d. %s.\n",
    .numberLine = "Scheme No:        %d\n",
    .offsetLine = "SRC Offset:       %d\n",
    .sizeLine = "SRC Size:         %d %s\n",
};

constexpr BlobTexts kMediaBlobTexts{
    .badFile = "Invalid argument \"%s\" for option \"%c\".\n\n",
    .noRecord = "No media file specified.\n",
    .unavailable = "Unable to get media file \"%s\" (%d) data. Error code %d. %s.\n",
    .numberLine = "Media No:        %d\n",
    .offsetLine = "Data Offset:     %d\n",
    .sizeLine = "Data Size:       %d %s\n",
};

template <class Record>
struct BlobViewerSpec {
    const ToolHelp& help;
    const TableTexts& texts;
    const BlobTexts& blobTexts;
    std::span<Record> TablePointers::*table;
    BmArea* TablePointers::*blobs;
    FixedText<32> Record::*name;
    void (*print)(int number, const Record& record, const Style& style);
};

enum class Mode { Print, Locate, Dump };

struct Options : ViewerOptions {
    Mode mode = Mode::Print;
    std::filesystem::path file;
};

Options ReadOptions(Words words, const ToolHelp& help, const BlobTexts& texts) {
    Options options;
    ToolOptions line{words, help};
    while (const int letter = line.Next()) {
        switch (letter) {
            case 's': options.mode = Mode::Locate; break;
            case 'd':
                if (line.Argument().empty()) Quit(RuntimeFormat{texts.badFile}, "", 'd');
                options.file = line.File();
                options.mode = Mode::Dump;
                break;
            default: options.Take(letter, line);
        }
    }
    options.records = line.Operands();
    if (options.mode == Mode::Dump && options.records.empty()) Quit(RuntimeFormat{texts.noRecord});
    return options;
}

template <class Record>
int ViewBlobs(Words words, const BlobViewerSpec<Record>& spec) {
    const Options options = ReadOptions(words, spec.help, spec.blobTexts);
    const Viewer viewer{options};
    const std::span<Record> records = viewer.shm.*spec.table;
    const BmArea* blobs = viewer.shm.*spec.blobs;
    viewer.RequireArea(!records.empty() && blobs != nullptr, spec.texts.missing);
    const TableView table{records, spec.name};
    const Selection listed = SelectRecords(table, options, spec.texts);
    const auto find = [&](int number) {
        return FindBlob(blobs, number, (records[number].*spec.name).View(), spec.blobTexts.unavailable);
    };

    switch (options.mode) {
        case Mode::Print:
            PrintBlocks(ListedOrInUse(listed, table), spec.texts,
                        [&](int number) { spec.print(number, records[number], viewer.style); });
            break;
        case Mode::Locate:
            PrintBlocks(ListedOrInUse(listed, table), spec.texts, [&](int number) {
                const std::optional<Blob> blob = find(number);
                if (!blob) return;
                Print(RuntimeFormat{spec.blobTexts.numberLine}, number);
                Print(RuntimeFormat{spec.blobTexts.offsetLine}, blob->offset);
                Print(RuntimeFormat{spec.blobTexts.sizeLine}, static_cast<int>(blob->bytes.size()),
                      UnitText("bytes", viewer.style));
            });
            break;
        case Mode::Dump: {
            const std::optional<Blob> blob = find(listed.front());
            if (!blob) return EXIT_FAILURE;
            WriteDumpFile(options.file, blob->bytes, DumpReaders::Everybody);
            break;
        }
    }
    return EXIT_SUCCESS;
}

}  // namespace

int SchemeViewMain(Words words) {
    return ViewBlobs<SchemeRecord>(words, {kSchemeHelp, kSchemeTexts, kSchemeBlobTexts, &TablePointers::schemes,
                                           &TablePointers::schemeBlobs, &SchemeRecord::schemeName, PrintScheme});
}

int MediaViewMain(Words words) {
    return ViewBlobs<MediaRecord>(words, {kMediaHelp, kMediaTexts, kMediaBlobTexts, &TablePointers::media,
                                          &TablePointers::mediaBlobs, &MediaRecord::mediaName, PrintMedia});
}

}  // namespace velmora
