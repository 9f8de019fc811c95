// A project of scheme files for the designer's test host: a folder with project.ini (the project's GUID, its
// schemes and templates, a few points) and per scheme the stored columns: <id>.src (differences from the template),
// <id>.complete and <id>.crc. A file named "offline" in the folder makes every save fail as a lost server does.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "desktop/workbench/mimic_designer/model/design_scheme.h"
#include "desktop/workbench/mimic_designer/model/scheme_item_link.h"

namespace velmora {

struct HostSchemeRecord {
    std::int32_t id = 0;
    std::string name;
    std::int32_t templateId = 0;
    bool isTemplate = false;
};

class HostProject : public ISchemeTreeItem, public ISchemeServerModule {
public:
    explicit HostProject(std::filesystem::path folder, bool readOnly = false);

    const std::map<std::int32_t, HostSchemeRecord>& Schemes() const { return schemes_; }
    const std::map<std::int32_t, std::string>& Points() const { return points_; }
    // A template comes from the registry when it is loaded there, else it is read and added to it.
    TDesignScheme& LoadTemplate(std::int32_t templateId);
    // The scheme as the tree item reads it: the template first, then the stored differences over it.
    Owned<TDesignScheme> LoadScheme(std::int32_t schemeId);
    std::string StoredSource(std::int32_t schemeId) const;

    // ISchemeTreeItem
    std::string ProjectGuid() override { return guid_; }
    std::string ServerName() override { return "localhost"; }
    std::string ProjectName() override { return name_; }
    bool ReadOnly() override { return readOnly_; }
    ISchemeServerModule* ServerModule() override { return this; }
    void SaveScheme(TDesignScheme& scheme) override;
    Owned<TDesignScheme> LoadStoredTemplate(std::int32_t templateId) override;
    Owned<TDesignScheme> LoadStoredScheme(std::int32_t schemeId) override;

    // ISchemeServerModule
    bool GetPointDataType(std::int32_t pointId, std::int32_t& dataType) override;
    bool GetPointTypeAndName(std::int32_t pointId, std::int32_t& pointType, std::string& name) override;
    bool GetPointName(std::int32_t pointId, std::string& name) override;
    bool FindPointId(std::string_view text, std::int32_t& pointId) override;
    bool GetSchemeName(std::int32_t schemeId, std::string& name) override;
    bool GetMediaName(std::int32_t, std::string&) override { return false; }
    int GetStatusBitTable(std::span<StatusBitRecord>) override { return 0; }
    bool GetSchemeList(std::vector<TSchemeListEntry>& schemes) override;
    bool FindSchemeId(std::string_view text, std::int32_t& schemeId) override;

private:
    Owned<TDesignScheme> Read(std::int32_t schemeId, TDesignScheme* templateScheme);
    std::filesystem::path File(std::int32_t schemeId, std::string_view extension) const;

    std::filesystem::path folder_;
    bool readOnly_;
    std::string guid_;
    std::string name_;
    std::map<std::int32_t, HostSchemeRecord> schemes_;
    std::map<std::int32_t, std::string> points_;  // id to name
};

}  // namespace velmora
