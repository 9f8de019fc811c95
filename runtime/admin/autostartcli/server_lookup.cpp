#include "runtime/admin/autostartcli/server_lookup.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "core/errors/errors.h"
#include "core/records/conf_frame.h"
#include "core/text/ini.h"
#include "core/text/strings.h"
#include "platform/os/bytes.h"
#include "platform/os/io/socket.h"
#include "runtime/admin/autostartcli/complain.h"
#include "runtime/admin/common/command_line.h"

namespace velmora {
namespace {

constexpr int kMaxListSize = 16 << 20;
constexpr std::chrono::milliseconds kRefusedRetryPause{250};

// A line of a list: a project's GUID or a node's ID, and the name.
struct ListLine {
    std::string key;
    std::string name;
};

using List = std::vector<ListLine>;

std::string FailureText(IoStatus status) {
    return status == IoStatus::Timeout ? "Timeout" : _winstrerr(SocketErrorFromErrno(errno));
}

class ListClient {
public:
    ListClient(std::string_view host, const ServerLimits& limits) : host_{host}, limits_{limits} {}
    ~ListClient() {
        if (socket_) socket_.ShutdownWriting();
    }

    // A server that refuses is tried again until the connect time-out, which the look-up of its name shares, has
    // passed: one that is starting, as the project service's does some 10 s after the service itself, opens its port
    // within that time.
    bool Connect() {
        const WaitLimit limit = Limit(limits_.connectMs);
        const HostAddresses host = ResolveHost(host_, limit);
        if (host.status != IoStatus::Ok) return !Interrupted(host.status) && Complain("host not found (%s)", host_);
        const Endpoint server{host.addresses.front(), kConfServerPort};
        IoStatus status = socket_.Connect(server, limit);
        while (status == IoStatus::Error && errno == ECONNREFUSED) {
            if (!Pause({std::min(limit.deadline, Deadline{kRefusedRetryPause}), limit.stop})) {
                status = IoStatus::Stopped;
            } else if (limit.deadline.Passed()) {
                errno = ECONNREFUSED;
                break;
            } else {
                status = socket_.Connect(server, limit);
            }
        }
        if (status == IoStatus::Ok) return true;
        return !Interrupted(status) && Complain("error connecting to '%s': %s", host_, FailureText(status));
    }

    bool Query(ConfCommand command, ByteView body, List& list) const {
        const ConfFrame request{.command = command, .length = static_cast<int>(body.size())};
        std::string text;
        if (!Send(BytesOf(request), "sending") || !Send(body, "sening") || !ReceiveReply(command, text)) return false;
        IniEnumSectionKeys(text, kIniNoSection, [&](std::string_view key, std::string_view name) {
            list.push_back({std::string{key}, std::string{name}});
            return true;
        });
        return true;
    }

private:
    WaitLimit Limit(int timeoutMs) const {
        return {.deadline = Deadline::FromTimeout(timeoutMs), .stop = limits_.stop};
    }

    static bool Interrupted(IoStatus status) {
        if (status == IoStatus::Stopped) LogPrint(kLogStart, "^C\n");
        return status == IoStatus::Stopped;
    }

    bool Send(ByteView bytes, std::string_view verb) const {
        const IoStatus status = socket_.WriteAll(bytes, Limit(limits_.sendMs)).status;
        if (status == IoStatus::Ok) return true;
        return !Interrupted(status) && Complain("%s: error %s query: %s", host_, verb, FailureText(status));
    }

    bool Receive(std::span<std::byte> buffer) const {
        while (!buffer.empty()) {
            const IoResult result = socket_.ReadSome(buffer, Limit(limits_.replyMs));
            if (Interrupted(result.status)) return false;
            if (!result.Ok())
                return Complain("%s: error receiving server reply: %s", host_, FailureText(result.status));
            buffer = buffer.subspan(result.count);
        }
        return true;
    }

    bool ReceiveReply(ConfCommand command, std::string& text) const {
        ConfFrame reply;
        if (!Receive(WritableBytesOf(reply))) return false;
        if ((Underlying(reply.command) & (kConfErrorBit - 1)) != Underlying(command)) {
            return Complain("unexpected reply from server (%d)", reply.command);
        }
        if (reply.length == 0) return Complain("empty reply from server");
        if (reply.length < 0 || reply.length > kMaxListSize) return Complain("not enough memory");

        text.resize(reply.length);
        if (!Receive(std::as_writable_bytes(std::span{text}))) return false;
        return !reply.IsError() || Complain("server error: %s", text.c_str());
    }

    std::string_view host_;
    ServerLimits limits_;
    StreamSocket socket_;
};

// The line that equals the pattern or, without one, all that begin with it.
List Matches(const List& list, std::string ListLine::*field, std::string_view pattern) {
    List matches;
    for (const ListLine& line : list) {
        if (line.*field == pattern) return {line};
        if ((line.*field).starts_with(pattern)) matches.push_back(line);
    }
    return matches;
}

List NumberMatches(List list, std::string_view pattern) {
    const std::optional<int> number = ParseNumber(pattern, 1);
    std::erase_if(list, [&](const ListLine& line) { return LeadingNumber(line.key) != number; });
    return list;
}

bool FindProject(const ListClient& client, std::string_view pattern, StartupSection& found) {
    List projects;
    if (!client.Query(ConfCommand::Projects, {}, projects)) return false;
    List matches = Matches(projects, &ListLine::name, pattern);
    if (matches.empty()) matches = Matches(projects, &ListLine::key, pattern);
    if (matches.empty()) return Complain("server does not have a specified project (%s)", pattern);
    if (matches.size() > 1) return Complain("ambiguous project (%s)", pattern);
    found.projectGuid = matches.front().key;
    found.projectName = matches.front().name;
    return true;
}

bool FindNode(const ListClient& client, std::string_view pattern, StartupSection& found) {
    List nodes;
    if (!client.Query(ConfCommand::Nodes, BytesOf(ConfProjectGuid{found.projectGuid}), nodes)) return false;
    List matches = Matches(nodes, &ListLine::name, pattern);
    if (matches.empty()) matches = NumberMatches(nodes, pattern);
    if (matches.empty()) return Complain("project does not have a specified node (%s)", pattern);
    if (matches.size() > 1) return Complain("ambiguous node (%s)", pattern);
    found.nodeId = matches.front().key;
    found.nodeName = matches.front().name;
    return true;
}

bool AskServer(std::string_view command, const NodeWords& words, const ServerLimits& limits, StartupSection& found) {
    const std::string_view servers = StrSkipSeparator(words.server, " \t");
    const std::string_view host = servers.substr(0, servers.find_first_of(" \t,"));
    if (host.empty()) return Complain("%s: no server specified", command);
    ListClient client{host, limits};
    if (!client.Connect()) return false;
    if (words.project.empty()) return Complain("no project specified");
    if (words.node.empty()) return Complain("no node specified");
    return FindProject(client, words.project, found) && FindNode(client, words.node, found);
}

}  // namespace

std::optional<StartupSection> LookUpNode(std::string_view command, const NodeWords& words, const ServerLimits& limits) {
    StartupSection found{.projectServer = std::string{words.server}};
    return AskServer(command, words, limits, found) ? std::optional{found} : std::nullopt;
}

}  // namespace velmora
