#include "runtime/admin/loader/columns.h"

#include "platform/os/bytes.h"

namespace velmora {
namespace {

template <class Record, class Flag>
constexpr ConfField FlagColumn(std::string_view name, Flag flag, ColumnUse use = ColumnUse::Flag) {
    return {name, ConfFieldType::Int16, sizeof(std::int16_t), offsetof(Record, flags), false, use, Underlying(flag)};
}

template <class Record>
constexpr ConfField MonoColumn() {
    return FlagColumn<Record>("F_AB_MONO", PointFlags{}, ColumnUse::Mono);
}

constexpr ConfField LowHalfColumn(std::string_view name, std::size_t offset) {
    return {name, ConfFieldType::Int32, sizeof(std::int32_t), offset, false, ColumnUse::LowHalf};
}

constexpr ConfField kPointFields[] = {
    VELMORA_COLUMN("POINT_NO", PointRecord, pointNo).Required(),
    VELMORA_COLUMN("POINT_ID", PointRecord, pointId).Required(),
    VELMORA_COLUMN("IDNO", PointRecord, idno).Required(),
    VELMORA_COLUMN("IO_TYPE", PointRecord, ioType),
    VELMORA_COLUMN("DA_TYPE", PointRecord, daType),
    FlagColumn<PointRecord>("F_ARCHIVE", PointFlags::Archive),
    FlagColumn<PointRecord>("F_AB_CHECK", PointFlags::AbCheck),
    FlagColumn<PointRecord>("F_AB_COMPARE", PointFlags::AbCompare),
    FlagColumn<PointRecord>("F_AB_REPL", PointFlags::AbRepl),
    MonoColumn<PointRecord>(),
    FlagColumn<PointRecord>("F_IO_DISABLED", PointFlags{}),  // a point has no bit for it
    VELMORA_COLUMN("F_DBOPER", PointRecord, fDboper),
    VELMORA_COLUMN("NODE_NO", PointRecord, nodeNo),
    VELMORA_COLUMN("DEVICE_NO", PointRecord, deviceNo),
    VELMORA_COLUMN("EU_MIN", PointRecord, euMin),
    VELMORA_COLUMN("EU_MAX", PointRecord, euMax),
    VELMORA_COLUMN("FUNC_1", PointRecord, func1),
    VELMORA_COLUMN("FUNC_2", PointRecord, func2),
    VELMORA_COLUMN("KA_A", PointRecord, kaA),
    VELMORA_COLUMN("KB_A", PointRecord, kbA),
    VELMORA_COLUMN("KC_A", PointRecord, kcA),
    VELMORA_COLUMN("KA_B", PointRecord, kaB),
    VELMORA_COLUMN("KB_B", PointRecord, kbB),
    VELMORA_COLUMN("KC_B", PointRecord, kcB),
    VELMORA_COLUMN("START_VALUE", PointRecord, startValue),
    VELMORA_COLUMN("GR_LIMIT", PointRecord, grLimit),
    VELMORA_COLUMN("DEADBAND", PointRecord, deadband),
    VELMORA_COLUMN("ZONE_OB", PointRecord, zoneOb),
    VELMORA_COLUMN("ZONE_KZ", PointRecord, zoneKz),
    VELMORA_COLUMN("ZONE_AL", PointRecord, zoneAl),
    VELMORA_COLUMN("INFO_LEVEL", PointRecord, infoLevel),
    VELMORA_COLUMN("HHH_LIMIT", PointRecord, hhhLimit),
    VELMORA_COLUMN("HH_LIMIT", PointRecord, hhLimit),
    VELMORA_COLUMN("H_LIMIT", PointRecord, hLimit),
    VELMORA_COLUMN("NH_LIMIT", PointRecord, nhLimit),
    VELMORA_COLUMN("NL_LIMIT", PointRecord, nlLimit),
    VELMORA_COLUMN("L_LIMIT", PointRecord, lLimit),
    VELMORA_COLUMN("LL_LIMIT", PointRecord, llLimit),
    VELMORA_COLUMN("LLL_LIMIT", PointRecord, lllLimit),
    LowHalfColumn("STAT_FALSE_SET", offsetof(PointRecord, statFalseSet)),
    LowHalfColumn("STAT_FALSE_CLR", offsetof(PointRecord, statFalseClr)),
    VELMORA_COLUMN("STAT_CONTROL", PointRecord, statControl),
    VELMORA_COLUMN("GRANT_LEVEL", PointRecord, grantLevel),
    VELMORA_COLUMN("GRANT_MASK", PointRecord, grantMask),
    VELMORA_COLUMN("POINT_NAME", PointRecord, pointName),
    VELMORA_COLUMN("DESCRIPTION", PointRecord, description),
    VELMORA_COLUMN("AGGR_NO", PointRecord, aggrNo),
    VELMORA_COLUMN("EU_UNITS", PointRecord, euUnits),
    VELMORA_COLUMN("EU_FORMAT", PointRecord, euFormat),
};

constexpr ConfField kNodeFields[] = {
    VELMORA_COLUMN("NODE_NO", NodeRecord, nodeNo).Required(),
    VELMORA_COLUMN("NODE_ID", NodeRecord, nodeId).Required(),
    VELMORA_COLUMN("IDNO", NodeRecord, idno).Required(),
    VELMORA_COLUMN("NODE_TYPE", NodeRecord, nodeType),
    VELMORA_COLUMN("NODE_OS", NodeRecord, nodeOs),
    VELMORA_COLUMN("NODE_NAME", NodeRecord, nodeName),
    VELMORA_COLUMN("DESCRIPTION", NodeRecord, description),
    VELMORA_COLUMN("GUID", NodeRecord, guid),
    VELMORA_COLUMN("TCP_A1", NodeRecord, tcpA1),
    VELMORA_COLUMN("TCP_B1", NodeRecord, tcpB1),
    VELMORA_COLUMN("TCP_A2", NodeRecord, tcpA2),
    VELMORA_COLUMN("TCP_B2", NodeRecord, tcpB2),
    VELMORA_COLUMN("QNX_NODE_A", NodeRecord, qnxNodeA),
    VELMORA_COLUMN("QNX_NODE_B", NodeRecord, qnxNodeB),
    VELMORA_COLUMN("CYCLE_SIZE", NodeRecord, cycleSize),
    VELMORA_COLUMN("ENVIRONMENT", NodeRecord, environment),
};

constexpr ConfField kDeviceFields[] = {
    VELMORA_COLUMN("DEVICE_NO", DeviceRecord, deviceNo).Required(),
    VELMORA_COLUMN("DEVICE_ID", DeviceRecord, deviceId).Required(),
    VELMORA_COLUMN("IDNO", DeviceRecord, idno).Required(),
    FlagColumn<DeviceRecord>("F_IO_DISABLED", DeviceFlags::IoDisabled),
    VELMORA_COLUMN("NODE_NO", DeviceRecord, nodeNo),
    VELMORA_COLUMN("PARENT_NO", DeviceRecord, parentNo),
    VELMORA_COLUMN("IE_TYPE", DeviceRecord, ieType),
    VELMORA_COLUMN("IO_TYPE", DeviceRecord, ioType),
    VELMORA_COLUMN("DA_TYPE", DeviceRecord, daType),
    VELMORA_COLUMN("HW_TYPE", DeviceRecord, hwType),
    VELMORA_COLUMN("INDEX_TYPE", DeviceRecord, indexType),
    VELMORA_COLUMN("N_INDEX", DeviceRecord, nIndex),
    VELMORA_COLUMN("S_INDEX", DeviceRecord, sIndex),
    VELMORA_COLUMN("OPTIONS", DeviceRecord, options),
    VELMORA_COLUMN("IR_MIN", DeviceRecord, irMin),
    VELMORA_COLUMN("IR_MAX", DeviceRecord, irMax),
    VELMORA_COLUMN("CLB_FUNC", DeviceRecord, clbFunc),
    VELMORA_COLUMN("KA_A", DeviceRecord, kaA),
    VELMORA_COLUMN("KB_A", DeviceRecord, kbA),
    VELMORA_COLUMN("KC_A", DeviceRecord, kcA),
    VELMORA_COLUMN("KA_B", DeviceRecord, kaB),
    VELMORA_COLUMN("KB_B", DeviceRecord, kbB),
    VELMORA_COLUMN("KC_B", DeviceRecord, kcB),
    VELMORA_COLUMN("POINT_NO", DeviceRecord, pointNo),
    VELMORA_COLUMN("DEVICE_NAME", DeviceRecord, deviceName),
    VELMORA_COLUMN("HW_NAME", DeviceRecord, hwName),
};

constexpr ConfField kTaskFields[] = {
    VELMORA_COLUMN("TASK_NO", TaskRecord, taskNo).Required(), VELMORA_COLUMN("TASK_ID", TaskRecord, taskId).Required(),
    VELMORA_COLUMN("IDNO", TaskRecord, idno).Required(),      VELMORA_COLUMN("TASK_NAME", TaskRecord, taskName),
    VELMORA_COLUMN("OPTIONS", TaskRecord, options),           VELMORA_COLUMN("GROUP_ID", TaskRecord, groupId),
    VELMORA_COLUMN("GROUP_INDEX", TaskRecord, groupIndex),    VELMORA_COLUMN("WAIT_MODE", TaskRecord, waitMode),
    VELMORA_COLUMN("WAIT_TIME", TaskRecord, waitTime),
};

constexpr ConfField kStatusBitFields[] = {
    VELMORA_COLUMN("BIT_NO", StatusBitRecord, bitNo).Required(),
    VELMORA_COLUMN("BIT_MASK", StatusBitRecord, bitMask).Required(),
    VELMORA_COLUMN("IDNO", StatusBitRecord, idno).Required(),
    VELMORA_COLUMN("BIT_NAME", StatusBitRecord, bitName),
    VELMORA_COLUMN("SHORT_NAME", StatusBitRecord, shortName),
    VELMORA_COLUMN("COLOR", StatusBitRecord, color),
    VELMORA_COLUMN("PRIORITY", StatusBitRecord, priority),
    FlagColumn<StatusBitRecord>("F_MESSAGE", StatusBitFlags::Message),
};

constexpr ConfField kProgramFields[] = {
    VELMORA_COLUMN("PROGRAM_NO", ProgramRecord, programNo).Required(),
    VELMORA_COLUMN("PROGRAM_ID", ProgramRecord, programId).Required(),
    VELMORA_COLUMN("IDNO", ProgramRecord, idno).Required(),
    VELMORA_COLUMN("IDBLOB", ProgramRecord, idblob).Required(),
    FlagColumn<ProgramRecord>("F_DISABLED", ProgramFlags::Disabled),
    VELMORA_COLUMN("PROGRAM_NAME", ProgramRecord, programName),
    VELMORA_COLUMN("DESCRIPTION", ProgramRecord, description),
    VELMORA_COLUMN("EXEC_INDEX", ProgramRecord, execIndex).Required(),
    VELMORA_COLUMN("SIC_SIZE", ProgramRecord, sicSize),
    VELMORA_COLUMN("SIC_CRC32", ProgramRecord, sicCrc32),
};

constexpr ConfField kSchemeFields[] = {
    VELMORA_COLUMN("SCHEME_NO", SchemeRecord, schemeNo).Required(),
    VELMORA_COLUMN("SCHEME_ID", SchemeRecord, schemeId).Required(),
    VELMORA_COLUMN("IDNO", SchemeRecord, idno).Required(),
    VELMORA_COLUMN("IDBLOB", SchemeRecord, idblob).Required(),
    FlagColumn<SchemeRecord>("F_DISABLED", SchemeFlags::Disabled),
    VELMORA_COLUMN("SCHEME_TYPE", SchemeRecord, schemeType),
    VELMORA_COLUMN("TEMPLATE_NO", SchemeRecord, templateNo),
    VELMORA_COLUMN("WINDOW_TYPE", SchemeRecord, windowType),
    VELMORA_COLUMN("SCHEME_NAME", SchemeRecord, schemeName),
    VELMORA_COLUMN("DESCRIPTION", SchemeRecord, description),
    VELMORA_COLUMN("SRC_SIZE", SchemeRecord, srcSize),
    VELMORA_COLUMN("SRC_CRC32", SchemeRecord, srcCrc32),
};

constexpr ConfField kMediaFields[] = {
    VELMORA_COLUMN("MEDIA_NO", MediaRecord, mediaNo).Required(),
    VELMORA_COLUMN("MEDIA_ID", MediaRecord, mediaId).Required(),
    VELMORA_COLUMN("IDNO", MediaRecord, idno).Required(),
    VELMORA_COLUMN("IDBLOB", MediaRecord, idblob).Required(),
    VELMORA_COLUMN("MEDIA_TYPE", MediaRecord, mediaType),
    VELMORA_COLUMN("MEDIA_NAME", MediaRecord, mediaName),
    VELMORA_COLUMN("DESCRIPTION", MediaRecord, description),
    VELMORA_COLUMN("FILE_EXT", MediaRecord, fileExt),
    VELMORA_COLUMN("FILE_SIZE", MediaRecord, fileSize),
    VELMORA_COLUMN("FILE_CRC32", MediaRecord, fileCrc32),
    VELMORA_COLUMN("TRANS_COLOR", MediaRecord, transColor),
};

constexpr ConfField kAggregateFields[] = {
    VELMORA_COLUMN("AGGR_NO", AggregateRecord, aggrNo).Required(),
    VELMORA_COLUMN("AGGR_ID", AggregateRecord, aggrId).Required(),
    VELMORA_COLUMN("IDNO", AggregateRecord, idno).Required(),
    VELMORA_COLUMN("PARENT_NO", AggregateRecord, parentNo),
    VELMORA_COLUMN("AGGR_NAME", AggregateRecord, aggrName),
    VELMORA_COLUMN("DESCRIPTION", AggregateRecord, description),
};

constexpr ConfField kArchiveFields[] = {
    VELMORA_COLUMN("ARCHIVE_NO", ArchiveRecord, archiveNo).Required(),
    VELMORA_COLUMN("ARCHIVE_ID", ArchiveRecord, archiveId).Required(),
    VELMORA_COLUMN("IDNO", ArchiveRecord, idno).Required(),
    FlagColumn<ArchiveRecord>("F_ACTIVE", ArchiveFlags::Active),
    VELMORA_COLUMN("NODE_NO", ArchiveRecord, nodeNo),
    VELMORA_COLUMN("ARCHIVE_NAME", ArchiveRecord, archiveName),
    VELMORA_COLUMN("DESCRIPTION", ArchiveRecord, description),
    VELMORA_COLUMN("ARCHIVE_GUID", ArchiveRecord, archiveGuid),
    VELMORA_COLUMN("DRIVER_NAME", ArchiveRecord, driverName),
    VELMORA_COLUMN("DATABASE_NAME", ArchiveRecord, databaseName),
    VELMORA_COLUMN("PARAMS", ArchiveRecord, params),
};

constexpr ConfField kUserFields[] = {
    VELMORA_COLUMN("USER_NO", UserRecord, userNo).Required(),
    VELMORA_COLUMN("USER_ID", UserRecord, userId).Required(),
    VELMORA_COLUMN("IDNO", UserRecord, idno).Required(),
    VELMORA_COLUMN("USER_TYPE", UserRecord, userType),
    FlagColumn<UserRecord>("F_DISABLED", UserFlags::Disabled),
    VELMORA_COLUMN("USER_NAME", UserRecord, userName),
    VELMORA_COLUMN("FULL_NAME", UserRecord, fullName),
    VELMORA_COLUMN("DESCRIPTION", UserRecord, description),
    VELMORA_COLUMN("PASSWD", UserRecord, passwd),
    VELMORA_COLUMN("POLICY", UserRecord, policy),
    VELMORA_COLUMN("GRANT_MASK_1", UserRecord, grantMask1),
    VELMORA_COLUMN("GRANT_MASK_2", UserRecord, grantMask2),
    VELMORA_COLUMN("GRANT_LEVEL", UserRecord, grantLevel),
    VELMORA_COLUMN("TIME_MASK", UserRecord, timeMask),
    VELMORA_COLUMN("OPTIONS", UserRecord, options),
};

constexpr ConfField kSeverityFields[] = {
    VELMORA_COLUMN("SEVERITY_NO", SeverityRecord, severityNo).Required(),
    VELMORA_COLUMN("SEVERITY", SeverityRecord, severity).Required(),
    VELMORA_COLUMN("IDNO", SeverityRecord, idno).Required(),
    VELMORA_COLUMN("SEVERITY_NAME", SeverityRecord, severityName),
    VELMORA_COLUMN("BACK_COLOR", SeverityRecord, backColor),
    VELMORA_COLUMN("TEXT_COLOR", SeverityRecord, textColor),
    VELMORA_COLUMN("SOUND_NO", SeverityRecord, soundNo),
    VELMORA_COLUMN("GRANT_LEVEL", SeverityRecord, grantLevel),
    VELMORA_COLUMN("GRANT_MASK", SeverityRecord, grantMask),
};

constexpr ConfField kEventFields[] = {
    VELMORA_COLUMN("EVENT_NO", EventRecord, eventNo).Required(),
    VELMORA_COLUMN("EVENT_ID", EventRecord, eventId).Required(),
    VELMORA_COLUMN("IDNO", EventRecord, idno).Required(),
    VELMORA_COLUMN("EVENT_TYPE", EventRecord, eventType),
    FlagColumn<EventRecord>("F_ARCHIVE", EventFlags::Archive),
    MonoColumn<EventRecord>(),
    FlagColumn<EventRecord>("F_DISABLED", EventFlags::Disabled),
    VELMORA_COLUMN("NODE_NO", EventRecord, nodeNo),
    VELMORA_COLUMN("AGGR_NO", EventRecord, aggrNo),
    VELMORA_COLUMN("SOURCE_POINT_NO", EventRecord, sourcePointNo),
    VELMORA_COLUMN("STATE_POINT_NO", EventRecord, statePointNo),
    VELMORA_COLUMN("DEADBAND", EventRecord, deadband),
    VELMORA_COLUMN("ACTIVATE_DELAY", EventRecord, activateDelay),
    VELMORA_COLUMN("SOUND_NO", EventRecord, soundNo),
    VELMORA_COLUMN("SOUND_REPEAT", EventRecord, soundRepeat),
    VELMORA_COLUMN("INFO_LEVEL", EventRecord, infoLevel),
    VELMORA_COLUMN("GRANT_LEVEL", EventRecord, grantLevel),
    VELMORA_COLUMN("GRANT_MASK", EventRecord, grantMask),
    VELMORA_COLUMN("EVENT_NAME", EventRecord, eventName),
    VELMORA_COLUMN("DESCRIPTION", EventRecord, description),
    VELMORA_COLUMN("BASE_TEXT", EventRecord, baseText),
};

constexpr ConfField kConditionFields[] = {
    VELMORA_COLUMN("CONDITION_NO", ConditionRecord, conditionNo).Required(),
    VELMORA_COLUMN("CONDITION_ID", ConditionRecord, conditionId).Required(),
    VELMORA_COLUMN("IDNO", ConditionRecord, idno).Required(),
    VELMORA_COLUMN("EVENT_NO", ConditionRecord, eventNo),
    VELMORA_COLUMN("CONDITION_TYPE", ConditionRecord, conditionType),
    VELMORA_COLUMN("CONDITION_INDEX", ConditionRecord, conditionIndex),
    VELMORA_COLUMN("SEVERITY", ConditionRecord, severity),
    FlagColumn<ConditionRecord>("F_ACK_REQUIRED", ConditionFlags::AckRequired),
    FlagColumn<ConditionRecord>("F_DISABLED", ConditionFlags::Disabled),
    VELMORA_COLUMN("SOURCE_POINT_NO", ConditionRecord, sourcePointNo),
    VELMORA_COLUMN("STATE_POINT_NO", ConditionRecord, statePointNo),
    VELMORA_COLUMN("LIMIT_POINT_NO", ConditionRecord, limitPointNo),
    VELMORA_COLUMN("LIMIT_VALUE", ConditionRecord, limitValue),
    VELMORA_COLUMN("DEADBAND", ConditionRecord, deadband),
    VELMORA_COLUMN("ACTIVATE_DELAY", ConditionRecord, activateDelay),
    VELMORA_COLUMN("SOUND_NO", ConditionRecord, soundNo),
    VELMORA_COLUMN("SOUND_REPEAT", ConditionRecord, soundRepeat),
    VELMORA_COLUMN("MSG_TEXT", ConditionRecord, msgText),
};

void ChangeFlags(std::span<std::byte> word, std::uint32_t cleared, std::uint32_t set) {
    const std::uint32_t flags = (ByteReader{word}.U32Le() & ~cleared) | set;
    std::ranges::copy(BytesOf(flags), word.begin());
}

std::uint32_t MonoBit(int computer) {
    if (computer == 1) return kMonoABit;
    return computer == 2 ? kMonoBBit : 0;
}

void CopyColumn(const ConfField& field, ByteView value, std::span<std::byte> target) {
    if (field.type == ConfFieldType::Text) {
        std::ranges::fill(target.first(static_cast<std::size_t>(field.width)), std::byte{});
        if (!value.empty()) value = value.first(value.size() - 1);  // whatever was sent, the text ends here
    }
    std::ranges::copy(value, target.begin());
}

}  // namespace

ConfFieldMap RecordFields(const ConfTableDesc& table) {
    switch (table.flag) {
        case TableFlags::Points: return kPointFields;
        case TableFlags::Nodes: return kNodeFields;
        case TableFlags::Devices: return kDeviceFields;
        case TableFlags::Tasks: return kTaskFields;
        case TableFlags::StatusBits: return kStatusBitFields;
        case TableFlags::Programs: return kProgramFields;
        case TableFlags::Schemes: return kSchemeFields;
        case TableFlags::Media: return kMediaFields;
        case TableFlags::Aggregates: return kAggregateFields;
        case TableFlags::Archives: return kArchiveFields;
        case TableFlags::Users: return kUserFields;
        case TableFlags::Severities: return kSeverityFields;
        case TableFlags::Events: return kEventFields;
        case TableFlags::Conditions: return kConditionFields;
        case TableFlags::TimeZone: break;
    }
    return {};
}

void StoreColumn(const ConfField& field, ByteView value, std::span<std::byte> record) {
    const std::span<std::byte> target = record.subspan(field.recordOffset);
    switch (field.use) {
        case ColumnUse::Copy: CopyColumn(field, value, target); break;
        case ColumnUse::Flag: ChangeFlags(target, field.mask, ByteReader{value}.I16Le() != 0 ? field.mask : 0); break;
        case ColumnUse::Mono: ChangeFlags(target, kMonoABit | kMonoBBit, MonoBit(ByteReader{value}.I16Le())); break;
        case ColumnUse::LowHalf: CopyColumn(field, value.first(sizeof(std::uint16_t)), target); break;
    }
}

}  // namespace velmora
