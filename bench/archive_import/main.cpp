// The workbench's import of 1,000 archive data files: records per second within 10% of the archive loader's own
// routine, which the archiveloader task runs, on files of the same kind, each timed alone in the same run.
#include <array>
#include <cstdio>
#include <fstream>

#include "bench/support/report.h"
#include "core/log/log.h"
#include "desktop/companions/archiveloader/loading/data_file_loader.h"
#include "desktop/workbench/jobs/archive_import.h"
#include "platform/base/format.h"
#include "platform/controls/services/event_loop.h"
#include "platform/controls/services/timer.h"
#include "platform/os/cp1251.h"
#include "runtime/link/archive/archive_records.h"
#include "server/projecthub/testing/hub_client.h"
#include "tests/support/project/project_builder.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using bench::Seconds;

constexpr int kFiles = 1000;
constexpr int kRecordsPerFile = 50;
constexpr int kRuns = 3;
constexpr double kLeastShareOfSpeed = 0.9;
constexpr double kSecondsPerDay = 86400;

// One node's archive folder of point files; each run's records lie on a day of their own, so that none repeats.
fs::path WriteFiles(const fs::path& medium, const std::string& guid, int run) {
    const fs::path folder = medium / ToUtf8(guid) / "node.1" / "data" / "archive";
    fs::create_directories(folder);
    std::vector<PointRecord> points(4);
    for (PointRecord& point : points) point.pointId = 1001;
    TablePointers tables;
    tables.points = points;
    const double start = 44545 + run;
    for (int file = 0; file < kFiles; ++file) {
        std::string text;
        for (int i = 0; i < kRecordsPerFile; ++i) {
            const double when = start + (file * kRecordsPerFile + i) / kSecondsPerDay;
            const PointArchiveRecord record =
                FormatArchiveRecord(tables, 1, PointRuntime{.time = when, .value = 1.0 * i}, {});
            text.append(record.data(), record.size());
        }
        std::array<char, 16> name{};
        std::snprintf(name.data(), name.size(), "%08d.pnt", file + 1);
        std::ofstream{folder / name.data(), std::ios::binary} << text;
    }
    return folder;
}

Seconds Import(const ArchiveImportInputs& inputs) {
    return bench::Time([&] {
        TArchiveImportJob job{inputs};
        std::string about;
        if (job.ScanFolder(about) != kFiles) throw Exception{about};
        TJobController controller{job};
        controller.Start();
        TTimer limit;
        bool late = false;
        limit.StartOnce(std::chrono::minutes{5}, [&] { late = true; });
        RunEventLoop([&] { return controller.Ended() || late; });
        if (controller.Page() != WizardPage::Done) throw Exception{"the import did not end on its done page"};
    });
}

Seconds LoaderRoutine(const ArchiveImportInputs& inputs, const fs::path& folder) {
    return bench::Time([&] {
        TVelArchiveDataModule archive;
        archive.SetServerHost(inputs.archive.nodeAddress);
        archive.ProjectGUID = inputs.projectGuid;
        archive.ArchiveName = inputs.archive.archiveName;
        archive.ArchiveGUID = inputs.archive.archiveGuid;
        archive.DriverName = inputs.archive.driverName;
        archive.DatabaseName = inputs.archive.databaseName;
        DataFileLoader loader{archive, folder};
        if (!loader.LoadArchiveFiles(kPointFile)) throw Exception{"the loader left files"};
    });
}

}  // namespace
}  // namespace velmora

int main() try {
    using namespace velmora;
    EnterSandbox();
    // Neither run writes to the terminal: the import has its own log file.
    LogSetDevice(LogDeviceType::Inert);
    const ChildProcess hub = StartHub();
    ProjectBuilder project{{.name = "Imported"}};
    const BuiltArchive built = project.AddArchive(project.AddNode("plc"), "history");
    const ArchiveImportInputs inputs{.serverName = "",
                                     .projectGuid = project.Guid(),
                                     .projectName = project.Name(),
                                     .archive = {.nodeName = "plc",
                                                 .nodeAddress = "",
                                                 .archiveName = "history",
                                                 .archiveGuid = built.guid,
                                                 .driverName = kEmbeddedDriver,
                                                 .databaseName = built.databaseName}};
    bench::Report report;
    std::vector<Seconds> imported, loaded;
    for (int run = 0; run < kRuns; ++run) {
        const ScratchFolder medium;
        WriteFiles(medium.Path(), project.Guid(), 2 * run);
        ArchiveImportInputs these = inputs;
        these.dataFolder = FromUtf8(medium.Path().string());
        imported.push_back(Import(these));
        const ScratchFolder other;
        loaded.push_back(LoaderRoutine(inputs, WriteFiles(other.Path(), project.Guid(), 2 * run + 1)));
    }
    constexpr double kRecords = kFiles * kRecordsPerFile;
    const double importRate = kRecords / bench::Percentile(imported, 0.5).count();
    const double loaderRate = kRecords / bench::Percentile(loaded, 0.5).count();
    std::printf("the archive loader's routine: %.0f records/s\n", loaderRate);
    report.AtLeast("import of 1,000 files, records per second", importRate, loaderRate * kLeastShareOfSpeed,
                   "records/s");
    return report.ExitCode();
} catch (const std::exception& error) {
    std::fprintf(stderr, "archive_import: %s\n", velmora::ToUtf8(error.what()).c_str());
    return 2;
}
