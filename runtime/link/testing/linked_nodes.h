// For tests and benchmarks of nodes that talk to each other: their tasks, and the records of their data files.
// Whoever starts such a node NEEDS queuebroker, controlmgr, nodesync and tasksignal.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/os/files.h"
#include "tests/support/node/test_node.h"

namespace velmora {

constexpr int kQueueBrokerKind = 2;
constexpr int kControlManagerKind = 57;
constexpr int kPointClientKind = 55;
constexpr int kPointServerKind = 56;
constexpr int kEventClientKind = 86;
constexpr int kEventServerKind = 87;

// What the workbench gives a new node.
constexpr std::string_view kNewNodeEnvironment =
    "DataPort=8710\nEventPort=8711\nDirectPort=8712\nConnectTimeout=10000\nWriteTimeout=1000\nKeepAliveTimeout=10000";

// The project as one of its nodes runs it.
inline NodeConfig WithLinkTasks(const NodeConfig& project, int nodeId, std::string_view archiveOptions = {}) {
    NodeConfig config = project.SeenFrom(nodeId);
    config.AddTask(kPointClientKind, TaskGroup::Input, archiveOptions);
    config.AddTask(kEventClientKind, TaskGroup::Input, archiveOptions);
    config.AddTask(kControlManagerKind, TaskGroup::Calc);
    config.AddTask(kQueueBrokerKind, TaskGroup::Link);
    config.AddTask(kPointServerKind, TaskGroup::Link);
    config.AddTask(kEventServerKind, TaskGroup::Link);
    return config;
}

// Sorted.
inline std::vector<std::string> FileNames(const std::filesystem::path& folder, std::string_view suffix = {}) {
    std::vector<std::string> names;
    std::error_code absent;
    for (const auto& entry : std::filesystem::directory_iterator{folder, absent}) {
        if (std::string name = entry.path().filename(); name.ends_with(suffix)) names.push_back(std::move(name));
    }
    std::ranges::sort(names);
    return names;
}

struct ArchivedPoint {
    int pointNo = 0;
    int nodeId = 0;
    double value = 0;
    double time = 0;
    int status = 0;
};

// The whole records of a folder's POINT files, oldest first.
inline std::vector<ArchivedPoint> ArchivedPoints(const std::filesystem::path& folder) {
    constexpr std::size_t kRecordSize = 220;
    constexpr std::size_t kNodeColumn = 12;
    constexpr std::size_t kTimeColumn = 60;
    constexpr std::size_t kStatusColumn = 84;
    constexpr std::size_t kValueColumn = 102;
    std::vector<ArchivedPoint> points;
    for (const std::string& name : FileNames(folder, ".pnt")) {
        const std::string content = ReadWholeFile(folder / name).value_or("");
        for (std::size_t at = 0; at + kRecordSize <= content.size(); at += kRecordSize) {
            const char* record = &content[at];
            points.push_back({std::atoi(record), std::atoi(record + kNodeColumn), std::atof(record + kValueColumn),
                              std::atof(record + kTimeColumn), std::atoi(record + kStatusColumn)});
        }
    }
    return points;
}

// Of every record of a folder's EVENT files but their closing records, the columns up to the message, oldest first.
inline std::vector<std::string> ArchivedEvents(const std::filesystem::path& folder) {
    constexpr std::size_t kRecordSize = 582;
    constexpr std::size_t kMessageColumn = 126;
    std::vector<std::string> events;
    for (const std::string& name : FileNames(folder, ".evt")) {
        const std::string content = ReadWholeFile(folder / name).value_or("");
        for (std::size_t at = 0; at + kRecordSize <= content.size(); at += kRecordSize) {
            if (std::atoi(&content[at]) != 0) events.push_back(content.substr(at, kMessageColumn));
        }
    }
    return events;
}

}  // namespace velmora
