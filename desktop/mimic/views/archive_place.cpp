#include "desktop/mimic/views/archive_place.h"

#include <cstring>

#include "core/records/node.h"
#include "core/records/project.h"
#include "core/records/root_segment.h"
#include "desktop/mimic/scheme/scheme.h"
#include "platform/base/exception.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"
#include "platform/remote/errors.h"

namespace velmora {
namespace {

template <class Record>
std::span<std::byte> BytesOf(Record& record) {
    return std::as_writable_bytes(std::span{&record, 1});
}

DateRangeChooser& Chooser() {
    static DateRangeChooser chooser;
    return chooser;
}

}  // namespace

ArchivePlace FindArchivePlace(TCustomScheme& scheme, std::int32_t archiveId) {
    // The records are far too big for the stack of every caller.
    auto admin = std::make_unique<RootEntry>();
    scheme.GetAdminEntry(BytesOf(*admin));
    ArchiveRecord archive;
    scheme.GetArchiveRow(scheme.FindArchiveById(archiveId), BytesOf(archive));
    NodeRecord node;
    scheme.GetNodeRow(archive.nodeNo, BytesOf(node));
    return {.projectServers = admin->projectServers.Str(),
            .projectGuid = admin->projectGuid.Str(),
            .projectName = admin->projectName.Str(),
            .nodeId = node.nodeId,
            .archiveGuid = archive.archiveGuid.Str()};
}

void ProjectServerList::Assign(std::string_view list) {
    hosts_.clear();
    current_ = 0;
    std::size_t from = 0;
    while (from <= list.size()) {
        const std::size_t comma = std::min(list.find(',', from), list.size());
        const std::string_view host = Trim(list.substr(from, comma - from));
        if (!host.empty()) hosts_.emplace_back(host);
        from = comma + 1;
    }
    // An empty list still names one server: the local one.
    if (hosts_.empty()) hosts_.emplace_back();
}

const std::string& ProjectServerList::Current() const {
    static const std::string kNone;
    return hosts_.empty() ? kNone : hosts_[current_];
}

bool ProjectServerList::MoveOn() {
    if (current_ + 1 < hosts_.size()) {
        ++current_;
        return true;
    }
    current_ = 0;
    return false;
}

std::function<void(ArchiveSource&)> SourceOf(const ArchivePlace& place, const std::string& host) {
    return [place, host](ArchiveSource& source) {
        source = {.serverName = host,
                  .projectGuid = place.projectGuid,
                  .archiveGuid = place.archiveGuid,
                  .nodeId = place.nodeId,
                  .projectName = place.projectName};
    };
}

bool IsConnectionError(const std::exception& error) {
    return dynamic_cast<const ESocketConnectionError*>(&error) != nullptr;
}

void LogArchiveError(const TComponent& owner, const std::exception& error) {
    if (dynamic_cast<const EAbort*>(&error) != nullptr) return;
    TCustomScheme* const scheme = FindOwnerScheme(&owner);
    if (scheme == nullptr) return;
    scheme->DoLog(kLogRuntimeError,
                  Format("%s: Ошибка загрузки архива. %s"_cp, SchemeNamePath(owner) + ".", std::string{error.what()}));
}

void InstallDateRangeChooser(DateRangeChooser chooser) {
    Chooser() = std::move(chooser);
}

const DateRangeChooser& InstalledDateRangeChooser() {
    return Chooser();
}

}  // namespace velmora
