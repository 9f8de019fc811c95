#include "desktop/workbench/tree/devices/device_transfer.h"

#include <unordered_map>
#include <unordered_set>

#include "desktop/workbench/server/module_tables.h"
#include "desktop/workbench/tree/devices/device_names.h"
#include "desktop/workbench/tree/editing/item_edits.h"
#include "desktop/workbench/tree/editing/payload.h"
#include "platform/base/exception_handler.h"
#include "platform/base/format.h"
#include "platform/base/number_text.h"
#include "platform/base/scope_exit.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::string_view kHeader = "Header";
constexpr std::string_view kDeviceSection = "Device";
constexpr std::string_view kPointListSection = "PointList";
constexpr std::string_view kCountKey = "DeviceCount";
constexpr std::string_view kMissingDevice = "Устройство не существует.\rВозможно, оно удалено другим пользователем"_cp;

constexpr int kDevicesAdded = TreeChangeCode(TreeTable::Devices, TreeChange::Added);
// Devices number their moves apart from the other tables.
constexpr int kDevicesToNode = 135;
constexpr int kDevicesToParent = 136;
constexpr int kDeviceDuplicated = 137;
constexpr int kPointsAdded = TreeChangeCode(TreeTable::Points, TreeChange::Added);

// Fields that the data set computes from other rows: a paste must not write them back.
constexpr std::string_view kComputedFields[] = {"POINT_IN", "POINT_OUT", "DISPLAY_NAME"};

// Automatic addressing that the copy must take afresh: 1, 3 and 5 become 2, 4 and 6.
void RaiseAutoIndex(FieldLines& lines) {
    const std::int32_t mode = FieldLineInteger(lines, "F_AUTOINDEX");
    if (mode == 1 || mode == 3 || mode == 5) SetFieldLine(lines, "F_AUTOINDEX", std::to_string(mode + 1));
}

void Notify(TVelServerModule& module, TDataSet& rows, int code, std::int32_t parent, std::int32_t item) {
    module.Callback().NotifyChange(&rows, code, item, parent);
}

// The direct children of every device, in data set order, read in one pass.
class DeviceChildren {
public:
    explicit DeviceChildren(TClientDataSet2& devices) {
        rows_.CloneCursor(devices, /*reset=*/true);
        for (rows_.First(); !rows_.Eof(); rows_.Next()) {
            const TField& parent = rows_.FieldByName("PARENT_ID");
            const std::int32_t parentId = parent.IsNull() ? 0 : parent.AsInteger();
            children_[parentId].push_back({rows_.FieldByName("DEVICE_ID").AsInteger(), rows_.GetBookmark()});
        }
    }

    struct Child {
        std::int32_t id;
        TBookmark bookmark;
    };

    const std::vector<Child>& Of(std::int32_t deviceId) const {
        static const std::vector<Child> kNone;
        const auto found = children_.find(deviceId);
        return found == children_.end() ? kNone : found->second;
    }

    // Each generation below the device after the one above it, children in data set order.
    template <class Visit>
    void Descendants(std::int32_t deviceId, Visit&& visit) const {
        const std::vector<Child>& first = Of(deviceId);
        for (const Child& child : first) visit(child, deviceId);
        for (const Child& child : first) Descendants(child.id, visit);
    }

    TClientDataSet2& Rows() { return rows_; }

private:
    TClientDataSet2 rows_;
    std::unordered_map<std::int32_t, std::vector<Child>> children_;
};

// The input point names are computed for views only; the payload carries them in full.
void WriteDevice(TVelServerModule& module, TClientDataSet2& rows, TBookmark bookmark, int& count, FieldLines& lines) {
    rows.GotoBookmark(bookmark);
    FieldLines section;
    module.WriteRecordSection(rows, PayloadReader::Numbered(kDeviceSection, ++count), section);
    std::string inputs;
    module.GetDevicePointNames(rows.FieldByName("DEVICE_ID").AsInteger(), inputs);
    SetFieldLine(section, "POINT_IN", inputs);
    lines.insert(lines.end(), section.begin(), section.end());
}

