// For tests: a project of the running test's own on the real project server, and what the server refuses with.
#pragma once

#include <gmock/gmock.h>

#include "platform/base/guid.h"
#include "tests/support/project/project_builder.h"

namespace velmora {

// Under a name of its own, since tests that run in one process share a server.
inline ProjectOptions FreshProject(std::string host = {}) {
    return {.name = "Plant" + CreateGUIDIdent().substr(0, 9), .host = std::move(host)};
}

// Empty when the action succeeds.
template <class Action>
std::string RefusalOf(Action action) {
    try {
        action();
        return {};
    } catch (const Exception& error) {
        return error.Message();
    }
}

// Each row of a query as its values with a blank between them.
inline std::vector<std::string> Lines(ProjectBuilder& project, const std::string& sql) {
    std::vector<std::string> lines;
    for (const Record& row : project.Query(sql).rows) {
        std::string& line = lines.emplace_back();
        for (std::size_t i = 0; i < row.Size(); ++i) line += (i == 0 ? "" : " ") + row[i].ToVariant().AsString();
    }
    return lines;
}

}  // namespace velmora
