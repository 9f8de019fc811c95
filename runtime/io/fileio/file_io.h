// The file task: one driver line per folder. Each turn takes the tables that the driver has parsed, turns their rows
// into time-tagged values of the points bound to their columns and puts them, all in one packet, into HISTORY. A
// packet that the queue refuses is offered again in the next turn, before any new table is taken.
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
    static constexpr LineWording kWording{
        .lineOpened = "Directory \"%s\" is opened\n",
        .lineKept = "Directory \"%s\" already opened\n",
        .lineClosed = "Directory \"%s\" is closed\n",
        .lineRefused = "Unable to open directory \"%s\". Error code %d. %s\n",
        .optionsRefused = "Unable to set directory \"%s\" options. Error code %d. %s. Line is closed\n",
        .linesInitialized = "I/O directories are initialized\n",
        .linesClosed = "I/O directories are closed\n"};

    static int CreateLine(int admId, int type, std::string_view name, const FileLineOptions& options) {
        return FileCreateLine(admId, name, type, options);
    }
    static constexpr auto SetLineOptions = FileSetLineOptions;
    static constexpr auto DeleteLine = FileDeleteLine;
    static int GetLineState(int line) { return FileGetLineState(line, nullptr); }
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

    bool OpenHistory();
    // True when the queue took it.
    bool Offer();
    void Pack(FolderLine& line);

    LinkQueue history_;
    LinkPacketBuilder packet_{LinkPacketType::Points};
    bool waiting_ = false;  // the packet was refused and is offered again
};

}  // namespace velmora::file
