// One listening line of the HTTP server and the conversation with each of its clients.
#pragma once

#include <string>
#include <string_view>

#include "drivers/common/callback.h"
#include "drivers/common/shared_options.h"
#include "drivers/common/tcp_server.h"
#include "drivers/field/http/http.h"

namespace velmora::http {

inline constexpr std::string_view kVersion = "4.0.27.5";

// What HttpGetLineAddr shows, from the name on.
struct LineRecord {
    char name[64] = {};
    TcpServerLineOptions options;
};

class HttpLine {
public:
    HttpLine(int owner, int index, std::string_view name, IpAddress local, const TcpServerLineOptions& options,
             const Callback<HttpAnswProc>& procedure);

    void Stop() { server_.Stop(); }
    const std::string& Name() const { return name_; }
    int Owner() const { return owner_; }
    int State() const { return server_.LineState(); }
    std::string ClientName(int client) const { return server_.ClientName(client); }
    const LineRecord& Record() const { return record_; }
    void SetOptions(const TcpServerLineOptions& options);

private:
    CloseCause Converse(ServedClient& client);

    const int owner_;
    const int index_;
    const std::string name_;
    const Callback<HttpAnswProc>& procedure_;
    LineRecord record_;
    SharedOptions<TcpServerLineOptions> options_;
    TcpServer server_;
};

}  // namespace velmora::http
