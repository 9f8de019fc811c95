// The command-line backup of a project of 20,000 points and 10 MB of media: `workbench -bp` from its start to its exit
// within 1.2 times the server's backup job and the download of its package, timed alone in the same run.
#include <cstdio>
#include <fstream>
#include <random>

#include "bench/support/report.h"
#include "desktop/workbench/server/server_module.h"
#include "platform/base/format.h"
#include "platform/controls/services/event_loop.h"
#include "platform/controls/services/timer.h"
#include "platform/firebird/statement.h"
#include "platform/os/cp1251.h"
#include "server/interfaces/constants.h"
#include "server/interfaces/socket_settings.h"
#include "server/projecthub/testing/hub_client.h"
#include "tests/support/child_process.h"
#include "tests/support/project/project_builder.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

using bench::Seconds;

constexpr int kPoints = 20'000;
constexpr int kMediaFiles = 10;
constexpr std::size_t kMediaSize = 1 << 20;  // 10 MB in all
constexpr int kRuns = 3;
constexpr double kRunOverJob = 1.2;
constexpr std::int32_t kImageMedia = 1;

constexpr char kFill[] = R"(
    EXECUTE BLOCK AS
    DECLARE N INTEGER = 1;
    BEGIN
        WHILE (N <= %d) DO
        BEGIN
            INSERT INTO CFG_POINTS (CONFIG_ID, POINT_ID, POINT_NO, POINT_NAME, DESCRIPTION, IO_TYPE, DA_TYPE, NODE_ID,
                                    EU_MIN, EU_MAX, DEADBAND, ZONE_AL)
            VALUES (1, GEN_ID(GEN_POINTS, 1), :N, 'P' || :N, 'point ' || :N, 1, 3, %d, 0, 100, 1, -2);
            N = N + 1;
        END
    END)";

void FillProject(ProjectBuilder& project) {
    project.SetLimit(TABLE_CFG_POINTS, 1'000'000);
    project.SetLimit(TABLE_SIZE_MEDIA, 64 << 20);
    const std::int32_t node = project.AddNode("plc");
    {
        SqlConnection database;
        database.Open({.database = project.DatabaseName()});
        SqlTransaction transaction{database};
        transaction.Start();
        SqlStatement::ExecuteVerbatim(transaction, Format(kFill, kPoints, node));
        transaction.Commit();
    }
    // Media that do not shrink in the package, as photographs would not.
    TVelServerModule& module = project.Module();
    std::mt19937 random{17};
    std::vector<std::byte> file(kMediaSize);
    for (int i = 0; i < kMediaFiles; ++i) {
        for (std::byte& b : file) b = static_cast<std::byte>(random());
        module.NewMedia(kImageMedia, Format("photo%d", i), file, ".jpg");
    }
}

// The server's job and the download, as the backup does them, without the program around them.
Seconds JobAndDownload(const std::string& guid, const std::filesystem::path& folder) {
    return bench::Time([&] {
        TVelServerModule module;
        module.SetServerName("");
        module.SetProjectGUID(guid);
        module.OpenProject();
        const auto database = module.GetDatabase();
        database->Connect();
        std::string zip, log;
        database->Backup("bench", zip, log);
        TTimer limit;
        bool late = false;
        limit.StartOnce(std::chrono::minutes{5}, [&] { late = true; });
        std::int32_t state = DB_PROGRESS_STILL_ACTIVE;
        RunEventLoop([&] {
            state = database->InProgress();
            return late || state == 0 || state == DB_PROGRESS_COMPLETE || state == DB_PROGRESS_EXCEPTION;
        });
        if (late || state == DB_PROGRESS_EXCEPTION) throw Exception{"the server's backup did not end well"};
        module.DownloadFile(zip, folder / "direct.zip");
        module.GetAppServer()->FileDelete(zip);
        module.GetAppServer()->FileDelete(log);
        module.Disconnect(false);
    });
}

Seconds CommandLineRun(const std::string& guid, const std::filesystem::path& folder) {
    return bench::Time([&] {
        const ChildProcess run{{"workbench", "-bp", "-s", "127.0.0.1", "-p", guid, "-o", folder.string()}};
        if (run.Wait(std::chrono::minutes{5}) != 0) throw Exception{"workbench -bp failed: " + run.Errors()};
    });
}

}  // namespace
}  // namespace velmora

int main() try {
    using namespace velmora;
    EnterSandbox();
    // The command line names the server as 127.0.0.1; this computer's clients then take the local socket.
    std::filesystem::create_directories(ProjectHubIniPath().parent_path());
    std::ofstream{ProjectHubIniPath()} << "[SocketServer]\r\nLocalAccess=1\r\n";
    const ChildProcess hub = StartHub();
    ProjectBuilder project{{.name = "Backed up"}};
    FillProject(project);
    project.Client().Disconnect();
    bench::Report report;
    std::vector<Seconds> direct, run;
    for (int i = 0; i < kRuns; ++i) {
        const ScratchFolder folder;
        direct.push_back(JobAndDownload(project.Guid(), folder.Path()));
        run.push_back(CommandLineRun(project.Guid(), folder.Path()));
    }
    std::printf("package of %.1f MB\n", kMediaFiles * kMediaSize / 1e6);
    report.Ratio("workbench -bp, 20,000 points and 10 MB of media", bench::Percentile(run, 0.5),
                 "the server's job and the download", bench::Percentile(direct, 0.5), kRunOverJob);
    return report.ExitCode();
} catch (const std::exception& error) {
    std::fprintf(stderr, "unattended-backup: %s\n", velmora::ToUtf8(error.what()).c_str());
    return 2;
}