std::string FirstDeviceName(const PayloadReader& payload) {
    const std::string section = PayloadReader::Numbered(kDeviceSection, 1);
    return DeviceDisplayName({.deviceName = payload.Value(section, "DEVICE_NAME"),
                              .hwName = payload.Value(section, "HW_NAME"),
                              .indexType = payload.Integer(section, "INDEX_TYPE", 0),
                              .nIndex = payload.Integer(section, "N_INDEX", 0),
                              .sIndex = payload.Value(section, "S_INDEX")});
}

// The points of this project named in a device's input point list.
std::vector<std::int32_t> NamedPoints(TVelServerModule& module, std::string_view names) {
    std::vector<std::int32_t> points;
    for (const std::string_view name : SplitDelimited(names, ';')) {
        std::int32_t pointId = 0;
        if (!Trim(name).empty() && module.FindPointId(Trim(name), pointId)) points.push_back(pointId);
    }
    return points;
}

void LinkInputPoints(TVelServerModule& module, const std::vector<std::pair<std::int32_t, std::string>>& inputs,
                     std::int32_t nodeId) {
    TClientDataSet2& points = module.DataSet("CFG_POINTS");
    module.RefreshDataSet(points);
    bool changed = false;
    UndoingOnFailure(points, [&] {
        for (const auto& [deviceId, names] : inputs) {
            for (const std::int32_t pointId : NamedPoints(module, names)) {
                if (!points.Locate("POINT_ID", pointId)) continue;
                points.Edit();
                points.FieldByName("NODE_ID").SetValue(nodeId);
                points.FieldByName("DEVICE_ID").SetValue(deviceId);
                points.Post();
                changed = true;
            }
        }
        if (changed) points.ApplyUpdates();
    });
}

}  // namespace

TransferKind DeviceTransferKind(std::int32_t ieType) {
    return ieType == 2 ? TransferKind::Server : TransferKind::Device;
}

FieldLines CopyDevicesToList(TVelServerModule& module, std::span<const TBookmark> devices, std::int32_t ieType) {
    FieldLines lines;
    module.WriteHeaderSection(DeviceTransferKind(ieType), lines);
    lines.push_back(std::string{kCountKey} + "=0");
    const std::size_t countLine = lines.size() - 1;
    DeviceChildren tree{module.DataSet("CFG_DEVICES")};
    TClientDataSet2& rows = tree.Rows();
    int count = 0;
    for (const TBookmark bookmark : devices) {
        WriteDevice(module, rows, bookmark, count, lines);
        const std::int32_t id = rows.FieldByName("DEVICE_ID").AsInteger();
        tree.Descendants(id, [&](const DeviceChildren::Child& child, std::int32_t) {
            WriteDevice(module, rows, child.bookmark, count, lines);
        });
    }
    lines[countLine] = std::string{kCountKey} + "=" + std::to_string(count);
    module.WritePointListSection(kPointListSection, lines);
    return lines;
}

