// Hands the archive data files of one folder to the project server, in the order of their names, and logs what
// becomes of each. No file is lost: it is deleted only once all its records are in, and else stays or is renamed;
// none is loaded twice by one loader, even when it cannot be removed.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "desktop/common/client/database_modules.h"
#include "runtime/link/archive/file_kinds.h"
#include "server/interfaces/constants.h"

namespace velmora {

class DataFileLoader {
public:
    // The module names the server and the archive. It is connected only during a batch.
    DataFileLoader(TVelArchiveDataModule& archive, std::filesystem::path folder)
        : archive_{archive}, folder_{std::move(folder)} {}

    bool DeleteLoaded = true;
    std::function<bool(const std::string& fileName)> BeforeFile;  // false ends the batch
    // After each file the server took, with the files done and listed in the batch: whether to delete it. A file
    // set aside as refused or partly loaded is never deleted, whatever the answer. Absent, DeleteLoaded decides.
    std::function<bool(std::size_t done, std::size_t total)> AfterFile;
    // Whether a batch that stops at a file still logs its count. Without it the stop's own line is the batch's last.
    bool CountStoppedBatch = true;

    // Stops at the first file that is still being written or cannot be sent. True when none is left untried.
    bool LoadArchiveFiles(const DataFileKind& kind);

private:
    std::vector<std::string> ListFiles(const DataFileKind& kind) const;
    std::size_t LoadBatch(const std::vector<std::string>& names, VELFILETYPE type);
    bool LoadArchiveFile(const std::string& name, VELFILETYPE type);
    void Submit(const Descriptor& file, const std::string& name, VELFILETYPE type);
    void Delete(const std::string& name);
    // False when the file stays under its name.
    bool SetAside(const std::string& name, std::string_view suffix) const;
    // `suffix` is the one it was to be set aside with, empty when it was to be deleted.
    void KeepAsLoaded(const std::string& name, std::string_view suffix);
    std::optional<std::string> KeptAfterLoading(const std::string& name);
    std::filesystem::path PathOf(const std::string& name) const { return folder_ / ToUtf8(name); }

    bool FileDone();

    TVelArchiveDataModule& archive_;
    const std::filesystem::path folder_;
    std::size_t done_ = 0, total_ = 0;

    // Files whose records are in but that could neither be removed nor renamed: a later batch only tries to remove
    // them again, or their records would be loaded twice. Known by inode, size and time of the last write, since a
    // writer may reuse a name, and a file made or written again in its place may even have the same inode.
    struct KeptFile {
        dev_t device;
        ino_t inode;
        off_t size;
        timespec written;
        std::string suffix;
    };
    std::map<std::string, KeptFile> loadedButKept_;
};

}  // namespace velmora
