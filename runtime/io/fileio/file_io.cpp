#include "runtime/io/fileio/file_io.h"

#include <cstring>
#include <limits>
#include <new>

#include "core/points/point_io.h"
#include "core/time/date_time.h"

namespace velmora::file {
namespace {

constexpr int kHwFolder = 70;
constexpr int kRowTimeSource = 3;
constexpr ChainLevel kFolderLevel{.types = {kHwFolder}};
constexpr ChainLevel kColumnLevel{
    .types = {kHwParameter}, .givesDirection = true, .numbers = {1, 32767}, .numberName = "param number"};

// A folder must be at the top: the chain is looked at deeper than its two levels.
ChainMatcher Chains() {
    return {{.depth = 4}, {{kFolderLevel, Maybe(kColumnLevel)}}};
}

void CopyText(char (&field)[32], const std::string& text) {
    std::strncpy(field, text.c_str(), sizeof field - 1);
}

}  // namespace

FileIo::FileIo(const TaskFrame& frame) : LineTask{frame, Chains(), {.family = "FILE", .faultText = "address error"}} {
    OpenHistory(kLogInfo);  // the queue manager may not have made it yet: the turns try again
}

// As the task ends: the directories and the statuses of their points first, then the HISTORY queue.
FileIo::~FileIo() {
    CloseLines();
    LinkCloseHistoryQueue(history_);
}

FileAddress FileIo::Resolve(DeviceChain& chain) {
    if (!chain.Usable()) return {};
    const DeviceRecord& folder = chain.Top();
    FolderLine& line = Lines().AddLine(1, folder.sIndex, [&] {
        const DeviceOptions given{folder};
        FileLineOptions options{.scanDelay = std::max(given.Integer("ScanDelay", 5000), 100),
                                .dateSeparator = given.Character("DateSeparator", '_'),
                                .timeSeparator = given.Character("TimeSeparator", '_'),
                                .timeSpace = given.Character("TimeSpace", '_'),
                                .delimiter = given.Character("Delimiter", ';')};
        const int source = given.Integer("TimeSource", 0);
        // The driver knows no row times: it gives the creation time, and this task reads the column.
        options.timeSource = static_cast<FileTimeSource>(source == kRowTimeSource ? 0 : source);
        CopyText(options.dateFormat, given.Text("DateFormat", "yyyy/mm/dd"));
        return options;
    });
    if (!std::exchange(line.configured, true)) {
        const DeviceOptions given{folder};
        const int timeParam = given.Integer("TimeParam", 1);
        line.rowTimes = given.Integer("TimeSource", 0) == kRowTimeSource;
        line.timeColumn = timeParam < 2 ? 0 : timeParam - 1;  // below 2: the first column
        line.headerRows = std::max(given.Integer("HeaderRows", 0), 0);
        line.zone = TzStrToTimeZone(given.Text("TZ").substr(0, 59));
    }
    const DeviceRecord* column = chain.Find(kColumnLevel);
    if (column == nullptr) return {.line = &line};
    return {.line = &line, .column = column->nIndex - 1, .wanted = column->daType};
}

void FileIo::AfterRebuild() {
    for (Link& link : Links().All()) {
        if (link.Enabled() && link.direction == IoType::Input) link.address.line->inputs.push_back(&link);
    }
}

void FileIo::Summarize() {
    LogPrintf(kLogRuntime, "SHM update: input points %d, diagnostic %d, files %d\n", Links().Counts().inputs,
              Links().Counts().diagnostics, Lines().LineCount());
}

bool FileIo::OpenHistory(int level) {
    if (history_.IsOpen()) return true;
    if (LinkOpenHistoryQueue(Frame().Tables(), kHistoryQueueVersion, history_) >= 0) return true;
    LogPrintf(level, "Unable to open HISTORY queue. Error code %d. %s\n", _wingeterrno(), LastErrorText());
    return false;
}

void FileIo::IoReadCycle() {
    // The values of inputs go only into the queue, so nothing else notes them as this task's. They are noted before
    // their rows go in, or a killed task's inputs would go on showing its last rows as good.
    for (FolderLine& line : Lines()) {
        for (const Link* input : line.inputs) ShmKeepPoint(*input->runtime);
    }
    // Rows of deleted files exist only in the tables: while there is no queue they stay with the driver.
    if (OpenHistory(kLogTrace)) {
        LinkFreeUnusedHistory(history_);
        TakeTables();
        Deliver();
        for (FolderLine& line : Lines()) {
            if (line.taken.empty()) continue;
            LogPrintf(kLogDebug, "DIR%d: Released data of %d files\n", int{line.handle},
                      static_cast<int>(line.taken.size()));
            FileReleaseData(line.handle, line.taken);
        }
    }
    // Their points keep the statuses that the rows gave them.
    Links().Read([](const Link&) { return std::optional<Reading>{}; },
                 [](const Link& link) { return link.address.line->up; });
}

void FileIo::TakeTables() {
    for (FolderLine& line : Lines()) {
        int queued = 0;
        if (!line.up || FileGetLineState(line.handle, &queued) != 1 || queued == 0) continue;
        FileLockData(line.handle, line.taken, kFileQueueSize);
        LogPrintf(kLogDebug, "DIR%d: Locked data of %d files\n", int{line.handle}, static_cast<int>(line.taken.size()));
    }
}

// One packet for all rows of the turn, offered once: what the queue refuses is lost, as the files are gone.
void FileIo::Deliver() {
    std::int64_t room = 0;
    for (const FolderLine& line : Lines()) {
        for (const CsvTable& table : line.taken) room += std::int64_t{table->rows} * std::ssize(line.inputs);
    }
    if (room == 0) return;
    // The header counts the length in 32 bits: a packet beyond that is as impossible as one without memory.
    constexpr std::int64_t kMostBytes = std::numeric_limits<std::int32_t>::max();
    const bool fitsHeader = room <= (kMostBytes - std::int64_t{sizeof(LinkPacketHeader)}) / kLinkPointMaxSize;
    try {
        if (!fitsHeader) throw std::bad_alloc{};
        packet_.Clear();
        for (FolderLine& line : Lines()) Pack(line);
    } catch (const std::bad_alloc&) {
        packet_ = LinkPacketBuilder{LinkPacketType::Points};
        LogPrintf(kLogError, "Not enough memory to allocate HISTORY packet of %d points\n",
                  static_cast<int>(std::min<std::int64_t>(room, std::numeric_limits<int>::max())));
        return;
    }
    if (packet_.Header().count > 0) Offer();
}

void FileIo::Offer() {
    LinkPacketHeader& header = packet_.Header();
    const TablePointers& tables = Frame().Tables();
    header.time = DtGetUtcTime();
    header.cycleNo = tables.header->cycleNo;
    header.flags = tables.pointRuntime[0].status.Bits();
    const double packetNo = LinkQueueNextPacketNo(history_);
    LogPrintf(kLogDebug, "Generated HISTORY packet %.f of %d points\n", packetNo, int{header.count});
    if (LinkPutHistoryPacket(history_, packet_.Bytes(), LinkPutMode::KeepOldest) < 0) {
        LogPrintf(kLogError, "Unable to add packet %.f to the HISTORY queue. Error code %d. %s\n", packetNo,
                  _wingeterrno(), LastErrorText());
    }
}

void FileIo::Pack(FolderLine& line) {
    const auto toUtc = [&](double local) {
        return line.zone ? DtTzTimeToUtcTime(local, *line.zone) : DtLocalTimeToUtcTime(local);
    };
    for (const CsvTable& table : line.taken) {
        for (int row = line.headerRows; row < table->rows; ++row) {
            double time = table->time;
            if (line.options.timeSource == FileTimeSource::Name) time = toUtc(table->time);
            if (line.rowTimes && line.timeColumn < table->cols &&
                table->Cell(row, line.timeColumn).type == kCsvDateTime) {
                time = toUtc(table->Cell(row, line.timeColumn).value);
            }
            for (Link* link : line.inputs) {
                const FileAddress& a = link->address;
                PointStatusWord fault = PointStatus::IoError;
                double value = 0;
                if (a.column < table->cols) {
                    const CsvCell cell = table->Cell(row, a.column);
                    value = cell.value;
                    bool good = cell.type > 0;
                    if (a.wanted == TBasicType::Time) good = cell.type == kCsvTime;
                    if (a.wanted == TBasicType::DateAndTime) {
                        good = cell.type == kCsvDateTime;
                        value = toUtc(value);
                    }
                    if (good) fault = {};
                }
                // The link's own conversion, so that the next row and the dump start from this value.
                PointRuntime record{.time = time,
                                    .value = link->io.previousValue,
                                    .status = link->runtime->status & (PointStatus::Simulated | PointStatus::Masked),
                                    .valueType = link->io.point->daType};
                if (ShmPutPointIOValue(record, link->io, value, fault) > kPointIgnored) {
                    packet_.Add(link->pointNo, record);
                }
            }
        }
    }
}

void FileIo::DumpLine(const Line& line) const {
    const FileLineOptions& o = line.options;
    LogPrintf(kLogRuntime, "\"%s\": file type CSV, state %s\n", line.name, line.StateText());
    LogPrintf(kLogRuntime, "  Options: ScanDelay=%d, Delimiter=%c, HeaderRows=%d\n", o.scanDelay, o.delimiter,
              line.headerRows);
    LogPrintf(kLogRuntime, "  Options: TimeSource=%d, TimeParam=%d, TZ=\"%s\"\n",
              line.rowTimes ? kRowTimeSource : static_cast<int>(o.timeSource), line.timeColumn + 1,
              line.zone ? TzTimeZoneToStr(*line.zone) : std::string{});
    LogPrintf(kLogRuntime, "  Options: DateFormat=%s\n", std::string{o.dateFormat});
}

std::string FileIo::Describe(const Link& link) const {
    if (link.direction == IoType::Diagnostic) {
        return StrPrintf("line \"%s\", value %g", link.address.line->name, link.LastValue());
    }
    return StrPrintf("line \"%s\", param %d, value %g", link.address.line->name, link.address.column + 1,
                     link.LastValue());
}

}  // namespace velmora::file
