#include "runtime/link/sync/resume_file.h"

#include <unistd.h>

#include <sstream>

#include "core/errors/errors.h"
#include "core/log/log.h"
#include "core/text/strings.h"
#include "platform/os/files.h"
#include "platform/os/last_error.h"

namespace velmora {
namespace {

// "10.77.0.2  1767202812  4711", padded so that every line can be written over in place.
constexpr int kHostWidth = 63;
constexpr std::size_t kLineSize = 100;

std::string LineOf(std::string_view host, const ResumeMark& mark) {
    std::string line = StrPrintf("%-*s %11d %23.0f", kHostWidth, host, mark.startTime, mark.packetNo);
    line.resize(kLineSize - 1, ' ');
    return line + '\n';
}

}  // namespace

// A full or read-only disk would fail every packet: the journal hears of it once.
bool ResumeFile::Report(std::string_view what) {
    FailWithErrno();
    const int code = _wingeterrno();
    LogPrintf(code == lastError_ ? kLogDebug : kLogError, "Unable to %s \"%s\". Error code %d. %s\n", what,
              path_.string(), code, LastErrorText());
    lastError_ = code;
    return false;
}

// The file is read once, when it is first needed; a damaged line is only skipped. Only a mark to keep makes it.
bool ResumeFile::Load(bool create) {
    if (file_) return true;
    std::error_code absent;
    if (!create && !std::filesystem::exists(path_, absent)) return false;
    file_ = OpenFile(path_, FileAccess::Keep);
    if (!file_) return Report("open");
    const std::string content = ReadToEnd(file_.Fd()).value_or("");
    lines_ = static_cast<int>(content.size() / kLineSize);
    for (std::size_t at = 0; at + kLineSize <= content.size(); at += kLineSize) {
        std::istringstream line{content.substr(at, kLineSize)};
        std::string host;
        Entry entry{.line = static_cast<int>(at / kLineSize)};
        if (line >> host >> entry.mark.startTime >> entry.mark.packetNo) entries_.insert_or_assign(host, entry);
    }
    return true;
}

std::optional<ResumeMark> ResumeFile::Recall(std::string_view host) {
    const std::scoped_lock lock{mutex_};
    if (!Load(false)) return std::nullopt;
    const auto found = entries_.find(host);
    if (found == entries_.end()) return std::nullopt;
    return found->second.mark;
}

void ResumeFile::Keep(std::string_view host, const ResumeMark& mark) {
    const std::scoped_lock lock{mutex_};
    if (!Load(true)) return;
    // A new peer's line follows every line of the file, the skipped ones too, which it would else write over.
    const auto [found, added] = entries_.try_emplace(std::string{host}, Entry{.line = lines_});
    if (added) ++lines_;
    Entry& entry = found->second;
    entry.mark = mark;
    const std::string line = LineOf(host, mark);
    const off_t offset = static_cast<off_t>(entry.line) * static_cast<off_t>(kLineSize);
    if (pwrite(file_.Fd(), line.data(), line.size(), offset) != static_cast<ssize_t>(line.size())) {
        Report("write");
    } else {
        lastError_ = 0;
    }
}

}  // namespace velmora
