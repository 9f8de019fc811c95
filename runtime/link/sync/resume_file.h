// Where an archiving task stopped in each peer's history, kept in the node's data folder so that the task, started
// again, asks its peers only for what it has not yet archived. One line a peer, rewritten in place; safe for any
// thread.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>

#include "platform/os/descriptor.h"
#include "runtime/link/drivers/line_options.h"

namespace velmora {

class ResumeFile final : public ResumeMarks {
public:
    explicit ResumeFile(std::filesystem::path path) : path_{std::move(path)} {}

    std::optional<ResumeMark> Recall(std::string_view host) override;
    void Keep(std::string_view host, const ResumeMark& mark) override;

private:
    struct Entry {
        int line = 0;
        ResumeMark mark;
    };

    bool Load(bool create);
    bool Report(std::string_view what);  // false

    const std::filesystem::path path_;
    std::mutex mutex_;
    Descriptor file_;
    int lastError_ = 0;
    int lines_ = 0;  // of the file, read or not
    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace velmora
