// One watched folder: its thread, which scans on a period or when forced, and the queue of parsed tables. The lock
// guards the queue; the options are read by the thread at each scan.
#pragma once

#include <atomic>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>

#include "drivers/common/line_log.h"
#include "drivers/common/shared_options.h"
#include "drivers/common/worker.h"
#include "drivers/field/file/file.h"

namespace velmora::file {

class FolderLine {
public:
    FolderLine(int index, std::string_view path, const FileLineOptions& options);
    ~FolderLine() { Stop(); }

    void Stop();
    const std::string& Path() const { return path_; }
    void SetOptions(const FileLineOptions& options) { options_.Set(options); }
    int State(int* queued) const;
    void Force() { worker_.Wake(); }
    int Take(std::vector<CsvTable>& tables, int wanted);

private:
    struct Entry {
        std::filesystem::path path;
        double time = 0;
    };

    void Run();
    bool Scan();
    std::vector<Entry> List(const std::filesystem::path& folder, const std::string& mask,
                            const FileLineOptions& options);
    // False for a file that somebody may still be writing.
    bool Settled(const std::filesystem::path& path);

    const int index_;
    const std::string path_;
    LineLog log_;
    SharedOptions<FileLineOptions> options_;
    Worker worker_;
    std::atomic<bool> stopping_ = false;
    std::atomic<bool> folderOpen_ = false;
    int lastError_ = -1;
    std::map<std::filesystem::path, std::pair<std::uintmax_t, std::filesystem::file_time_type>> seen_;

    mutable std::mutex mutex_;
    std::deque<CsvTable> queue_;
};

}  // namespace velmora::file
