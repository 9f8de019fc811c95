// What the archive elements of a scheme learn from the host about where their archive lies: the project servers of
// the running node, the project, and the archive with its node. The node's list of project servers holds several,
// separated by commas, while a connection takes one host: they are tried in turn while connections fail.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/common/client/archive/date_range.h"
#include "desktop/common/client/archive/update_thread.h"

namespace velmora {

class TComponent;
class TCustomScheme;

struct ArchivePlace {
    std::string projectServers{};
    std::string projectGuid{};
    std::string projectName{};
    std::int32_t nodeId = 0;
    std::string archiveGuid{};
};

// By the scheme's runtime requests; a request that the host leaves unanswered leaves empty texts and zeros.
ArchivePlace FindArchivePlace(TCustomScheme& scheme, std::int32_t archiveId);

class ProjectServerList {
public:
    // Starts again at the first.
    void Assign(std::string_view list);
    const std::string& Current() const;
    // After a failed connection: on to the next one, false when the list is through (it starts again next time).
    bool MoveOn();

private:
    std::vector<std::string> hosts_;
    std::size_t current_ = 0;
};

// Where an archive server reads, for its SetSource: the place, with the list's current host.
std::function<void(ArchiveSource&)> SourceOf(const ArchivePlace& place, const std::string& host);

// Whether an error of a reading thread is one that the next project server of the list may not have.
bool IsConnectionError(const std::exception& error);

// The journal line of an archive element whose server failed: "path: Ошибка загрузки архива. text" at the
// runtime-error level, through the scheme that holds `owner`. Nothing for an abort or outside a scheme.
void LogArchiveError(const TComponent& owner, const std::exception& error);

// Lets the operator choose a range; true on OK. The program that shows schemes installs its dialog.
using DateRangeChooser = std::function<bool(TDateRange& range)>;
void InstallDateRangeChooser(DateRangeChooser chooser);
const DateRangeChooser& InstalledDateRangeChooser();

}  // namespace velmora
