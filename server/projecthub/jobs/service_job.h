// What backup and restore share: the database server's service, the progress of it and of packing, and temporary
// files that go with the job.
#pragma once

#include <vector>

#include "platform/firebird/service.h"
#include "platform/zip/zip_file.h"
#include "server/projecthub/jobs/database_job.h"

namespace velmora {

class TVelServiceThreadIB : public TVelConnectionThread {
public:
    ~TVelServiceThreadIB() override;

    // Until the database is touched, and after the service has been cancelled, only the job's own files change.
    bool EndsAtCancel() const override { return true; }

protected:
    // Shares of the progress, in per cent.
    static constexpr int kServiceShare = 80;
    static constexpr int kZipShare = 20;

    TVelServiceThreadIB(const TVelConnectionIB& connection, const Kind& kind, std::string comment);

    // The path with the job's GUID added. What lies there is deleted with the job.
    std::filesystem::path WorkFile(const std::filesystem::path& path);
    std::filesystem::path TempWorkFile(std::string_view name);

    ServiceOptions Service() const;
    // A cancelled backup or restore of the database may still be reading or holding it: this one waits for its end.
    void AwaitLeftJobs() const;
    // Both move on from the present position, and stop a cancelled job.
    ServiceOutput ServiceProgress();
    ZipProgress PackingProgress(std::uint64_t totalBytes);

    // Ignores a failure.
    void JobReportEvent(const ConnectionOptions& database, VELEVENTCATS category, std::string_view message,
                        std::string_view data) const;

    const std::string comment_;
    const std::string jobGuid_;

private:
    std::vector<std::filesystem::path> workFiles_;
};

}  // namespace velmora
