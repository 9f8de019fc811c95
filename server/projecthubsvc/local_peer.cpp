#include "server/projecthubsvc/local_peer.h"

#include <grp.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/os/descriptor.h"
#include "platform/os/system_call.h"

namespace velmora {
namespace {

struct DiagRequest {
    nlmsghdr header;
    inet_diag_req_v2 body;
};

void PutAddress(__be32 (&to)[4], IpAddress address) {
    to[0] = htonl(address.value);
}

}  // namespace

std::optional<uid_t> LocalPeerUser(const StreamSocket& client) {
    const Endpoint ours = client.LocalEndpoint();
    const Endpoint theirs = client.PeerEndpoint();
    if (theirs.port == 0) return std::nullopt;
    const Descriptor diag{::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)};
    if (!diag) return std::nullopt;
    // The kernel answers at once; the bound only keeps a relay from waiting for good on a kernel that does not.
    const timeval patience{.tv_sec = 2, .tv_usec = 0};
    if (::setsockopt(diag.Fd(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience) != 0) return std::nullopt;

    // The client's own socket: its source is their end and its destination ours.
    DiagRequest request{};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    request.header.nlmsg_flags = NLM_F_REQUEST;
    request.body.sdiag_family = AF_INET;
    request.body.sdiag_protocol = IPPROTO_TCP;
    request.body.idiag_states = ~0U;
    request.body.id.idiag_sport = htons(theirs.port);
    request.body.id.idiag_dport = htons(ours.port);
    PutAddress(request.body.id.idiag_src, theirs.address);
    PutAddress(request.body.id.idiag_dst, ours.address);
    request.body.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    request.body.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (Uninterrupted([&] {
            return ::sendto(diag.Fd(), &request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&kernel),
                            sizeof kernel);
        }) != static_cast<ssize_t>(sizeof request))
        return std::nullopt;

    alignas(nlmsghdr) char answer[8192];
    const ssize_t size = Uninterrupted([&] { return ::recv(diag.Fd(), answer, sizeof answer, 0); });
    if (size < 0) return std::nullopt;
    auto length = static_cast<unsigned>(size);
    for (auto* message = reinterpret_cast<const nlmsghdr*>(answer); NLMSG_OK(message, length);
         message = NLMSG_NEXT(message, length)) {
        if (message->nlmsg_type != SOCK_DIAG_BY_FAMILY || message->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
            return std::nullopt;  // an error: no such socket here
        inet_diag_msg found{};
        std::memcpy(&found, NLMSG_DATA(message), sizeof found);
        // The kernel matches the whole pair of ends; checked again so that nothing else passes for it.
        if (found.id.idiag_sport != request.body.id.idiag_sport ||
            found.id.idiag_dport != request.body.id.idiag_dport ||
            found.id.idiag_src[0] != request.body.id.idiag_src[0] ||
            found.id.idiag_dst[0] != request.body.id.idiag_dst[0])
            return std::nullopt;
        return static_cast<uid_t>(found.idiag_uid);
    }
    return std::nullopt;
}

bool MayConnectTo(uid_t user, const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return false;
    if (user == 0 || user == status.st_uid) return true;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* account = nullptr;
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &account) != 0 || account == nullptr) return false;
    if (account->pw_gid == status.st_gid) return true;
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    if (::getgrouplist(account->pw_name, account->pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        if (::getgrouplist(account->pw_name, account->pw_gid, groups.data(), &count) < 0) return false;
    }
    groups.resize(static_cast<std::size_t>(count));
    return std::find(groups.begin(), groups.end(), status.st_gid) != groups.end();
}

}  // namespace velmora
