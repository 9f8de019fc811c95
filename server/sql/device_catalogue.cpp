#include "server/sql/device_catalogue.h"

#include "platform/firebird/statement.h"

namespace velmora {

std::span<const EmbeddedFile> CatalogueFiles();

namespace {

std::string InsertText(const DeviceTemplate& device) {
    std::string names;
    std::string parameters;
    for (const auto& [name, value] : device.columns) {
        names += (names.empty() ? "" : ", ") + name;
        parameters += (parameters.empty() ? ":" : ", :") + name;
    }
    return "INSERT INTO INF_DEVICES (" + names + ") VALUES (" + parameters + ")";
}

}  // namespace

const DeviceCatalogue& BuiltInCatalogue() {
    static const DeviceCatalogue catalogue = ParseCatalogue(CatalogueFiles());
    return catalogue;
}

void StoreCatalogue(SqlTransaction& transaction, const DeviceCatalogue& catalogue) {
    if (catalogue.empty()) return;

    SqlStatement insertDevice{transaction, InsertText(catalogue.begin()->second)};
    for (const auto& [id, device] : catalogue) {
        for (const auto& [name, value] : device.columns) insertDevice.Bind(name, value);
        insertDevice.Execute();
    }

    SqlStatement insertLink{transaction, "INSERT INTO INF_DEVICE_TREE (ADDR_ID, ADDR_PARENT) VALUES (?, ?)"};
    for (const auto& [id, device] : catalogue) {
        for (const int parent : device.parents) insertLink.Execute({id, parent});
    }
}

}  // namespace velmora
