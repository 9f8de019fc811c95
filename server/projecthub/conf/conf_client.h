// Serves the requests of one node, on that connection's own thread. While it has a project open it is one more client
// of the server, and all its queries see the one read-only snapshot that the opening started.
#pragma once

#include <functional>
#include <memory>

#include "server/projecthub/conf/conf_link.h"
#include "server/projecthub/conf/conf_reply.h"
#include "server/projecthub/conf/conf_request.h"

namespace velmora {

struct Hub;
class TAppServer;

class TConfClient {
public:
    TConfClient(Hub& hub, ConfLink& link) : hub_{hub}, link_{link} {}
    TConfClient(const TConfClient&) = delete;
    TConfClient& operator=(const TConfClient&) = delete;
    ~TConfClient();

    // Until the connection ends.
    void Serve();

private:
    ConfRequest ReceiveRequest();
    void Dispatch(const ConfRequest& request);

    void OpenProject(const ConfRequest& request);
    void CloseProject(const ConfRequest& request);
    void SendRows(const ConfRequest& request);
    void SendBlobs(const ConfRequest& request);
    void SendTime();
    void SendProjects();
    void SendNodes(const std::string& projectGuid);
    void WatchProject(const std::string& projectGuid);

    TAppServer& Server();
    SqlTransaction& BindProject(const std::string& projectGuid);
    void LogRowLimit(int tableNumber);
    using Encoder = std::function<ConfTable(SqlStatement& query, const WithheldColumns& withheld)>;
    void SendResult(const ConfRequest& request, const Encoder& encode);
    // Only a node of the open project is given its users' password hashes.
    bool PeerIsNode();
    void SendList(ConfCommand command, std::string_view lines, std::string_view logPattern);

    Hub& hub_;
    ConfLink& link_;
    std::shared_ptr<TAppServer> server_;
    std::optional<std::string> watchedGuid_;
    std::optional<bool> isNode_;  // of the open project
};

}  // namespace velmora
