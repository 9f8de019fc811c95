// Hands the archive data files of one folder to the project server, in the order of their names, and logs what
// becomes of each. No file is lost: it is deleted only once all its records are in, and else stays or is renamed.
#pragma once

#include <filesystem>
#include <functional>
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

    // Stops at the first file that is still being written or cannot be sent. True when none is left untried.
    bool LoadArchiveFiles(const DataFileKind& kind);

private:
    std::vector<std::string> ListFiles(const DataFileKind& kind) const;
    std::size_t LoadBatch(const std::vector<std::string>& names, VELFILETYPE type);
    bool LoadArchiveFile(const std::string& name, VELFILETYPE type);
    void Submit(const Descriptor& file, const std::string& name, VELFILETYPE type);
    void Delete(const std::string& name) const;
    void SetAside(const std::string& name, std::string_view suffix) const;
    std::filesystem::path PathOf(const std::string& name) const { return folder_ / ToUtf8(name); }

    bool FileDone();

    TVelArchiveDataModule& archive_;
    const std::filesystem::path folder_;
    std::size_t done_ = 0, total_ = 0;
};

}  // namespace velmora
