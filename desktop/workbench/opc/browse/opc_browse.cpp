#include "desktop/workbench/opc/browse/opc_browse.h"

#include <algorithm>
#include <set>

#include "core/text/ini.h"
#include "opc/common/error_text.h"
#include "platform/base/collation.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "platform/remote/activation.h"
#include "platform/remote/connection.h"
#include "platform/remote/errors.h"
#include "platform/remote/net/socket_errors.h"

namespace velmora {
namespace {

constexpr char kClientName[] = "Velmora.OPC.Workbench.4";
constexpr HRESULT CO_E_CLASSSTRING = MakeResult(0x800401F3);
constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = MakeResult(0x80080005);
constexpr std::chrono::seconds kCallDeadline{5};
// A server that keeps answering with continuation points, or never reaches the root, is not followed for ever.
constexpr int kMaxBatches = 10000;
constexpr int kMaxLevels = 1000;
constexpr std::int32_t kBrowseUp = 1, kBrowseDown = 2;

}  // namespace

std::vector<std::string> ListOpcServers(const std::vector<std::filesystem::path>& folders) {
    std::vector<std::string> texts;
    for (const std::filesystem::path& folder : folders) {
        std::error_code missing;
        for (const auto& entry : std::filesystem::directory_iterator{folder, missing}) {
            if (entry.path().extension() == ".class") texts.push_back(ReadWholeFile(entry.path()).value_or(""));
        }
    }
    std::set<std::string, CaselessLess> servers;
    for (const std::string_view category : kOpcDaCategories) {
        for (const std::string& text : texts) {
            if (IniReadString(text, "Categories", category).empty()) continue;
            if (std::string progId = IniReadString(text, "Class", "ProgID"); !progId.empty()) {
                servers.insert(std::move(progId));
            }
        }
    }
    return {servers.begin(), servers.end()};
}

std::vector<std::string> ListOpcServers() {
    return ListOpcServers({EtcFolder() / "classes", InstallationFolder() / "etc" / "classes"});
}

void SortBrowseLines(std::vector<OpcBrowseLine>& lines) {
    const auto order = [](const OpcBrowseLine& a, const OpcBrowseLine& b) {
        if (const int byName = CompareStr(a.name, b.name); byName != 0) return byName < 0;
        return CompareStr(a.itemId, b.itemId) < 0;
    };
    std::ranges::sort(lines, order);
    const auto repeated = std::ranges::unique(lines);
    lines.erase(repeated.begin(), repeated.end());
}

std::vector<OpcBrowseLine> BrowseDa3(IOPCBrowse& browse, const std::string& itemId, std::int32_t filter,
                                     IOPCServer* server) {
    std::vector<OpcBrowseLine> lines;
    std::u16string continuation;
    for (int batch = 0; batch < kMaxBatches; ++batch) {
        const std::u16string given = continuation;
        bool more = false;
        std::vector<OPCBROWSEELEMENT> elements;
        OpcCheck(browse.Browse(ToUtf16(itemId), continuation, 0, filter, {}, {}, false, false, {}, more, elements),
                 server, kWorkbenchLocale);
        for (const OPCBROWSEELEMENT& element : elements) {
            lines.push_back({FromUtf16(element.szName), FromUtf16(element.szItemID)});
        }
        if (continuation.empty() || continuation == given) break;
    }
    SortBrowseLines(lines);
    return lines;
}

std::vector<OpcBrowseLine> BrowseDa2(IOPCBrowseServerAddressSpace& browse, std::int32_t filter, IOPCServer* server) {
    std::shared_ptr<IEnumString> names;
    OpcCheck(browse.BrowseOPCItemIDs(filter, {}, 0, 0, names), server, kWorkbenchLocale);
    std::vector<OpcBrowseLine> lines;
    if (names == nullptr) return lines;
    for (;;) {
        std::vector<std::u16string> next;
        if (names->Next(1, next) != S_OK || next.size() != 1) break;
        std::u16string itemId;
        const HRESULT found = browse.GetItemID(next.front(), itemId);
        // A flat listing already yields fully qualified item IDs, and a server may refuse to qualify them again
        // at its root: the name then is the item ID.
        if (Failed(found) && filter == kDa2Flat) {
            itemId = next.front();
        } else {
            OpcCheck(found, server, kWorkbenchLocale);
        }
        lines.push_back({FromUtf16(next.front()), FromUtf16(itemId)});
    }
    SortBrowseLines(lines);
    return lines;
}

void MoveBrowsePosition(IOPCBrowseServerAddressSpace& browse, const std::vector<std::string>& branches,
                        IOPCServer* server) {
    for (int level = 0; level < kMaxLevels && Succeeded(browse.ChangeBrowsePosition(kBrowseUp, {})); ++level) {
    }
    for (const std::string& branch : branches)
        OpcCheck(browse.ChangeBrowsePosition(kBrowseDown, ToUtf16(branch)), server, kWorkbenchLocale);
}

OpcServerLink ConnectOpcServer(const std::string& progId) {
    if (!FindClassFile(progId)) RaiseOpcError(CO_E_CLASSSTRING, nullptr, kWorkbenchLocale);
    const RemoteOptions options{
        .connectTimeout = kCallDeadline, .callTimeout = kCallDeadline, .longCallTimeout = kCallDeadline};
    OpcServerLink link;
    try {
        auto connection = std::make_shared<RemoteConnection>(RemoteConnection::OpenLocal(progId, options));
        link.server = connection->Create<IOPCServer>(progId);
        link.keepAlive = std::move(connection);
    } catch (const ESocketConnectionError&) {
        RaiseOpcError(CO_E_SERVER_EXEC_FAILURE, nullptr, kWorkbenchLocale);
    } catch (const ERemoteError& error) {
        RaiseOpcError(error.Code(), nullptr, kWorkbenchLocale);
    }
    if (!link.server) RaiseOpcError(E_NOINTERFACE, nullptr, kWorkbenchLocale);
    try {
        if (const auto common = QueryAs<IOPCCommon>(*link.server)) {
            common->SetClientName(ToUtf16(kClientName));
            common->SetLocaleID(kWorkbenchLocale);
        }
    } catch (const std::exception&) {
        // the client name and the locale are a courtesy to the server
    }
    return link;
}

}  // namespace velmora