int PasteDevices(TVelServerModule& module, const FieldLines& lines, const DeviceTarget& target,
                 const DeviceTransferReport& report) {
    const PayloadReader payload{lines};
    const int count = payload.Integer(kHeader, kCountKey, 0);
    if (count <= 0) return 0;
    module.OpenProject();
    TClientDataSet2& devices = module.DataSet("CFG_DEVICES");
    module.RefreshDataSet(module.DataSet("INF_DEVICES"));
    module.RefreshDataSet(devices);
    const bool foreign = payload.Value(kHeader, "ProjectGUID") != module.ProjectGUID();

    const std::string first = PayloadReader::Numbered(kDeviceSection, 1);
    if (target.catalogAllowed && !target.catalogAllowed(payload.Integer(first, "ADDR_ID", 0))) {
        throw Exception{Format("Устройство \"%s\" не может быть вставлено в устройство \"%s\""_cp,
                               FirstDeviceName(payload), target.displayName)};
    }

    std::unordered_map<std::int32_t, std::int32_t> pointIds;  // old POINT_ID to this project's, foreign only
    std::unordered_map<std::int32_t, std::int32_t> newIds;    // old DEVICE_ID to new
    std::unordered_set<std::int32_t> tasks;
    std::vector<std::pair<std::int32_t, std::string>> inputs;  // new DEVICE_ID and its input point names
    {
        ProjectTransaction transaction{module};
        const std::vector<std::int32_t> ids = NewRecordIds(module, "PROC_NEW_DEVICE_ID", count);
        if (foreign) {
            for (const auto& [oldId, name] : ReadIdSection(payload, kPointListSection)) {
                std::int32_t pointId = 0;
                pointIds[oldId] = module.FindPointIdByName(name, pointId) ? pointId : 0;
            }
        }
        for (int i = 1; i <= count; ++i) {
            FieldLines row = payload.Section(PayloadReader::Numbered(kDeviceSection, i));
            const std::int32_t oldId = FieldLineInteger(row, "DEVICE_ID");
            const std::int32_t oldParent = FieldLineInteger(row, "PARENT_ID");
            const std::int32_t newId = ids[i - 1];
            std::int32_t point = 0;
            if (foreign) {
                const auto mapped = pointIds.find(FieldLineInteger(row, "POINT_ID"));
                point = mapped == pointIds.end() ? 0 : mapped->second;
                inputs.emplace_back(newId, FieldLineValue(row, "POINT_IN"));
            }
            SetFieldLine(row, "POINT_ID", std::to_string(point));
            SetFieldLine(row, "NODE_ID", std::to_string(target.nodeId));
            const auto parent = newIds.find(oldParent);
            SetFieldLine(row, "PARENT_ID", std::to_string(parent == newIds.end() ? target.parentId : parent->second));
            RaiseAutoIndex(row);
            SetFieldLine(row, "CONFIG_ID", "1");
            SetFieldLine(row, "DEVICE_NO", "0");
            for (const std::string_view field : kComputedFields) RemoveFieldLine(row, field);
            std::int32_t taskId = 0;
            module.InsertDevice(newId, row, &taskId);
            newIds[oldId] = newId;
            if (taskId != 0) tasks.insert(taskId);
        }
        transaction.Apply(devices);
        transaction.Commit();
    }
    Notify(module, devices, kDevicesAdded, target.parentId, 0);

    if (foreign) {
        try {
            LinkInputPoints(module, inputs, target.nodeId);
        } catch (const std::exception& error) {
            report("Не удается связать входные точки с устройством:\r\r%s."_cp, error);
        }
    }
    for (const std::int32_t task : tasks) {
        try {
            module.AddTask(task, target.nodeId);
        } catch (const std::exception& error) {
            report("Не удается добавить задачу ввода-вывода для нового устройства:\r\r%s."_cp, error);
        }
    }
    return count;
}

