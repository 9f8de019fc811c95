// A station attached to tables of its own, without a runtime: enough rows of each table for the tests to fill, and
// the session's dialogs and message boxes answered by the test.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/digest/digests.h"
#include "core/digest/password.h"
#include "desktop/operatorview/station.h"
#include "desktop/operatorview/station_lookups.h"
#include "desktop/operatorview/user_session.h"
#include "platform/controls/services/message_box.h"

namespace velmora::test {

class FakeStation {
public:
    static constexpr int kRows = 8;

    FakeStation() {
        tables_.root = &root_;
        tables_.header = &header;
        tables_.points = points;
        tables_.users = users;
        tables_.events = events;
        tables_.conditions = conditions;
        tables_.media = media;
        tables_.devices = devices;
        tables_.nodes = nodes;
        tables_.archives = archives;
        Station().shm = &tables_;
        // The fresh header's cycle does not run: the station's watch forgets the cycle of a node that an earlier test
        // attached to.
        CycleIsMoving(Station().cycle, tables_);
        Station().pointCache.assign(kRows, PointRuntime{});
        Station().settings = {};
        ResetUserSession();
        SessionDialogs() = {.logon =
                                [this](std::string_view prompt, std::string_view name) {
                                    prompts.emplace_back(prompt);
                                    names.emplace_back(name);
                                    return logonAnswer;
                                },
                            .logoff = [] { return std::optional<int>{}; }};
        previousBoxes_ = SetMessageBoxHandler([this](const TMessageBox& box) {
            boxes.push_back(box.text);
            return TModalResult::mrOk;
        });
    }

    ~FakeStation() {
        SetMessageBoxHandler(previousBoxes_);
        SessionDialogs() = {};
        Station().shm = nullptr;
        Station().pointCache.clear();
    }

    UserRecord& AddUser(int row, std::string_view name, std::string_view password) {
        UserRecord& user = users[row];
        user.userNo = row;
        user.userId = 100 + row;
        user.userName = name;
        user.passwd = NewPasswd(MD5ToStr(MD5String(password)));
        user.timeMask = 0xFFFFFF;
        return user;
    }

    PointRecord& AddPoint(int row, std::int32_t id, TBasicType type = TBasicType::Lreal) {
        PointRecord& point = points[row];
        point.pointNo = row;
        point.pointId = id;
        point.daType = type;
        return point;
    }

    // After the rows are filled.
    void Loaded() { Lookups().Build(tables_); }

    std::vector<PointRecord> points = std::vector<PointRecord>(kRows);
    std::vector<UserRecord> users = std::vector<UserRecord>(kRows);
    std::vector<EventRecord> events = std::vector<EventRecord>(kRows);
    std::vector<ConditionRecord> conditions = std::vector<ConditionRecord>(kRows);
    std::vector<MediaRecord> media = std::vector<MediaRecord>(kRows);
    std::vector<DeviceRecord> devices = std::vector<DeviceRecord>(kRows);
    std::vector<NodeRecord> nodes = std::vector<NodeRecord>(kRows);
    std::vector<ArchiveRecord> archives = std::vector<ArchiveRecord>(kRows);

    SegmentHeader header{};
    std::optional<int> logonAnswer;
    std::vector<std::string> prompts;
    std::vector<std::string> names;
    std::vector<std::string> boxes;

private:
    RootEntry root_{};
    TablePointers tables_;
    TMessageBoxHandler previousBoxes_;
};

}  // namespace velmora::test
