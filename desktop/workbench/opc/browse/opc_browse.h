// The data access servers of this computer and the address space of one of them. The servers are those whose class
// files name a data access category; a server is reached by its program ID through our remote objects.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "opc/common/error_text.h"
#include "opc/interfaces/server.h"

namespace velmora {

// The workbench speaks Russian whatever language the environment names: the locale the choosers give a server, and
// in which they report its failures.
inline constexpr std::uint32_t kWorkbenchLocale = kLocaleRussian;

// The categories of data access 1.0, 2.0 and 3.0.
inline constexpr std::string_view kOpcDaCategories[] = {
    "{63D5F430-CFE4-11D1-B2C8-0060083BA1FB}",
    "{63D5F432-CFE4-11D1-B2C8-0060083BA1FB}",
    "{CC603642-66D7-48F1-B69A-B625E73652D7}",
};

// The data stream formats of data access 1.0 by name, with the numbers our remote objects carry them under. The
// choosers do not use them.
struct OpcStreamFormat {
    std::string_view name;
    std::uint32_t format;
};
inline constexpr OpcStreamFormat kOpcStreamFormats[] = {
    {"OPCSTMFORMATDATATIME", kFormatDataTime},
    {"OPCSTMFORMATDAT", kFormatData},
    {"OPCSTMFORMATWRITECOMPLETE", kFormatWriteComplete},
};

// Program IDs, sorted without regard to case, each once, from the class files of the folders.
std::vector<std::string> ListOpcServers(const std::vector<std::filesystem::path>& folders);
// The home's and the installation's class folders.
std::vector<std::string> ListOpcServers();

// One element of a listing: the name shown and the fully qualified item ID.
struct OpcBrowseLine {
    std::string name, itemId;
    bool operator==(const OpcBrowseLine&) const = default;
};
// Sorted by name and item ID, without regard to case; equal pairs once.
void SortBrowseLines(std::vector<OpcBrowseLine>& lines);

// Filters of the two browse interfaces.
enum : std::int32_t { kDa3Branches = 2, kDa3Items = 3 };
enum : std::int32_t { kDa2Branches = 1, kDa2Leaves = 2, kDa2Flat = 3 };
enum : std::int32_t { kDa2Hierarchical = 1, kDa2FlatSpace = 2 };

// Every element under `itemId` (empty for the root), following the server's continuation points. Throws EOpcError.
std::vector<OpcBrowseLine> BrowseDa3(IOPCBrowse& browse, const std::string& itemId, std::int32_t filter,
                                     IOPCServer* server);
// The elements at the browse position; a flat listing whose names the server does not qualify keeps the names as
// item IDs. Throws EOpcError.
std::vector<OpcBrowseLine> BrowseDa2(IOPCBrowseServerAddressSpace& browse, std::int32_t filter, IOPCServer* server);
// Up to the root, then down the branch names. Throws EOpcError when a branch cannot be entered.
void MoveBrowsePosition(IOPCBrowseServerAddressSpace& browse, const std::vector<std::string>& branches,
                        IOPCServer* server);

// A server of this computer by program ID, named to it as the workbench, in the thread's locale. Throws EOpcError.
struct OpcServerLink {
    std::shared_ptr<void> keepAlive;  // first, so that it goes last
    std::shared_ptr<IOPCServer> server;
};
OpcServerLink ConnectOpcServer(const std::string& progId);

}  // namespace velmora