std::int32_t DuplicateDevice(TVelServerModule& module, std::int32_t deviceId, bool withPoints) {
    module.OpenProject();
    TClientDataSet2& devices = module.DataSet("CFG_DEVICES");
    TClientDataSet2& points = module.DataSet("CFG_POINTS");
    if (!devices.Locate("DEVICE_ID", deviceId)) throw Exception{std::string{kMissingDevice}};
    const TField& parentField = devices.FieldByName("PARENT_ID");
    const std::int32_t parentId = parentField.IsNull() ? 0 : parentField.AsInteger();

    struct Copy {
        std::int32_t oldId, newId, oldOutput, newOutput;
    };
    std::vector<Copy> copies;
    DeviceChildren tree{devices};
    std::vector<std::pair<DeviceChildren::Child, std::int32_t>> order{{{deviceId, devices.GetBookmark()}, parentId}};
    tree.Descendants(
        deviceId, [&](const DeviceChildren::Child& child, std::int32_t parent) { order.emplace_back(child, parent); });
    {
        ProjectTransaction transaction{module};
        const std::vector<std::int32_t> ids =
            NewRecordIds(module, "PROC_NEW_DEVICE_ID", static_cast<std::int32_t>(order.size()));
        std::unordered_map<std::int32_t, std::int32_t> newIds;
        for (std::size_t i = 0; i < order.size(); ++i) {
            const auto& [source, oldParent] = order[i];
            devices.GotoBookmark(source.bookmark);
            FieldLines row;
            DataSetToStrings(devices, row);
            const auto parent = newIds.find(oldParent);
            SetFieldLine(row, "DEVICE_NO", "0");
            SetFieldLine(row, "PARENT_ID", std::to_string(parent == newIds.end() ? oldParent : parent->second));
            const std::int32_t output = FieldLineInteger(row, "POINT_ID");
            SetFieldLine(row, "POINT_ID", "0");
            RaiseAutoIndex(row);
            for (const std::string_view field : kComputedFields) RemoveFieldLine(row, field);
            module.InsertDevice(ids[i], row);
            newIds[source.id] = ids[i];
            copies.push_back({source.id, ids[i], output, 0});
        }
        transaction.Apply(devices);

        if (withPoints) {
            try {
                module.RefreshDataSet(points);
                std::unordered_map<std::int32_t, std::int32_t> copyOf;  // source device to its copy
                std::unordered_set<std::int32_t> outputs;
                for (const Copy& copy : copies) {
                    copyOf[copy.oldId] = copy.newId;
                    if (copy.oldOutput != 0) outputs.insert(copy.oldOutput);
                }
                struct Linked {
                    std::int32_t pointId, newDevice;
                    bool justCopied;
                };
                std::vector<Linked> linked;
                for (points.First(); !points.Eof(); points.Next()) {
                    const TField& device = points.FieldByName("DEVICE_ID");
                    const auto copy = device.IsNull() ? copyOf.end() : copyOf.find(device.AsInteger());
                    if (copy == copyOf.end()) continue;
                    linked.push_back({points.FieldByName("POINT_ID").AsInteger(), copy->second,
                                      points.FieldByName("POINT_NO").AsInteger() == 0});
                }
                const auto withOutput = std::ranges::count_if(copies, [](const Copy& c) { return c.oldOutput != 0; });
                const std::vector<std::int32_t> pointIds = NewRecordIds(
                    module, "PROC_NEW_POINT_ID", static_cast<std::int32_t>(withOutput + std::ssize(linked)));
                std::size_t next = 0;
                for (Copy& copy : copies) {
                    if (copy.oldOutput == 0) continue;
                    copy.newOutput = module.CopyPoint(0, 0, pointIds[next++], copy.oldOutput);
                }
                for (const Linked& point : linked) {
                    if (point.justCopied) {
                        if (!points.Locate("POINT_ID", point.pointId)) continue;
                        points.Edit();
                        points.FieldByName("DEVICE_ID").SetValue(point.newDevice);
                        points.Post();
                    } else if (!outputs.contains(point.pointId)) {
                        module.CopyPoint(0, point.newDevice, pointIds[next++], point.pointId);
                    }
                }
                transaction.Apply(points);
                for (const Copy& copy : copies) {
                    if (copy.newOutput == 0 || !devices.Locate("DEVICE_ID", copy.newId)) continue;
                    devices.Edit();
                    devices.FieldByName("POINT_ID").SetValue(copy.newOutput);
                    devices.Post();
                }
                transaction.Apply(devices);
            } catch (const std::exception& error) {
                throw Exception{std::string{"Ошибка дублирования точек устройства.\r"_cp} + error.what()};
            }
        }
        transaction.Commit();
    }
    const std::int32_t newId = copies.front().newId;
    if (!devices.Locate("DEVICE_ID", newId)) return 0;
    Notify(module, devices, kDevicesAdded, parentId, newId);
    Notify(module, devices, kDeviceDuplicated, 0, newId);
    if (withPoints) Notify(module, points, kPointsAdded, 0, 0);
    return newId;
}

