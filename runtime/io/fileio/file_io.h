// The file task: one driver line per folder. Each turn takes the tables that the driver has parsed, turns their rows
// into time-tagged values of the points bound to their columns and puts them, all in one packet, into HISTORY. While
// there is no queue the tables wait with the driver; a packet that the queue refuses is dropped with its rows.
#pragma once

#include <optional>
#include <vector>

#include "core/queues/link_packing.h"
#include "core/queues/link_queues.h"
#include "core/time/time_zone.h"
#include "drivers/field/file/file.h"
#include "runtime/io/frame/line_task.h"

namespace velmora::file {

struct FileAddress;

struct FolderLine : IoLine<FileLineOptions> {
    bool configured = false;  // by the first chain of the folder
    bool rowTimes = false;    // the time of a row is in its column timeColumn
    int timeColumn = 0;
    int headerRows = 0;
    std::optional<TzRecord> zone;
    std::vector<AddressedLink<FileAddress>*> inputs;
    std::vector<CsvTable> taken;
};

struct FileDriver {
    using Line = FolderLine;
    static constexpr std::size_t kLineNameLength = 259;  // a path with its mask
    static constexpr LineWording kWording{
        .lineOpened = "Directory \"%s\" is opened\n",
        .lineKept = "Directory \"%s\" already opened\n",
        .lineClosed = "Directory \"%s\" is closed\n",
        .lineRefused = "Unable to open directory \"%s\". Error code %d. %s\n",
        .optionsRefused = "Unable to set directory \"%s\" options. Error code %d. %s. Line is closed\n",
        .lineWithheld = "Unable to open directory \"%s\" due to the options error\n",
        .lineWithdrawn = "Directory \"%s\" is closed due to the options error\n",
        .linesInitialized = "I/O directories are initialized\n",
        .linesClosed = "I/O directories are closed\n"};

    static int CreateLine(int admId, int type, std::string_view name, const FileLineOptions& options) {
        return FileCreateLine(admId, name, type, options);
    }
    static constexpr auto SetLineOptions = FileSetLineOptions;
    static constexpr auto DeleteLine = FileDeleteLine;
    static int GetLineState(int line) { return FileGetLineState(line, nullptr); }
    static bool Withholds(const Line& line) { return FileCheckOptions(line.name, line.type, line.options) != 0; }
};

struct FileAddress {
    FolderLine* line = nullptr;
    int column = -1;  // none: the folder itself
    TBasicType wanted = {};
};

class FileIo : public LineTask<FileDriver, FileAddress> {
public:
    explicit FileIo(const TaskFrame& frame);
    ~FileIo() override;

private:
    FileAddress Resolve(DeviceChain& chain) override;
    void AfterRebuild() override;
    void Summarize() override;
    void IoReadCycle() override;
    void DumpLine(const Line& line) const override;
    std::string Describe(const Link& link) const override;

    // The level is that of the failure's line.
    bool OpenHistory(int level);
    void TakeTables();
    void Deliver();
    void Pack(FolderLine& line);
    void Offer();

    LinkQueue history_;
    LinkPacketBuilder packet_{LinkPacketType::Points};
};

}  // namespace velmora::file
