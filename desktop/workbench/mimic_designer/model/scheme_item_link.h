// What the scheme designer needs of the project it edits: the project tree's scheme item, which loads and saves
// schemes, and the project's server module, which names points, schemes and media. The tree item and the server
// module live above this library; they implement these two interfaces, and a test host does with files.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/display.h"
#include "platform/components/component.h"

namespace velmora {

class TDataTreeItem;
class TDesignScheme;

struct TSchemeListEntry {
    std::int32_t id = 0;
    std::string name;
};

// What a trend channel shows of its point.
struct TSchemePointInfo {
    std::string name;
    std::string description;
    std::string units;
    std::string format;
    std::int16_t dataType = 0;
    double euMin = 0, euMax = 0;
    double llLimit = 0, lLimit = 0, hLimit = 0, hhLimit = 0;
};

class ISchemeServerModule {
public:
    virtual ~ISchemeServerModule() = default;

    virtual bool GetPointDataType(std::int32_t pointId, std::int32_t& dataType) = 0;
    // The point's type from the project's point cache, and its name.
    virtual bool GetPointTypeAndName(std::int32_t pointId, std::int32_t& pointType, std::string& name) = 0;
    virtual bool GetPointName(std::int32_t pointId, std::string& name) = 0;
    // The point's DESCRIPTION; false when it is not known.
    virtual bool GetPointDescription(std::int32_t /*pointId*/, std::string& description) {
        description.clear();
        return false;
    }
    // By name first, then by the point's number; an empty text is no point (0) and true.
    virtual bool FindPointId(std::string_view text, std::int32_t& pointId) = 0;
    virtual bool GetSchemeName(std::int32_t schemeId, std::string& name) = 0;
    virtual bool GetMediaName(std::int32_t mediaId, std::string& name) = 0;
    // The project's status-bit definitions in their order; the number of rows filled.
    virtual int GetStatusBitTable(std::span<StatusBitRecord> table) = 0;
    // The project's schemes, not its templates, ordered by name. False when the list cannot be read.
    virtual bool GetSchemeList(std::vector<TSchemeListEntry>& schemes) {
        schemes.clear();
        return false;
    }
    // A scheme by its name or SCHEME_NO; an empty text is none (0) and true.
    virtual bool FindSchemeId(std::string_view /*text*/, std::int32_t& /*schemeId*/) { return false; }
    // The media of a kind (1 images, 2 sounds) ordered by name, and one of them by its name or MEDIA_NO; an empty
    // text is none (0) and true.
    virtual bool GetMediaList(std::int32_t /*mediaKind*/, std::vector<TSchemeListEntry>& media) {
        media.clear();
        return false;
    }
    virtual bool FindMediaId(std::int32_t /*mediaKind*/, std::string_view /*text*/, std::int32_t& /*mediaId*/) {
        return false;
    }
    // The project's archives ordered by name, their names, and one of them by its name or ARCHIVE_NO.
    virtual bool GetArchiveList(std::vector<TSchemeListEntry>& archives) {
        archives.clear();
        return false;
    }
    virtual bool GetArchiveName(std::int32_t /*archiveId*/, std::string& /*name*/) { return false; }
    virtual bool FindArchiveId(std::string_view /*text*/, std::int32_t& /*archiveId*/) { return false; }
    virtual bool GetNodeName(std::int32_t /*nodeId*/, std::string& /*name*/) { return false; }
    // A point's name, units, value format, type, engineering range and limits; false when it is not known.
    virtual bool GetPointInfo(std::int32_t /*pointId*/, TSchemePointInfo& /*info*/) { return false; }
    // The project's value formats of a point type, in their order.
    virtual bool GetValueFormats(std::int32_t /*dataType*/, std::vector<std::string>& formats) {
        formats.clear();
        return false;
    }
};

class ISchemeTreeItem {
public:
    virtual ~ISchemeTreeItem() = default;

    virtual std::string ProjectGuid() = 0;
    virtual std::string ServerName() = 0;
    virtual std::string ProjectName() = 0;
    virtual bool ReadOnly() = 0;
    // The item in the project tree, which the window names to the tree's commands; null outside a tree.
    virtual TDataTreeItem* TreeItem() { return nullptr; }
    // Null when the project's server cannot be reached.
    virtual ISchemeServerModule* ServerModule() = 0;

    // Writes the scheme's differences from its template and its whole text. A failure throws (an abort when it was
    // already shown); the scheme then stays modified.
    virtual void SaveScheme(TDesignScheme& scheme) = 0;
    // Reads the template as the server now stores it; the caller takes it. Throws when it cannot be read.
    virtual Owned<TDesignScheme> LoadStoredTemplate(std::int32_t templateId) = 0;
    // Reads a scheme of the project, as a scheme that calls it needs its inputs; the caller takes it. Null when the
    // project has no scheme of that id; throws when it cannot be read.
    virtual Owned<TDesignScheme> LoadStoredScheme(std::int32_t schemeId);
};

}  // namespace velmora
