// The templates from which engineers make devices: read from the files of catalogue/, one a family, and stored in
// INF_DEVICES and INF_DEVICE_TREE of every new project. docs/reference/device-catalogue.md describes the files.
#pragma once

#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "platform/firebird/connection.h"
#include "platform/firebird/value.h"
#include "platform/os/embedded_file.h"

namespace velmora {

// The message names the file and the line.
class ECatalogueError : public Exception {
public:
    using Exception::Exception;
};

struct DeviceTemplate {
    std::map<std::string, SqlValue, std::less<>> columns;  // every column of INF_DEVICES; texts are CP1251
    std::set<int> parents;                                 // none: it stands directly under a node

    int Integer(const std::string& column) const { return columns.at(column).AsInteger(); }
    std::string Text(const std::string& column) const { return columns.at(column).AsText(); }
};

using DeviceCatalogue = std::map<int, DeviceTemplate>;  // by ADDR_ID

// The files are UTF-8. Throws ECatalogueError.
DeviceCatalogue ParseCatalogue(std::span<const EmbeddedFile> files);

const DeviceCatalogue& BuiltInCatalogue();

void StoreCatalogue(SqlTransaction& transaction, const DeviceCatalogue& catalogue);

}  // namespace velmora
