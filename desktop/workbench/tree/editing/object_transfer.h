// What a paste of programs and schemes does to their records whoever pastes them, a list or a folder: the references
// of a payload from another project turned into this project's by name, program and scheme sources re-mapped with
// them, and the warning that names every object whose source could not be read to re-map it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "desktop/mimic/scheme/scheme.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/tree/editing/payload.h"

namespace velmora {

class TWorkbenchTreeItem;

// Old ids of the payload's project to ids of this one.
using IdMap = std::unordered_map<std::int32_t, std::int32_t>;

inline constexpr std::int32_t kImageMedia = 1, kSoundMedia = 2;

// Every id of the list section mapped by its name: to the id that `find` gives here, else to `missing` of the old id.
template <class Find, class Missing>
IdMap MapByName(const PayloadReader& payload, std::string_view section, Find find, Missing missing) {
    IdMap map;
    for (const auto& [oldId, name] : ReadIdSection(payload, section)) {
        std::int32_t id = 0;
        map[oldId] = find(name, id) ? id : missing(oldId);
    }
    return map;
}

// The maps of a payload from another project: points, images and sounds without a namesake here go to minus their
// old id, templates without one to 0.
struct ForeignMaps {
    IdMap points, images, sounds, templates;
};
ForeignMaps MapForeignPayload(TVelServerModule& module, const PayloadReader& payload, bool withMedia);

// The old id's value in the map; `fallback` for an id the map lacks.
std::int32_t Mapped(const IdMap& map, std::int32_t id, std::int32_t fallback);
// The field's id through the map, where the map has it; an event's reference that maps below 1 becomes 0.
void MapEventField(FieldLines& row, std::string_view field, const IdMap& map, bool keepUnmapped);

// The references that a paste re-maps in sources; images and sounds are left alone without their maps.
struct SourceMaps {
    const IdMap* points = nullptr;
    const IdMap* images = nullptr;
    const IdMap* sounds = nullptr;
};

// The object's name as the record's field holds it.
std::string RowName(const FieldLines& row, std::string_view field);

// A pasted program has no compiled image and takes its number from the server.
void ClearCompiledProgram(FieldLines& row);

// Inserts the binding rows of the objects to the node, without applying; a failed insert is cancelled.
void InsertNodeBindings(TClientDataSet2& bindings, std::string_view idField, std::int32_t nodeId,
                        const std::vector<std::int32_t>& objectIds, std::int32_t windowType = 0);

// Re-maps the points of the program's SRC and writes SRC_CRC32 of the text then stored. False, with the record left
// as it came, when the source cannot be read.
bool RemapProgramRow(FieldLines& row, const IdMap& points);

// The templates of this project that the schemes of one paste are rebuilt on, each read once.
class SchemeTemplates {
public:
    explicit SchemeTemplates(TVelServerModule& module);
    // The template scheme of that id, with its complete text; null when the project has no such template.
    struct Template {
        Owned<TScheme> scheme;
        std::string completeText;
    };
    const Template* Find(std::int32_t templateId);

private:
    TVelServerModule& module_;
    std::map<std::int32_t, std::unique_ptr<Template>> read_;
};

// A scheme without its template: the complete source becomes its source.
void MakeSchemeRowSelfContained(FieldLines& row);
// Rebuilds the scheme of the record on its template, re-maps its references and writes both sources with their
// sizes and CRCs. False, with the record left as it came, when the source cannot be read whole.
bool RebuildSchemeRow(FieldLines& row, SchemeTemplates& templates, const SourceMaps& maps);

// One warning naming each object whose references stayed those of the other project; nothing for none.
void WarnUnmappedSources(TWorkbenchTreeItem& item, const std::vector<std::string>& names);

}  // namespace velmora
