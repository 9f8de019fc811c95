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

// What the archive servers of scheme elements share: they read from the place the host named, try the node's project
// servers in turn while connections fail, and report other reading errors through the scheme of their owner.
template <class Server>
class TArchiveElementServer : public Server {
public:
    using Server::Server;

    void Configure(const ArchivePlace& place) {
        place_ = place;
        servers_.Assign(place.projectServers);
        this->SetSource(SourceOf(place_, servers_.Current()));
    }

protected:
    void RequestStarted(ArchiveRequestKind kind) override {
        movedOn_ = false;
        Server::RequestStarted(kind);
    }

    // For the server's error hook.
    void Failed(const std::exception& error) {
        if (movedOn_) return;
        if (IsConnectionError(error)) {
            const bool another = servers_.MoveOn();
            // Through the list, the next refresh starts again at its first server.
            this->SetSource(SourceOf(place_, servers_.Current()));
            if (another) {
                movedOn_ = true;
                this->Refresh();
                return;
            }
        }
        if (const TComponent* const element = this->Owner()) LogArchiveError(*element, error);
    }

private:
    ArchivePlace place_;
    ProjectServerList servers_;
    // Set when a failed connection made it try the next server: what the failed request still reports is moot.
    bool movedOn_ = false;
};

// Lets the operator choose a range; true on OK. The program that shows schemes installs its dialog.
using DateRangeChooser = std::function<bool(TDateRange& range)>;
void InstallDateRangeChooser(DateRangeChooser chooser);
const DateRangeChooser& InstalledDateRangeChooser();

}  // namespace velmora
