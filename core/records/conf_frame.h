// The frames between the project server's configuration service and its clients: nodes and set-up tools.
// Integers are little-endian and texts CP1251.
#pragma once

#include <cstdint>

#include "core/records/fixed_text.h"
#include "core/records/flag_set.h"

namespace velmora {

constexpr std::uint16_t kConfServerPort = 8716;

enum class ConfCommand : std::int32_t {
    OpenOld = 105,
    TableOld = 106,
    RecordOld = 107,
    CloseOld = 108,
    Time = 110,      // CONF_TIME
    Open = 111,      // CONF_OPEN
    Close = 112,     // CONF_CLOSE
    Table = 113,     // CONF_TABLE
    Record = 114,    // CONF_RECORD
    Projects = 121,  // CONF_PROJECTS
    Nodes = 122,     // CONF_NODES
    Watch = 123,     // CONF_WATCH
    Changed = 124,   // CONF_CHANGED, pushed by the server
};

// Set in the command of a reply whose body is an error text.
constexpr std::int32_t kConfErrorBit = 0x8000;

// Of an error text or a change notice, with its closing zero.
constexpr std::int32_t kConfMaxTextSize = 257;

struct [[gnu::packed]] ConfFrame {
    bool IsError() const { return (Underlying(command) & kConfErrorBit) != 0; }

    ConfCommand command = {};
    std::int32_t length = 0;  // of the body that follows
};
static_assert(sizeof(ConfFrame) == 8);

// The body of Open, Nodes and Watch.
using ConfProjectGuid = FixedText<40>;

// Of a query's text, of a record in a table reply, and of a reply's field heads.
constexpr std::int32_t kConfMaxQuerySize = 1024;
constexpr std::int32_t kConfMaxRecordSize = 8192;
constexpr std::int32_t kConfMaxHeadsSize = 8192;

// Follows the frame of a table or blob reply; then come the field heads, then the records.
struct [[gnu::packed]] ConfTableInfo {
    std::int32_t fieldCount = 0;
    std::int32_t recordCount = 0;
    std::int32_t recordSize = 0;
};
static_assert(sizeof(ConfTableInfo) == 12);

enum class ConfFieldType : std::int32_t {
    Other = 0,  // sent as zeros
    Text = 452,
    Double = 480,
    Int32 = 496,
    Int16 = 500,
    Blob = 520,
};

struct [[gnu::packed]] ConfFieldHead {
    FixedText<32> name;
    ConfFieldType type = {};
    std::int32_t size = 0;  // in each record
};
static_assert(sizeof(ConfFieldHead) == 40);

}  // namespace velmora
