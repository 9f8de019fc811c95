// The table views of the project editor as data: one constant table per view with its keys, its change code, its
// failure message and its columns, and the conversions between stored values and the texts a cell shows and takes.
// The views' handlers find a column through its index in the table, whatever the user hid or moved.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/ident_map.h"

namespace velmora {

class TField;

enum class EditStyle : std::uint8_t { Plain, PickList, Ellipsis };

// Keys the cell editor takes beyond those the field's type takes.
enum class KeySet : std::uint8_t {
    Field,    // the field's own filter
    Any,      // every key
    Ranges,   // blank, "-" and ";" as well
    Values,   // blank, time and date separators, letters of TRUE, FALSE and exponents
    Percent,  // "%" as well
};

// How a stored value becomes the cell's text and a typed text the stored one.
enum class CellConversion : std::uint8_t {
    Field,            // the field's own text
    Ident,            // a name of the column's vocabulary
    InvertedFlag,     // a name of the vocabulary for 1 - value
    PermissionMask,   // numbers 1 to 30 as ranges
    GroupPermission,  // numbers 1 to 15 as ranges
    HourMask,         // hours 0 to 23 as ranges
    OptionLines,      // lines joined by ";"
    NonNegative,      // a number that may not be negative
    EmptyIsZero,      // an empty text stores 0
    Percent,          // a percentage or an absolute amount
    FalseStatus,      // reasons that raise the false status
    StatusControl,    // status bits the operator may set
    StartValue,       // by the point's data type
    LimitValue,       // a time text for a TIME point
    Conversion,       // the input or output conversion by the point's types
    Calibration,      // the calibration by the point's data type
    Language,         // the program's language
    CodeSize,         // current compiled code only
    CodeChecksum,     // current compiled code only
    NodeList,         // ";" list of node names, written as the object's node bindings
    DevicePath,       // one device path
    DevicePaths,      // ";" list of output device paths
    TemplateName,     // a scheme's template
    TransColor,       // a colour or one of two reserved values
    UserTypeName,     // the user type, but none for a built-in user
    UserState,        // the inverted flag, asking before an administrator is disabled
    CurrentArchive,   // the current archive flag, written through the node
    PointName,        // a point's name, chosen in the point chooser
    ConditionPoint,   // a condition's point, else its event's in grey
    ConditionValue,   // empty for a return to normal, hexadecimal for bit tests
    ConditionOrder,   // empty for a return to normal
    SeverityName,     // the name of the project's severity range
};

// Where a pick list's names come from.
enum class PickSource : std::uint8_t {
    None,
    Vocabulary,
    NodeNames,
    EuUnits,
    EuFormats,
    InputIoDevices,
    OutputIoDevices,
    OutputServers,
    InputServers,
    Colours,
    SoundNames,
    Severities,
};

struct GridColumn {
    std::string_view field;
    std::string_view caption;
    int width = 90;
    bool readOnly = false;
    bool hidden = false;
    EditStyle style = EditStyle::Plain;
    CellConversion kind = CellConversion::Field;
    TIdentMap vocabulary{};
    bool required = false;
    KeySet keys = KeySet::Field;
    PickSource pickSource = PickSource::None;
    std::string_view sortFields{};
};

inline constexpr int kColumnMinWidth = 64;

// How an accepted cell change reaches the server.
enum class WriteBack : std::uint8_t {
    Common,    // post and apply
    Programs,  // node lists through the bindings; calculated fields post into CFG_PROGRAMS
    Schemes,   // the same with CFG_SCHEMES
    Archives,  // the current archive flag through the node
    Points,    // output devices through the bindings; moves are told as such
    Events,
    Conditions,
};

// Which failure message a record gets.
enum class FailureBy : std::uint8_t { Fixed, SchemeType, MediaType };

struct GridFrameTable {
    std::string_view page;      // the explorer page
    std::string_view gridName;  // also the section of the grid's saved layout
    std::string_view idField;
    std::string_view nameField;
    std::string_view noField;
    std::string_view indexFields{};
    int itemType = 0;
    int changeCode = 0;
    std::string_view failureMessage{};  // one "%s" for the server's text
    FailureBy failureBy = FailureBy::Fixed;
    WriteBack writeBack = WriteBack::Common;
    std::span<const GridColumn> columns;
};

enum class GridFrame : std::uint8_t {
    Nodes,
    Tasks,
    Points,
    Programs1,
    Programs2,
    Schemes1,
    Schemes2,
    Schemes3,
    Media1,
    Media2,
    Aggrs,
    Archives,
    Users,
    Groups,
    Events,
    Conditions,
};
inline constexpr int kGridFrameCount = 16;

const GridFrameTable& FrameTable(GridFrame frame);
std::span<const GridFrameTable> AllFrameTables();
// The index of the field's column, or -1.
int ColumnOf(const GridFrameTable& table, std::string_view field);

// The failure message of a record of the table by its SCHEME_TYPE or MEDIA_TYPE.
std::string_view FailureMessage(const GridFrameTable& table, std::int32_t recordType);

// ---- The values of a row, as the conversions read them.

class CellRow {
public:
    virtual ~CellRow() = default;
    virtual bool IsNull(std::string_view field) const = 0;
    virtual double Number(std::string_view field) const = 0;
    virtual std::string Text(std::string_view field) const = 0;
    // The size of a text field, 0 for others.
    virtual int Size(std::string_view field) const = 0;
};

// What a conversion may ask of the project; every call may fail with an exception, which leaves the field's text.
class CellLookups {
public:
    virtual ~CellLookups() = default;
    virtual std::optional<std::string> ProjectTimeZone() { return std::nullopt; }
    virtual std::optional<std::string> DevicePath(std::int32_t /*deviceId*/, int /*kind*/) { return std::nullopt; }
    virtual std::optional<std::string> PointDevicePaths(std::int32_t /*pointId*/, int /*kind*/) { return std::nullopt; }
    virtual std::optional<std::string> ProgramNodeNames(std::int32_t /*programId*/) { return std::nullopt; }
    virtual std::optional<std::string> SchemeNodeNames(std::int32_t /*schemeId*/) { return std::nullopt; }
    virtual std::optional<std::string> SchemeName(std::int32_t /*schemeId*/) { return std::nullopt; }
    virtual std::optional<std::string> PointName(std::int32_t /*pointId*/) { return std::nullopt; }
    virtual std::optional<std::string> SeverityName(std::int32_t /*level*/) { return std::nullopt; }
    virtual std::optional<std::int32_t> FindSeverity(std::string_view /*text*/) { return std::nullopt; }
    // The event of a condition.
    struct EventFacts {
        std::int32_t eventType = 0;
        std::optional<std::int32_t> sourcePoint;
    };
    virtual std::optional<EventFacts> EventOf(std::int32_t /*eventId*/) { return std::nullopt; }
};

// The text the cell shows; nullopt leaves the field's own text.
std::optional<std::string> CellText(const GridFrameTable& table, int column, const CellRow& row, CellLookups& lookups);
// The names of a vocabulary pick list for the row; empty for the pick lists the project fills.
std::vector<std::string> VocabularyList(const GridFrameTable& table, int column, const CellRow& row);

struct StoredText {
    std::string text;
    std::optional<std::int32_t> falseStatusClear;  // STAT_FALSE_CLR follows STAT_FALSE_SET
};
// The field text for what was typed or picked; throws EDataSetError with the user's message for invalid input.
// `displayName` is the field's display name for the messages.
StoredText EditToFieldText(const GridFrameTable& table, int column, std::string_view text, const CellRow& row,
                           CellLookups& lookups, std::string_view displayName);

// The rules that need the field itself: a percentage or an absolute amount, and numbers that may not be negative.
std::string FieldRuleText(const GridFrameTable& table, int column, const TField& field, std::string_view text);

bool CellReadOnly(const GridFrameTable& table, int column, const CellRow& row, CellLookups& lookups);
// A condition's cell that shows its event's point, drawn grey and edited from empty.
bool CellInherited(const GridFrameTable& table, int column, const CellRow& row);
// A pick-list cell shown plain for this row.
bool CellPlain(const GridFrameTable& table, int column, const CellRow& row);
// Whether the cell editor takes the character beyond what the field takes.
bool CellAcceptsKey(const GridFrameTable& table, int column, char key, char timeSeparator, char dateSeparator);

struct RowImage {
    int image = -1;
    int overlay = -1;
};
// `belowNode`: the list belongs to a node.
RowImage FrameRowImage(const GridFrameTable& table, const CellRow& row, bool belowNode);

// ---- The conversions themselves.

std::string InvertedFlagText(std::int32_t stored, TIdentMap map);
std::int32_t InvertedFlagValue(std::string_view displayName, std::string_view text, TIdentMap map);
std::string HourMaskText(std::int32_t mask);
std::int32_t HourTextToMask(std::string_view text);
std::int32_t GroupPermissionTextToMask(std::string_view text);
std::string FalseStatusText(std::int32_t mask);
std::int32_t FalseStatusTextToMask(std::string_view displayName, std::string_view text);
std::string StatusControlText(std::int32_t mask);
std::int32_t StatusControlTextToMask(std::string_view displayName, std::string_view text);

inline constexpr std::int32_t kNoTransparency = 0x1FFFFFFF;
inline constexpr std::int32_t kAutoTransparency = 0x20000000;
std::string TransColorText(std::int32_t value);
std::int32_t TransColorFromText(std::string_view text);

// The message asked before an administrator's account is disabled.
std::string DisableAdministratorQuestion();

}  // namespace velmora
