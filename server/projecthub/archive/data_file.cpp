#include "server/projecthub/archive/data_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "core/time/date_time.h"
#include "platform/os/files.h"
#include "server/projecthub/setup/server_log.h"
#include "server/projecthub/setup/settings.h"

namespace velmora {

DataFile::DataFile(const std::filesystem::path& path, const RecordLayout& layout)
    : layout_{layout}, file_{OpenLockedFile(path, FileAccess::Read, FileLock::Shared)} {
    struct stat status {};
    if (!file_ || fstat(file_.Fd(), &status) != 0) {
        const std::string reason = SystemErrorLines();
        throw EInOutError{Format("Ошибка открытия файла \"%s\".\r\n%s"_cp, PathText(path), reason)};
    }
    size_ = status.st_size;
    if (size_ % layout.Size() == 0) return;
    throw EDataFile{
        Format("Недопустимый размер файла (размер файла %d, ожидается кратный %d)"_cp, size_, layout.Size())};
}

double DataFile::TimeOfRecord(std::size_t index) const {
    const std::string record = ReadRecords(index, 1);
    const std::string_view field = layout_.Field(record, "TIME_STAMP");
    const std::optional<double> time = ParseRecordReal(field);
    if (time && DtValidateDateTime(*time) == kTimeValid) return *time;
    throw EDataFile{Format("Неверный формат времени данных (%s)"_cp, field)};
}

void DataFile::ForEachRecord(const std::function<void(std::string_view record)>& visit) const {
    constexpr std::size_t kRecordsPerRead = 1024;
    const std::size_t recordSize = layout_.Size();
    for (std::size_t first = 0; first < RecordCount(); first += kRecordsPerRead) {
        const std::string records = ReadRecords(first, std::min(kRecordsPerRead, RecordCount() - first));
        for (std::size_t at = 0; at < records.size(); at += recordSize) {
            visit(std::string_view{records}.substr(at, recordSize));
        }
    }
}

std::string DataFile::ReadRecords(std::size_t first, std::size_t count) const {
    std::string records(count * layout_.Size(), '\0');
    const ssize_t got = pread(file_.Fd(), records.data(), records.size(), static_cast<off_t>(first * layout_.Size()));
    if (std::cmp_equal(got, records.size())) return records;
    throw EInOutError{Format("Ошибка чтения файла.\r\n%s"_cp, SystemErrorLines())};
}

}  // namespace velmora
