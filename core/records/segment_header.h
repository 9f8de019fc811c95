// The header of a work or conf segment: which tables follow and how large they are, the identity of the node
// (written by the configuration loader) and the state of the work cycle (written by the administrator).
#pragma once

#include <cstdint>

#include "core/records/fixed_text.h"
#include "core/records/flag_set.h"

namespace velmora {

enum class SegmentType : std::int32_t {
    None = 0,
    Work = 1,
    Conf = 2,
};

// The bit number is the table's number in the project database.
enum class TableFlags : std::uint32_t {
    Points = 0x4,
    Nodes = 0x8,
    Devices = 0x10,
    Tasks = 0x20,
    TimeZone = 0x40,  // a text in the header, not a table
    StatusBits = 0x80,
    Programs = 0x100,
    Schemes = 0x200,
    Media = 0x400,
    Aggregates = 0x800,
    Archives = 0x1000,
    Users = 0x2000,
    Severities = 0x10000,
    Events = 0x20000,
    Conditions = 0x40000,
};
VELMORA_FLAGS(TableFlags);

constexpr int TableNumber(TableFlags table) {
    return __builtin_ctz(Underlying(table));
}

enum class CycleState : std::int32_t {
    None = 0,
    Work = 2,
    Pause = 3,
    Config = 4,
    Stop = 6,
};

// How every configuration record begins.
struct [[gnu::packed]] RecordKey {
    std::int32_t no = 0;  // equal to the record's index, or 0 in a free slot
    std::int32_t id = 0;
    std::int32_t idno = 0;  // change number of the row
};
static_assert(sizeof(RecordKey) == 12);

// Slots of each table, the reserved slot 0 included.
struct [[gnu::packed]] TableCapacities {
    std::int32_t nodes = 0;
    std::int32_t tasks = 0;
    std::int32_t points = 0;
    std::int32_t devices = 0;
    std::int32_t statusBits = 0;
    std::int32_t programs = 0;
    std::int32_t schemes = 0;
    std::int32_t media = 0;
    std::int32_t aggregates = 0;
    std::int32_t archives = 0;
    std::int32_t users = 0;
    std::int32_t severities = 0;
    std::int32_t events = 0;
    std::int32_t conditions = 0;
};
static_assert(sizeof(TableCapacities) == 56);

// Dates are UTC, durations milliseconds.
struct [[gnu::packed]] SegmentHeader {
    std::int32_t version = 0;
    SegmentType type = {};
    FlagSet<TableFlags> cfgTables;
    FlagSet<TableFlags> blobTables;
    FlagSet<TableFlags> varTables;  // run-time tables, work segment only
    FlagSet<TableFlags> idxTables;  // change lists, conf segment only
    TableCapacities capacity;
    std::int32_t programBlobSize = 0;
    std::int32_t schemeBlobSize = 0;
    std::int32_t mediaBlobSize = 0;
    FixedText<40> lastApplyGuid;
    FlagSet<TableFlags> lastApplyTables;
    std::int32_t idno[32] = {};  // by TableNumber

    FixedText<40> projectGuid;
    std::int32_t nodeId = 0;
    std::int32_t nodeNo = 0;
    std::int32_t nodeCpu = 0;  // not 0 on computer A, 0 on computer B
    FixedText<60> timeZone;

    std::int32_t cycleSize = 0;
    std::int32_t clockInc = 0;
    double startTime = 0;
    double upTime = 0;
    double lastCycleStart = 0;
    std::int32_t lastCycleSize = 0;
    double lastCycleTime = 0;
    std::int32_t cycleNo = 0;
    CycleState cycleState = {};
    double cycleStart = 0;
    std::int32_t currentCycleSize = 0;  // whole slots of the cycle grid, 0 while the cycle runs
    double cycleTime = 0;
    std::uint32_t cycleTimer = 0;  // clock counter at which the cycle's slot began
    double cycleStamp = 0;
    std::int32_t cycleDelay = 0;
    std::int32_t hintTimer = 0;
    std::int32_t hintFlag = 0;
    std::int32_t taskIndex = 0;  // whose turn it is
};
static_assert(sizeof(SegmentHeader) == 476);

}  // namespace velmora
