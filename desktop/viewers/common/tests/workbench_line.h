// The command line with which the workbench starts an archive viewer on an archive of a project: the eleven switches,
// the empty ones as their names alone, the node's address as the project gives it. For tests and benchmarks alike.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/cp1251.h"
#include "tests/support/project/project_builder.h"

namespace velmora {

inline std::vector<std::string> WorkbenchLine(const std::filesystem::path& program, const ProjectBuilder& project,
                                              std::int32_t node, const BuiltArchive& archive) {
    return {program.string(),
            "/ServerName=",
            "/ProjectGUID=" + project.Guid(),
            "/ProjectName=" + ToUtf8(project.Name()),
            "/NodeId=" + std::to_string(node),
            "/NodeName=plc",
            "/NodeTcpA1=127.0.0.1",
            "/ArchiveName=history",
            "/ArchiveGUID=" + archive.guid,
            "/DriverName=",
            "/DatabaseName=" + archive.databaseName,
            "/Params="};
}

}  // namespace velmora