namespace {

struct Placement {
    std::int32_t nodeId = 0, parentId = 0, taskId = 0;
};

Placement PlaceRow(TClientDataSet2& devices, std::int32_t nodeId, std::int32_t parentId) {
    const auto read = [&](std::string_view field) {
        const TField& value = devices.FieldByName(field);
        return value.IsNull() ? 0 : value.AsInteger();
    };
    const Placement old{read("NODE_ID"), read("PARENT_ID"), read("TASK_ID")};
    devices.Edit();
    devices.FieldByName("NODE_ID").SetValue(nodeId);
    devices.FieldByName("PARENT_ID").SetValue(parentId);
    devices.Post();
    return old;
}

// The server moves descendants and linked points with the device; the cached rows follow without a change log.
void FollowNode(TVelServerModule& module, const std::vector<std::int32_t>& moved, std::int32_t nodeId) {
    RunIgnoringExceptions([&] {
        TClientDataSet2& devices = module.DataSet("CFG_DEVICES");
        TClientDataSet2& points = module.DataSet("CFG_POINTS");
        DeviceChildren tree{devices};
        std::unordered_set<std::int32_t> all;
        for (const std::int32_t id : moved) {
            all.insert(id);
            tree.Descendants(id, [&](const DeviceChildren::Child& child, std::int32_t) { all.insert(child.id); });
        }
        const auto retag = [&](TClientDataSet2& rows, std::string_view key) {
            if (!rows.Active()) return;
            const bool logging = rows.LogChanges();
            rows.SetLogChanges(false);
            const ScopeExit restore{[&] { rows.SetLogChanges(logging); }};
            for (rows.First(); !rows.Eof(); rows.Next()) {
                const TField& field = rows.FieldByName(key);
                if (field.IsNull() || !all.contains(field.AsInteger())) continue;
                if (rows.FieldByName("NODE_ID").AsInteger() == nodeId) continue;
                rows.Edit();
                rows.FieldByName("NODE_ID").SetValue(nodeId);
                rows.Post();
            }
        };
        retag(devices, "DEVICE_ID");
        retag(points, "DEVICE_ID");
    });
}

void AddTaskQuietly(TVelServerModule& module, std::int32_t taskId, std::int32_t nodeId) {
    if (taskId != 0) RunIgnoringExceptions([&] { module.AddTask(taskId, nodeId); });
}

}  // namespace

void MoveDevice(TVelServerModule& module, std::int32_t deviceId, std::int32_t nodeId, std::int32_t parentId) {
    TClientDataSet2& devices = module.DataSet("CFG_DEVICES");
    if (!devices.Locate("DEVICE_ID", deviceId)) throw Exception{std::string{kMissingDevice}};
    Placement old;
    UndoingOnFailure(devices, [&] {
        old = PlaceRow(devices, nodeId, parentId);
        devices.ApplyUpdates();
    });
    AddTaskQuietly(module, old.taskId, nodeId);
    if (old.nodeId != nodeId) {
        FollowNode(module, {deviceId}, nodeId);
        Notify(module, devices, kDevicesToNode, -old.nodeId, deviceId);
        Notify(module, devices, kDevicesToNode, nodeId, deviceId);
    }
    if (old.parentId != parentId) {
        Notify(module, devices, kDevicesToParent, -old.parentId, deviceId);
        Notify(module, devices, kDevicesToParent, parentId, deviceId);
    }
}

void MoveDevices(TVelServerModule& module, std::span<const TBookmark> rows, std::int32_t nodeId,
                 std::int32_t parentId) {
    if (rows.empty()) return;
    TClientDataSet2& devices = module.DataSet("CFG_DEVICES");
    std::vector<Placement> old;
    std::vector<std::int32_t> moved;
    UndoingOnFailure(devices, [&] {
        for (const TBookmark bookmark : rows) {
            devices.GotoBookmark(bookmark);
            moved.push_back(devices.FieldByName("DEVICE_ID").AsInteger());
            old.push_back(PlaceRow(devices, nodeId, parentId));
        }
        devices.ApplyUpdates();
    });
    for (const Placement& placement : old) AddTaskQuietly(module, placement.taskId, nodeId);
    if (old.front().nodeId != nodeId) {
        FollowNode(module, moved, nodeId);
        Notify(module, devices, kDevicesToNode, -old.front().nodeId, 0);
        Notify(module, devices, kDevicesToNode, nodeId, 0);
    }
    if (old.front().parentId != parentId) {
        Notify(module, devices, kDevicesToParent, -old.front().parentId, 0);
        Notify(module, devices, kDevicesToParent, parentId, 0);
    }
}

}  // namespace velmora
