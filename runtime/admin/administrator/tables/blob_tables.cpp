#include "core/digest/crc.h"
#include "core/shm/blob_area.h"
#include "runtime/admin/administrator/tables/changed_records.h"
#include "runtime/admin/administrator/tables/table_rules.h"
#include "runtime/admin/common/log_failure.h"

namespace velmora {
namespace {

// A table whose records each have a blob, and the words with which the journal speaks of it.
template <class Record>
struct BlobTable {
    ChangedRecords<Record> changed;
    BmArea* work;
    const BmArea* loaded;
    FixedText<32> Record::*name;
    std::string_view noun;
    std::string_view content;
    std::string_view deletedContent = content;
    std::string_view updatedNoun = noun;
};

template <class Record>
void DeleteStaleBlobs(const BlobTable<Record>& table) {
    if (!table.work) return;
    table.changed.ForEach([&](int no, const Record& record, const Record& loaded) {
        if (IsPresent(loaded) && loaded.idblob == record.idblob) return;
        BmDelete(table.work, no);
        LogPrintf(kLogDump, "Deleted %s \"%s\" (%d) %s\n", table.noun, record.*table.name, no, table.deletedContent);
    });
    BmDefragment(table.work);
}

// The blob as it was stored; empty when it could not be.
template <class Record>
ByteView CopyBlob(const BlobTable<Record>& table, int no, std::string_view name) {
    const ByteView blob = BmGetData(table.loaded, no);
    const int offset = blob.empty() ? -1 : BmInsert(table.work, no, blob);
    if (offset < 0) {
        LogFailure(kLogError, "Unable to update %s \"%s\" (%d) %s. Error code %d. %s\n", table.noun, name, no,
                   table.content);
        return {};
    }
    LogPrintf(kLogDump, "Updated %s \"%s\" (%d) %s, offset %d, size %d\n", table.updatedNoun, name, no, table.content,
              offset, blob.size());
    return blob;
}

template <class Record>
bool UpdateWithBlobs(const BlobTable<Record>& table, const std::function<void(int no, ByteView blob)>& copied = {}) {
    DeleteStaleBlobs(table);
    return table.changed.Update([&](int no, Record& record, const Record& loaded) {
        if (IsPresent(loaded) && (!IsPresent(record) || record.idblob != loaded.idblob)) {
            const ByteView blob = CopyBlob(table, no, loaded.*table.name);
            if (copied) copied(no, blob);
        }
        CopyRecord(record, loaded);
        if (!IsPresent(loaded)) record.idblob = std::is_same_v<Record, ProgramRecord> ? 0 : loaded.idno;
    });
}

void NoteProgramImage(ProgramRuntime& program, ByteView image) {
    if (image.empty()) {
        program.state = ProgramStateFlags::Stop | ProgramStateFlags::NoSic;
    } else {
        program.imageCrc32 = Crc32(image);
        program.state = {};
    }
}

}  // namespace

bool UpdatePrograms(const TablePointers& work, const TablePointers& conf) {
    const BlobTable<ProgramRecord> table{
        .changed = {{"Programs", "program"}, work.programs, conf.programs, conf.changes.programs},
        .work = work.programBlobs,
        .loaded = conf.programBlobs,
        .name = &ProgramRecord::programName,
        .noun = "program",
        .content = "SIC",
    };
    return UpdateWithBlobs(table, [&](int no, ByteView image) { NoteProgramImage(work.programRuntime[no], image); });
}

bool UpdateSchemes(const TablePointers& work, const TablePointers& conf) {
    return UpdateWithBlobs<SchemeRecord>({
        .changed = {{"Schemes", "scheme"}, work.schemes, conf.schemes, conf.changes.schemes},
        .work = work.schemeBlobs,
        .loaded = conf.schemeBlobs,
        .name = &SchemeRecord::schemeName,
        .noun = "scheme",
        .content = "SRC",
        .deletedContent = "SIC",
    });
}

bool UpdateMedia(const TablePointers& work, const TablePointers& conf) {
    return UpdateWithBlobs<MediaRecord>({
        .changed = {{"Media", "media file"}, work.media, conf.media, conf.changes.media},
        .work = work.mediaBlobs,
        .loaded = conf.mediaBlobs,
        .name = &MediaRecord::mediaName,
        .noun = "media file",
        .content = "data",
        .updatedNoun = "media file ",
    });
}

}  // namespace velmora
