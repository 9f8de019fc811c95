// The configuration of a test's node, as rows. Helpers add a row with sensible defaults and return it, to be adjusted
// field by field; a reference stays good for as long as the configuration lives. Change numbers are not the test's
// care.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/bytes.h"
#include "runtime/admin/dbsave/conf_tables.h"

namespace velmora {

// One level of a device chain: `{kLine, 1, "Speed=9600"}`, or with a text for its address `{kHost, "127.0.0.1"}`.
struct DeviceRow {
    DeviceRow(int type, int index = 0, std::string_view optionText = {})
        : hwType{type}, nIndex{index}, options{optionText} {}
    DeviceRow(int type, std::string_view address, std::string_view optionText = {})
        : hwType{type}, indexType{DeviceIndexType::Text}, sIndex{address}, options{optionText} {}

    int hwType;
    DeviceIndexType indexType = DeviceIndexType::Number;
    int nIndex = 0;
    std::string sIndex;
    std::string options;
};

class NodeConfig {
public:
    static constexpr int kDefaultCycleMs = 20;
    static constexpr int kIdBase = 1000;  // a row's ID is this plus its number, so that mixing them up shows

    // A project of one node, at 127.0.0.1.
    explicit NodeConfig(int nodeId = 1);

    std::string projectGuid = "{7E570000-0000-4000-8000-000000000001}";
    std::string timeZone;  // POSIX text; empty for the computer's own

    // The node that runs this configuration. The helpers below give their rows to it.
    int NodeId() const { return nodeId_; }
    NodeRecord& OwnNode();
    NodeRecord& AddNode(int nodeId, std::string_view address = "127.0.0.1");

    // The same project as another of its nodes sees it: without this node's tasks and programs.
    NodeConfig SeenFrom(int nodeId) const;

    // A HARD task, last in its group. The kind is its TASK_ID (core/install/task_kinds.cpp).
    TaskRecord& AddTask(int kind, TaskGroup group = TaskGroup::Calc, std::string_view options = {});

    // A virtual point: no device, range 0..100, published everywhere.
    PointRecord& AddPoint(std::string_view name, TBasicType type = TBasicType::Lreal);

    // Adds the levels from the top down and returns the last. A level above the last that exists already, with the
    // same parent, type and address, is shared and keeps its options.
    DeviceRecord& AddChain(const std::vector<DeviceRow>& levels, DeviceGroup group = DeviceGroup::IoDevice);
    DeviceRecord& AddDevice(const DeviceRecord& parent, const DeviceRow& level);

    // A point bound to a channel, which takes the point's direction and value type. An input or diagnostic point
    // names its device, and an output's device names the point. A point that a data server's master commands is an
    // input.
    PointRecord& AddInput(std::string_view name, TBasicType type, DeviceRecord& channel);
    PointRecord& AddOutput(std::string_view name, TBasicType type, DeviceRecord& channel);
    PointRecord& AddDiagnostic(std::string_view name, DeviceRecord& device);

    // Makes a channel of a data server refer to a point that stays bound as it was.
    static DeviceRecord& Publish(const PointRecord& point, DeviceRecord& channel, IoType direction = IoType::Output);

    EventRecord& AddEvent(std::string_view name, EventType type, const PointRecord& source);
    ConditionRecord& AddCondition(const EventRecord& event, ConditionType type, double limit = 0, int severity = 500);

    ProgramRecord& AddProgram(std::string_view name, ByteView image);  // runs after those added before
    SchemeRecord& AddScheme(std::string_view name, std::string_view source);
    MediaRecord& AddMedia(std::string_view name, MediaType type, ByteView content);

    // Replace the blob, with its size and CRC.
    void SetBlob(ProgramRecord& program, ByteView image);
    void SetBlob(SchemeRecord& scheme, std::string_view source);
    void SetBlob(MediaRecord& media, ByteView content);

    // A row of any table, with only its number and ID set: `config.Add<UserRecord>().userName = "operator";`
    template <class Record>
    Record& Add() {
        return *reinterpret_cast<Record*>(AddRow(ConfTableOf<Record>()));
    }

    template <class Record>
    Record& Get(int number) {
        return *reinterpret_cast<Record*>(rows_[ConfTableOf<Record>().Number()].at(number - 1).data());
    }

    // Frees the row's slot; later rows keep their numbers.
    template <class Record>
    static void Remove(Record& row) {
        reinterpret_cast<RecordKey&>(row).no = 0;
    }

    // Row number n has the index n - 1.
    const std::deque<Bytes>& Rows(const ConfTableDesc& table) const { return rows_[table.Number()]; }
    ByteView Blob(const ConfTableDesc& table, int number) const;

private:
    std::byte* AddRow(const ConfTableDesc& table);
    DeviceRecord& AddLevel(int parentNo, DeviceGroup group, const DeviceRow& level);
    DeviceRecord* FindLevel(int parentNo, DeviceGroup group, const DeviceRow& level);
    PointRecord& AddBoundPoint(std::string_view name, TBasicType type, IoType direction, DeviceRecord& device);
    void StoreBlob(TableFlags table, int number, ByteView content);

    int nodeId_;
    ByTableNumber<std::deque<Bytes>> rows_;
    ByTableNumber<std::map<int, Bytes>> blobs_;
};

}  // namespace velmora
