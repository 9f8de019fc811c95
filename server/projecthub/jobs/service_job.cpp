#include "server/projecthub/jobs/service_job.h"

#include <unistd.h>

#include <cmath>

#include "core/time/date_time.h"
#include "platform/base/file_names.h"
#include "platform/base/guid.h"
#include "server/projecthub/connection/system_tables.h"
#include "server/projecthub/hub.h"

namespace velmora {
namespace {

constexpr double kExpectedProjectLines = 5000;
constexpr double kExpectedArchiveLines = 70000;

// The number of lines is only a guess, so the count slows down as it nears it, and never gets there.
double WeightOfLine(double counted, double expected) {
    constexpr double kSlowFrom = 0.75;
    constexpr double kStillFrom = 0.95;
    constexpr double kSlowWeight = 0.01;
    if (counted < kSlowFrom * expected) return 1;
    return counted < kStillFrom * expected ? kSlowWeight : 0;
}

}  // namespace

TVelServiceThreadIB::TVelServiceThreadIB(const TVelConnectionIB& connection, const Kind& kind, std::string comment)
    : TVelConnectionThread{connection, kind}, comment_{std::move(comment)}, jobGuid_{CreateGUIDText()} {}

TVelServiceThreadIB::~TVelServiceThreadIB() {
    for (const std::filesystem::path& file : workFiles_) unlink(file.c_str());
}

std::filesystem::path TVelServiceThreadIB::WorkFile(const std::filesystem::path& path) {
    return workFiles_.emplace_back(path.native() + '.' + jobGuid_);
}

std::filesystem::path TVelServiceThreadIB::TempWorkFile(std::string_view name) {
    return WorkFile(hub_.settings.TempFile(name));
}

ServiceOptions TVelServiceThreadIB::Service() const {
    return {.server = ExtractComputerNameDef(options_.database, ""),
            .userName = options_.userName,
            .password = options_.password};
}

void TVelServiceThreadIB::AwaitLeftJobs() const {
    if (!hub_.jobs.AwaitLeft(options_.database, CancelToken())) Abort();
}

ServiceOutput TVelServiceThreadIB::ServiceProgress() {
    const double expected = session_.identity.type == DB_TYPE_ARCHIVE ? kExpectedArchiveLines : kExpectedProjectLines;
    return [this, expected, start = Position(), counted = 0.0](std::string_view line) mutable {
        Log(line);
        counted += WeightOfLine(counted, expected);
        const int gained = static_cast<int>(std::lrint(kServiceShare * counted / expected));
        if (Position() < kServiceShare) Progress(start + gained);
        return !Cancelled();
    };
}

ZipProgress TVelServiceThreadIB::PackingProgress(std::uint64_t totalBytes) {
    const auto done = std::make_shared<std::uint64_t>(0);
    return [this, totalBytes, done, start = Position()](std::uint64_t blockBytes) {
        if (Cancelled()) Abort();
        *done += blockBytes;
        Progress(start + static_cast<int>(kZipShare * *done / std::max(totalBytes, *done)));
    };
}

void TVelServiceThreadIB::JobReportEvent(const ConnectionOptions& database, VELEVENTCATS category,
                                         std::string_view message, std::string_view data) const {
    try {
        SqlConnection connection{database};
        SqlTransaction transaction{connection, TransactionMode::ReadWrite};
        WriteJournalRow(transaction, category, message, data, DtGetUtcTime());
        transaction.Commit();
    } catch (const Exception& error) {
        ServerLogCallError(session_.clientId, "TVelConnection.ReportEvent", error);
    }
}

}  // namespace velmora
