#include "drivers/common/line_table.h"
#include "drivers/field/file/folder_line.h"

namespace velmora {

using namespace file;

namespace {

constexpr int kFolderLine = 1;
constexpr std::size_t kLongestPath = 255;

LineTable<FolderLine> lines;

}  // namespace

int FileCheckOptions(std::string_view path, int type, const FileLineOptions& options) {
    if (!path.empty()) {
        const std::filesystem::path whole{path};
        if (!whole.has_parent_path() || !whole.has_filename()) return -1;
    }
    return type == kFolderLine && options.scanDelay > 0 && options.delimiter != '\0' ? 0 : -1;
}

int FileCreateLine(int /*owner*/, std::string_view path, int type, const FileLineOptions& options) {
    if (path.empty() || type != kFolderLine || FileCheckOptions(path, type, options) != 0) return Fail(kEINVAL);
    path = path.substr(0, kLongestPath);
    return lines.Create([&](const FolderLine& line) { return line.Path() == path; },
                        [&](int index) { return std::make_shared<FolderLine>(index, path, options); });
}

int FileDeleteLine(int line) {
    return lines.Delete(line);
}

int FileSetLineOptions(int line, const FileLineOptions& options) {
    return lines.With(line, [&](FolderLine& found) { found.SetOptions(options); });
}

int FileGetLineState(int line, int* queued) {
    return lines.With(line, [&](FolderLine& found) { return found.State(queued); });
}

int FileForceInput(int line) {
    return lines.With(line, [](FolderLine& found) { found.Force(); });
}

int FileLockData(int line, std::vector<CsvTable>& tables, int wanted) {
    return lines.With(line, [&](FolderLine& found) { return found.Take(tables, wanted); });
}

int FileReleaseData(int line, std::vector<CsvTable>& tables) {
    return lines.With(line, [&](FolderLine&) { tables.clear(); });
}

VELMORA_DEFINE_LOG_EXPORTS(File)

}  // namespace velmora
