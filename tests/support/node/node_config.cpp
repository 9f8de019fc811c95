#include "tests/support/node/node_config.h"

#include "core/digest/crc.h"
#include "core/install/task_kinds.h"

namespace velmora {
namespace {

constexpr int kTaskWaitMs = 1000;
constexpr double kRangeTop = 100;
constexpr FlagSet<InvalidRule> kEveryFault = InvalidRule::Gradient | InvalidRule::ShortCircuit |
                                             InvalidRule::SensorBreak | InvalidRule::IoError |
                                             InvalidRule::ConfigError | InvalidRule::IoDisabled;
constexpr PointStatusWord kOperatorBits =
    PointStatus::Masked | PointStatus::Invalid | PointStatus::Simulated | PointStatus::Test;

}  // namespace

NodeConfig::NodeConfig(int nodeId) : nodeId_{nodeId} {
    AddNode(nodeId);
}

NodeRecord& NodeConfig::OwnNode() {
    int number = 1;
    while (Get<NodeRecord>(number).nodeId != nodeId_) ++number;
    return Get<NodeRecord>(number);
}

NodeRecord& NodeConfig::AddNode(int nodeId, std::string_view address) {
    NodeRecord& node = Add<NodeRecord>();
    node.nodeId = nodeId;
    node.nodeType = NodeType::Plc;
    node.nodeOs = NodeOs::Win32;
    node.nodeName = "Node" + std::to_string(nodeId);
    node.tcpA1 = address;
    node.cycleSize = kDefaultCycleMs;
    return node;
}

NodeConfig NodeConfig::SeenFrom(int nodeId) const {
    NodeConfig other = *this;
    other.nodeId_ = nodeId;
    for (const TableFlags table : {TableFlags::Tasks, TableFlags::Programs}) {
        other.rows_[TableNumber(table)].clear();
        other.blobs_[TableNumber(table)].clear();
    }
    return other;
}

TaskRecord& NodeConfig::AddTask(int kind, TaskGroup group, std::string_view options) {
    TaskRecord& task = Add<TaskRecord>();
    task.taskId = kind;
    task.taskName = VelGetTaskName(kind);
    task.options = options;
    task.groupId = group;
    task.groupIndex = task.taskNo;
    task.waitMode = TaskWaitMode::Hard;
    task.waitTime = kTaskWaitMs;
    return task;
}

PointRecord& NodeConfig::AddPoint(std::string_view name, TBasicType type) {
    PointRecord& point = Add<PointRecord>();
    point.ioType = IoType::Virtual;
    point.daType = type;
    point.nodeNo = OwnNode().nodeNo;
    point.euMax = kRangeTop;
    point.infoLevel = InfoLevel::ExternalSystems;
    point.statFalseSet = kEveryFault;
    point.statFalseClr = kEveryFault;
    point.statControl = kOperatorBits;
    point.pointName = name;
    return point;
}

DeviceRecord& NodeConfig::AddChain(const std::vector<DeviceRow>& levels, DeviceGroup group) {
    int parentNo = 0;
    for (const DeviceRow& level : std::span{levels}.first(levels.size() - 1)) {
        const DeviceRecord* shared = FindLevel(parentNo, group, level);
        parentNo = shared ? shared->deviceNo : AddLevel(parentNo, group, level).deviceNo;
    }
    return AddLevel(parentNo, group, levels.back());
}

DeviceRecord& NodeConfig::AddDevice(const DeviceRecord& parent, const DeviceRow& level) {
    return AddLevel(parent.deviceNo, parent.ieType, level);
}

DeviceRecord& NodeConfig::AddLevel(int parentNo, DeviceGroup group, const DeviceRow& level) {
    DeviceRecord& device = Add<DeviceRecord>();
    device.nodeNo = OwnNode().nodeNo;
    device.parentNo = parentNo;
    device.ieType = group;
    device.hwType = level.hwType;
    device.indexType = level.indexType;
    device.nIndex = level.nIndex;
    device.sIndex = level.sIndex;
    device.options = level.options;
    device.deviceName = "Device" + std::to_string(device.deviceNo);
    return device;
}

DeviceRecord* NodeConfig::FindLevel(int parentNo, DeviceGroup group, const DeviceRow& level) {
    for (Bytes& row : rows_[TableNumber(TableFlags::Devices)]) {
        DeviceRecord& device = *reinterpret_cast<DeviceRecord*>(row.data());
        const bool samePlace =
            device.nodeNo == OwnNode().nodeNo && device.parentNo == parentNo && device.ieType == group;
        const bool sameAddress = device.nIndex == level.nIndex && device.sIndex.View() == level.sIndex;
        if (device.deviceNo != 0 && samePlace && device.hwType == level.hwType && sameAddress) return &device;
    }
    return nullptr;
}

PointRecord& NodeConfig::AddInput(std::string_view name, TBasicType type, DeviceRecord& channel) {
    return AddBoundPoint(name, type, IoType::Input, channel);
}

PointRecord& NodeConfig::AddOutput(std::string_view name, TBasicType type, DeviceRecord& channel) {
    return AddBoundPoint(name, type, IoType::Output, channel);
}

PointRecord& NodeConfig::AddDiagnostic(std::string_view name, DeviceRecord& device) {
    PointRecord& point = AddPoint(name, TBasicType::Bool);
    point.ioType = IoType::Diagnostic;
    point.deviceNo = device.deviceNo;
    return point;
}

PointRecord& NodeConfig::AddBoundPoint(std::string_view name, TBasicType type, IoType direction, DeviceRecord& device) {
    PointRecord& point = AddPoint(name, type);
    point.ioType = direction;
    device.ioType = direction;
    device.daType = type;
    if (direction == IoType::Input) {
        point.deviceNo = device.deviceNo;
    } else {
        device.pointNo = point.pointNo;
    }
    return point;
}

DeviceRecord& NodeConfig::Publish(const PointRecord& point, DeviceRecord& channel, IoType direction) {
    channel.pointNo = point.pointNo;
    channel.ioType = direction;
    channel.daType = point.daType;
    return channel;
}

EventRecord& NodeConfig::AddEvent(std::string_view name, EventType type, const PointRecord& source) {
    EventRecord& event = Add<EventRecord>();
    event.eventType = type;
    event.nodeNo = OwnNode().nodeNo;
    event.sourcePointNo = source.pointNo;
    event.infoLevel = InfoLevel::ExternalSystems;
    event.eventName = name;
    event.baseText = name;
    return event;
}

ConditionRecord& NodeConfig::AddCondition(const EventRecord& event, ConditionType type, double limit, int severity) {
    ConditionRecord& condition = Add<ConditionRecord>();
    condition.eventNo = event.eventNo;
    condition.conditionType = type;
    condition.conditionIndex = condition.conditionNo;
    condition.severity = severity;
    condition.limitValue = limit;
    return condition;
}

ProgramRecord& NodeConfig::AddProgram(std::string_view name, ByteView image) {
    ProgramRecord& program = Add<ProgramRecord>();
    program.programName = name;
    program.execIndex = program.programNo;
    SetBlob(program, image);
    return program;
}

SchemeRecord& NodeConfig::AddScheme(std::string_view name, std::string_view source) {
    SchemeRecord& scheme = Add<SchemeRecord>();
    scheme.schemeName = name;
    scheme.windowType = SchemeWindowType::Main;
    SetBlob(scheme, source);
    return scheme;
}

MediaRecord& NodeConfig::AddMedia(std::string_view name, MediaType type, ByteView content) {
    MediaRecord& media = Add<MediaRecord>();
    media.mediaName = name;
    media.mediaType = type;
    SetBlob(media, content);
    return media;
}

void NodeConfig::SetBlob(ProgramRecord& program, ByteView image) {
    program.sicSize = static_cast<std::int32_t>(image.size());
    program.sicCrc32 = Crc32(image);
    StoreBlob(TableFlags::Programs, program.programNo, image);
}

void NodeConfig::SetBlob(SchemeRecord& scheme, std::string_view source) {
    scheme.srcSize = static_cast<std::int32_t>(source.size());
    scheme.srcCrc32 = Crc32String(source);
    StoreBlob(TableFlags::Schemes, scheme.schemeNo, AsBytes(source));
}

void NodeConfig::SetBlob(MediaRecord& media, ByteView content) {
    media.fileSize = static_cast<std::int32_t>(content.size());
    media.fileCrc32 = Crc32(content);
    StoreBlob(TableFlags::Media, media.mediaNo, content);
}

void NodeConfig::StoreBlob(TableFlags table, int number, ByteView content) {
    blobs_[TableNumber(table)][number].assign(content.begin(), content.end());
}

ByteView NodeConfig::Blob(const ConfTableDesc& table, int number) const {
    const std::map<int, Bytes>& blobs = blobs_[table.Number()];
    return blobs.contains(number) ? ByteView{blobs.at(number)} : ByteView{};
}

std::byte* NodeConfig::AddRow(const ConfTableDesc& table) {
    std::deque<Bytes>& rows = rows_[table.Number()];
    std::byte* row = rows.emplace_back(static_cast<std::size_t>(table.recordSize)).data();
    const int number = static_cast<int>(rows.size());
    *reinterpret_cast<RecordKey*>(row) = {.no = number, .id = kIdBase + number};
    return row;
}

}  // namespace velmora
