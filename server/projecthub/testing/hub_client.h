// A running projecthub and bare clients of it, for the tests and benchmarks of the server itself.
// Whatever does not go as asked throws.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/firebird/statement.h"
#include "platform/remote/connection.h"
#include "server/interfaces/app_server.h"
#include "tests/support/child_process.h"

namespace velmora {

inline constexpr char kEmbedded[] = "Firebird Embedded";

// Returns once the server answers.
ChildProcess StartHub(const std::vector<std::string>& switches = {});

struct JobOutcome {
    std::int32_t state = 0;  // a VELDBPROGRESS
    std::string message{};
};

class HubClient {
public:
    HubClient();

    // Both leave the new database open but not connected. The administrator's password is empty.
    std::string CreateProject(const std::string& name, const std::filesystem::path& file,
                              const std::string& driver = kEmbedded);
    void CreateArchive(const std::filesystem::path& file);

    void OpenArchive(const std::filesystem::path& file);
    void LogIn();

    // Of the job that was started last.
    void WaitForProgress(int percent);
    JobOutcome FinishJob();

    void Upload(const std::string& name, std::string_view content);
    std::string Download(const std::string& name);

private:
    struct Listener;

    void CreateDatabase();

    std::shared_ptr<CallbackQueue> callbacks_ = std::make_shared<CallbackQueue>();
    std::shared_ptr<Listener> listener_;
    RemoteConnection connection_;

public:
    const std::shared_ptr<IVelAppServer> server;
    const std::shared_ptr<IVelProjectList> projects;
    const std::shared_ptr<IVelDatabase> database;
};

// Runs one statement past the server, and commits it.
std::vector<SqlRow> RunSql(const std::filesystem::path& file, std::string_view sql);

// A record of a point data file.
std::string PointLine(int pointId, double time, std::string_view value);

}  // namespace velmora
