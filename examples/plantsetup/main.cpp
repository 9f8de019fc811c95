// plantsetup FOLDER: makes the project that FOLDER/project.ini tells on the local project server, with the calls that
// the workbench makes, compiles its control programs, binds them to the node and applies the configuration.
// A file may tell several nodes of one project, each [node NAME] with its own TCP_A1: the tasks, points, devices,
// events, archives, programs and schemes after a node's section are that node's, until the next one. The server
// refuses a second project of the same name, so a second run leaves the first one whole.
// plantsetup FOLDER GUID: sends the scheme and media files of the folder again to that project, where they differ
// from what it holds, and applies the configuration, as an engineer who edited them would.
// A section [limit TABLE_NAME] changes that table's row of SYS_MAX_ROWS, say MAX_ROWS = 5000, before anything is made.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "core/digest/crc.h"
#include "desktop/iec/compiler/fbd/fbd_language.h"
#include "desktop/mimic/controls/control_classes.h"
#include "desktop/mimic/indicators/indicator_classes.h"
#include "desktop/mimic/ranges/range_classes.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "desktop/mimic/shapes/shape_classes.h"
#include "desktop/mimic/tanks/tank_classes.h"
#include "desktop/mimic/views/view_classes.h"
#include "examples/plantsetup/project_text.h"
#include "platform/base/format.h"
#include "tests/support/iec/program_builder.h"
#include "tests/support/project/project_builder.h"

namespace velmora {
namespace {

// The languages a program's record names (SRC_LANG).
constexpr std::int32_t kStructuredText = 3, kFunctionBlockDiagram = 5;

// Keys that name other rows, or that this program reads itself; the rest are columns.
constexpr std::string_view kLinkKeys[] = {"TEMPLATE", "PARENT", "POINT", "SOURCE_POINT", "DEVICE", "EVENT",
                                          "FILE",     "VAR",    "CONST", "PASSWORD",     "SOUND"};

// A value in single quotes is a text as it stands, for a text column whose value reads as a number, say '0.0'.
Variant ValueOf(const std::string& text) {
    constexpr char kQuote = '\'';
    if (text.size() >= 2 && text.front() == kQuote && text.back() == kQuote) {
        return FromUtf8(text.substr(1, text.size() - 2));
    }
    const char* end = text.data() + text.size();
    std::int32_t whole = 0;
    if (auto [last, error] = std::from_chars(text.data(), end, whole); error == std::errc{} && last == end) {
        return whole;
    }
    double real = 0;
    if (auto [last, error] = std::from_chars(text.data(), end, real); error == std::errc{} && last == end) return real;
    return FromUtf8(text);
}

class PlantMaker {
public:
    PlantMaker(std::filesystem::path folder, std::vector<TextSection> sections)
        : folder_(std::move(folder)), sections_(std::move(sections)) {}

    // A text that fails half-way takes the project that it has begun away again, so that the mended text can run.
    void Make() {
        const TextSection& project = Only("project");
        FindNodes();
        builder_.emplace(ProjectOptions{.name = FromUtf8(project.name), .adminPassword = AdminPassword(project)});
        try {
            Fill(project);
        } catch (...) {
            builder_->Discard();
            throw;
        }
    }

    // Sends the files that changed, and applies.
    void Update(const std::string& guid) {
        const TextSection& project = Only("project");
        builder_.emplace(ProjectOptions{
            .name = FromUtf8(project.name), .adminPassword = AdminPassword(project), .guid = guid, .existing = true});
        int sent = 0;
        std::set<std::string> changed;  // schemes sent, so that those on a changed template take its new whole text
        Each("media", [&](const TextSection& media) {
            const Columns row = builder_->Find("CFG_MEDIA", {{"MEDIA_NAME", FromUtf8(media.name)}});
            media_[media.name] = row.Get("MEDIA_ID").AsInt();
            const VarBytes data = FileBytes(media);
            if (row.Get("FILE_SIZE").AsInt() == static_cast<std::int32_t>(data.size()) &&
                row.Get("FILE_CRC32").AsInt() == static_cast<std::int32_t>(Crc32(data))) {
                return;
            }
            builder_->Update("CFG_MEDIA", {{"MEDIA_ID", media_[media.name]}}, MediaColumns(data));
            ++sent;
        });
        Each("scheme", [&](const TextSection& scheme) {
            const Columns row = builder_->Find("CFG_SCHEMES", {{"SCHEME_NAME", FromUtf8(scheme.name)}});
            const std::string source = SchemeSource(scheme);
            schemes_[scheme.name] = row.Get("SCHEME_ID").AsInt();
            const std::string* base = scheme.Find("TEMPLATE");
            sources_[scheme.name] = source;
            if (row.Get("SRC_CRC32").AsInt() == static_cast<std::int32_t>(Crc32String(source)) &&
                (base == nullptr || !changed.contains(*base))) {
                return;
            }
            builder_->Update("CFG_SCHEMES", {{"SCHEME_ID", schemes_[scheme.name]}},
                             SchemeColumns(scheme, source, base));
            changed.insert(scheme.name);
            ++sent;
        });
        builder_->Apply("plantsetup");
        std::printf("Sent %d changed files to project \"%s\" and applied the configuration\n", sent,
                    project.name.c_str());
    }

private:
    void Fill(const TextSection& project) {
        Each("limit", [&](const TextSection& limit) {
            builder_->Update("SYS_MAX_ROWS", {{"TABLE_NAME", limit.name}}, ColumnsOf(limit));
        });
        for (const TextSection* node : nodes_) {
            nodeIds_.push_back(builder_->AddNode(FromUtf8(node->name), NodeType::Plc, ColumnsOf(*node)));
        }
        // The points, events, programs and schemes lie in a folder named after the project, where the workbench's
        // project resources show them.
        folderId_ = builder_->Insert("CFG_AGGRS", {{"AGGR_NAME", FromUtf8(project.name)}});
        Each("task", [&](const TextSection& task) { AddTask(task); });
        AddPoints();
        AddDevices();
        // A point takes the node of its input device; one whose device is another node's, such as a command that a
        // server of that node takes for it, is given back to its own, which carries the commands out.
        std::vector<std::pair<Columns, Columns>> inputs, owners;
        Each("point", [&](const TextSection& point) {
            if (const std::string* device = point.Find("DEVICE")) {
                const Columns key{{"POINT_ID", points_.at(point.name)}};
                inputs.push_back({key, {{"DEVICE_ID", Named(devices_, *device, point)}}});
                if (deviceNodes_.at(*device) != NodeOf(point)) owners.push_back({key, {{"NODE_ID", NodeOf(point)}}});
            }
        });
        builder_->UpdateAll("CFG_POINTS", inputs);
        if (!owners.empty()) builder_->UpdateAll("CFG_POINTS", owners);
        Each("media", [&](const TextSection& media) { AddMedia(media); });
        Each("event", [&](const TextSection& event) {
            Columns own{{"EVENT_NAME", FromUtf8(event.name)},
                        {"NODE_ID", NodeOf(event)},
                        {"INFO_LEVEL", 2},
                        {"AGGR_ID", folderId_}};
            if (const std::string* sound = event.Find("SOUND")) own.Set("SOUND_ID", Named(media_, *sound, event));
            events_[event.name] = builder_->Insert("CFG_EVENTS", With(event, own));
        });
        Each("condition", [&](const TextSection& condition) {
            const std::string* event = condition.Find("EVENT");
            if (event == nullptr) Fail(condition, "names no EVENT");
            builder_->Insert("CFG_CONDITIONS", With(condition, {{"CONDITION_NAME", FromUtf8(condition.name)},
                                                                {"EVENT_ID", Named(events_, *event, condition)}}));
        });
        Each("archive", [&](const TextSection& archive) {
            archives_[archive.name] = builder_->AddArchive(NodeOf(archive), FromUtf8(archive.name)).id;
        });
        Each("program", [&](const TextSection& program) { AddProgram(program); });
        Each("user", [&](const TextSection& user) { AddUser(user); });
        Each("scheme", [&](const TextSection& scheme) { AddScheme(scheme); });
        builder_->Apply("plantsetup");
        std::string made = Format("Made project \"%s\" (%s)", project.name.c_str(), builder_->Guid().c_str());
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            made += Format(", node \"%s\" (ID %d)", nodes_[i]->name.c_str(), nodeIds_[i]);
        }
        std::puts(made.c_str());
    }

    // The nodes in the order of the text, and the node of every section: the one whose section is above it.
    void FindNodes() {
        std::set<std::string> names;
        std::size_t owner = 0;
        for (const TextSection& section : sections_) {
            if (section.kind == "node") {
                if (!names.insert(section.name).second) Fail(section, "is a second node of that name");
                owner = nodes_.size();
                nodes_.push_back(&section);
            }
            owners_.push_back(owner);
        }
        if (nodes_.empty()) throw std::runtime_error{"the text has no node"};
    }

    std::int32_t NodeOf(const TextSection& section) const {
        return nodeIds_.at(owners_.at(static_cast<std::size_t>(&section - sections_.data())));
    }

    static std::string AdminPassword(const TextSection& project) {
        const std::string* password = project.Find("PASSWORD");
        return password == nullptr ? std::string{} : FromUtf8(*password);
    }

    VarBytes FileBytes(const TextSection& section) const {
        const std::string* file = section.Find("FILE");
        if (file == nullptr) Fail(section, "names no FILE");
        std::ifstream in{folder_ / *file, std::ios::binary};
        if (!in) Fail(section, "cannot read " + *file);
        const std::string bytes{std::istreambuf_iterator<char>{in}, {}};
        const auto* const first = reinterpret_cast<const std::byte*>(bytes.data());
        return VarBytes{first, first + bytes.size()};
    }

    static Columns MediaColumns(const VarBytes& data) {
        return {{"FILE_DATA", data},
                {"FILE_SIZE", static_cast<std::int32_t>(data.size())},
                {"FILE_CRC32", static_cast<std::int32_t>(Crc32(data))}};
    }

    static Columns SourceColumns(const std::string& source) {
        return {{"SRC", source},
                {"SRC_SIZE", static_cast<std::int32_t>(source.size())},
                {"SRC_CRC32", static_cast<std::int32_t>(Crc32String(source))}};
    }

    // A scheme on a template stores its differences and, beside them, its whole text: the template's with the
    // differences read over it, as the workbench saves it. The server, given no whole text, would store the
    // template's alone, and a scheme whose template is deleted later takes that as its source.
    Columns SchemeColumns(const TextSection& scheme, const std::string& source, const std::string* base) const {
        Columns columns = SourceColumns(source);
        if (base == nullptr) return columns;
        const auto found = sources_.find(*base);
        if (found == sources_.end()) Fail(scheme, "names \"" + *base + "\", which is not made before it");
        std::string whole;
        try {
            Owned<TScheme> complete = TextToScheme(found->second);
            TextToScheme(*complete, source);
            whole = SchemeToText(*complete);
        } catch (const std::exception& error) {
            Fail(scheme, std::string{"cannot be read over its template: "} + ToUtf8(error.what()));
        }
        columns.Set("COMPLETE_SRC", whole);
        columns.Set("COMPLETE_SIZE", static_cast<std::int32_t>(whole.size()));
        columns.Set("COMPLETE_CRC32", static_cast<std::int32_t>(Crc32String(whole)));
        return columns;
    }

    // A file's extension is its FILE_EXT; an image unless MEDIA_TYPE says otherwise.
    void AddMedia(const TextSection& media) {
        const VarBytes data = FileBytes(media);
        std::string extension = std::filesystem::path{*media.Find("FILE")}.extension().string();
        if (!extension.empty()) extension.erase(0, 1);
        Columns own = MediaColumns(data);
        own.Set("MEDIA_NAME", FromUtf8(media.name));
        own.Set("MEDIA_TYPE", 1);
        own.Set("FILE_EXT", extension);
        media_[media.name] = builder_->Insert("CFG_MEDIA", With(media, own));
    }

    // PASSWORD is kept in its stored form; rights, groups and hours are columns.
    void AddUser(const TextSection& user) {
        const std::string* password = user.Find("PASSWORD");
        Columns own{{"USER_NAME", FromUtf8(user.name)}, {"USER_TYPE", 1}, {"TIME_MASK", 0xFFFFFF}};
        if (password != nullptr) own.Set("PASSWD", StoredPassword(FromUtf8(*password)));
        builder_->Insert("CFG_USERS", With(user, own));
    }

    // The text of a scheme file, with "$(POINT:NAME)", "$(ARCHIVE:NAME)", "$(SCHEME:NAME)" and "$(MEDIA:NAME)" in
    // place of the IDs, which the project gives only when the rows are made.
    std::string SchemeSource(const TextSection& scheme) {
        const VarBytes bytes = FileBytes(scheme);
        std::string text = FromUtf8(std::string{reinterpret_cast<const char*>(bytes.data()), bytes.size()});
        std::string result;
        for (std::size_t at = 0;;) {
            const std::size_t open = text.find("$(", at);
            if (open == std::string::npos) {
                result += text.substr(at);
                break;
            }
            const std::size_t colon = text.find(':', open);
            const std::size_t close = text.find(')', open);
            if (colon == std::string::npos || close == std::string::npos || colon > close) {
                Fail(scheme, "has a reference that is not $(KIND:NAME)");
            }
            const std::string kind = text.substr(open + 2, colon - open - 2);
            const std::string name = ToUtf8(text.substr(colon + 1, close - colon - 1));
            result += text.substr(at, open - at) + std::to_string(IdOf(scheme, kind, name));
            at = close + 1;
        }
        return result;
    }

    std::int32_t IdOf(const TextSection& scheme, const std::string& kind, const std::string& name) {
        if (kind == "POINT") {
            if (!points_.contains(name)) {
                points_[name] = builder_->Find("CFG_POINTS", {{"POINT_NAME", FromUtf8(name)}}).Get("POINT_ID").AsInt();
            }
            return points_[name];
        }
        if (kind == "ARCHIVE") {
            if (!archives_.contains(name)) {
                archives_[name] =
                    builder_->Find("CFG_ARCHIVES", {{"ARCHIVE_NAME", FromUtf8(name)}}).Get("ARCHIVE_ID").AsInt();
            }
            return archives_[name];
        }
        if (kind == "SCHEME") return Named(schemes_, name, scheme);
        if (kind == "MEDIA") return Named(media_, name, scheme);
        Fail(scheme, "names a " + kind + ", which is no POINT, ARCHIVE, SCHEME or MEDIA");
    }

    // Schemes are made in the order of the text, so one names only those before it; TEMPLATE is a template's name.
    void AddScheme(const TextSection& scheme) {
        const std::string source = SchemeSource(scheme);
        const std::string* base = scheme.Find("TEMPLATE");
        Columns own = SchemeColumns(scheme, source, base);
        sources_[scheme.name] = source;
        own.Set("SCHEME_NAME", FromUtf8(scheme.name));
        if (base != nullptr) own.Set("TEMPLATE_ID", Named(schemes_, *base, scheme));
        Columns columns = With(scheme, own);
        const Variant* windowType = columns.Find("WINDOW_TYPE");
        const std::int32_t window = windowType != nullptr ? windowType->AsInt() : 1;
        Columns stored;
        for (const auto& [name, value] : columns.Items()) {
            if (name != "WINDOW_TYPE") stored.Set(name, value);
        }
        if (stored.Find("SCHEME_TYPE") == nullptr) stored.Set("SCHEME_TYPE", 0);
        if (stored.Get("SCHEME_TYPE").AsInt() == 0) stored.Set("AGGR_ID", folderId_);  // templates are in the library
        schemes_[scheme.name] = builder_->Insert("CFG_SCHEMES", stored);
        builder_->Insert("CFG_SCHEME_NODE",
                         {{"SCHEME_ID", schemes_[scheme.name]}, {"NODE_ID", NodeOf(scheme)}, {"WINDOW_TYPE", window}});
    }

    [[noreturn]] static void Fail(const TextSection& section, const std::string& what) {
        throw std::runtime_error{Format("line %d: %s %s %s", section.line, section.kind, section.name, what)};
    }

    const TextSection& Only(std::string_view kind) const {
        const TextSection* found = nullptr;
        for (const TextSection& section : sections_) {
            if (section.kind != kind) continue;
            if (found != nullptr) Fail(section, "is a second one");
            found = &section;
        }
        if (found == nullptr) throw std::runtime_error{"the text has no " + std::string{kind}};
        return *found;
    }

    template <class Action>
    void Each(std::string_view kind, Action action) {
        for (const TextSection& section : sections_) {
            if (section.kind == kind) action(section);
        }
    }

    std::int32_t Named(const std::map<std::string, std::int32_t>& ids, const std::string& name,
                       const TextSection& user) const {
        const auto found = ids.find(name);
        if (found == ids.end()) Fail(user, "names \"" + name + "\", which is not made before it");
        return found->second;
    }

    Columns ColumnsOf(const TextSection& section) const {
        Columns columns;
        for (const auto& [key, value] : section.values) {
            if (std::ranges::count(kLinkKeys, key) == 0) columns.Set(key, ValueOf(value));
        }
        if (const std::string* point = section.Find("POINT")) columns.Set("POINT_ID", Named(points_, *point, section));
        if (const std::string* point = section.Find("SOURCE_POINT")) {
            columns.Set("SOURCE_POINT_ID", Named(points_, *point, section));
        }
        return columns;
    }

    Columns With(const TextSection& section, const Columns& own) const {
        Columns columns = ColumnsOf(section);
        for (const auto& [name, value] : own.Items()) {
            if (columns.Find(name) == nullptr) columns.Set(name, value);
        }
        return columns;
    }

    static std::int32_t NumberOf(const TextSection& section, const std::string& text) {
        const Variant value = ValueOf(text);
        if (!value.IsInteger()) Fail(section, "needs a number, not \"" + text + "\"");
        return value.AsInt();
    }

    void AddTask(const TextSection& task) {
        const std::int32_t kind = NumberOf(task, task.name);
        const std::int32_t nodeId = NodeOf(task);
        const Columns key{{"NODE_ID", nodeId}, {"TASK_ID", kind}};
        const Columns columns = ColumnsOf(task);
        try {
            builder_->Find("CFG_TASKS", key);
        } catch (const Exception&) {
            builder_->AddTask(nodeId, kind, columns);
            return;
        }
        if (!columns.Items().empty()) builder_->Update("CFG_TASKS", key, columns);
    }

    // All in one packet.
    void AddPoints() {
        std::vector<Columns> rows;
        std::vector<const TextSection*> made;
        Each("point", [&](const TextSection& point) {
            rows.push_back(With(
                point, {{"POINT_NAME", FromUtf8(point.name)}, {"NODE_ID", NodeOf(point)}, {"AGGR_ID", folderId_}}));
            made.push_back(&point);
        });
        const std::vector<std::int32_t> ids = builder_->AddPoints(rows);
        for (std::size_t i = 0; i < ids.size(); ++i) points_[made[i]->name] = ids[i];
    }

    // One packet a node, which they enter with the identifiers that they are given beforehand, since a device names
    // the one above it.
    void AddDevices() {
        std::vector<const TextSection*> sections;
        Each("device", [&](const TextSection& device) { sections.push_back(&device); });
        if (sections.empty()) return;
        const std::vector<std::int32_t> ids = builder_->ReserveIds("CFG_DEVICES", sections.size());
        std::map<std::int32_t, std::vector<NewDevice>> devices;  // by node
        for (std::size_t i = 0; i < sections.size(); ++i) {
            const TextSection& device = *sections[i];
            const std::string* templateId = device.Find("TEMPLATE");
            if (templateId == nullptr) Fail(device, "names no TEMPLATE");
            const std::string* parent = device.Find("PARENT");
            const std::int32_t parentId = parent == nullptr ? kNoParent : Named(devices_, *parent, device);
            devices[NodeOf(device)].push_back(
                {.parentId = parentId,
                 .addrId = NumberOf(device, *templateId),
                 .columns = With(device, {{"DEVICE_NAME", FromUtf8(device.name)}, {"DEVICE_ID", ids[i]}})});
            devices_[device.name] = ids[i];
            deviceNodes_[device.name] = NodeOf(device);
        }
        for (const auto& [nodeId, ofNode] : devices) builder_->AddDevices(nodeId, ofNode);
    }

    void AddProgram(const TextSection& section) {
        const std::string* file = section.Find("FILE");
        if (file == nullptr) Fail(section, "names no FILE");
        std::ifstream in{folder_ / *file};
        if (!in) Fail(section, "cannot read " + *file);
        std::stringstream text;
        text << in.rdbuf();

        test::ProgramBuilder program{section.name};
        test::UnitBuilder main = program.Main();
        for (const std::string& line : section.All("VAR")) DeclareVariable(section, main, line);
        for (const std::string& line : section.All("CONST")) {
            std::istringstream words{line};
            std::string name, type, value;
            if (!(words >> name >> type >> value)) Fail(section, "has a CONST that is not: name type value");
            main.Const(name, type, value);
        }
        const bool diagram = std::filesystem::path{*file}.extension() == ".fbd";
        if (diagram) {
            main.Diagram(FromUtf8(text.str()));
        } else {
            main.Text(FromUtf8(text.str()));
        }
        const test::StoredProgram stored = program.Build();
        // Saved first and compiled after, as the workbench does: only a changed image marks the program compiled
        // (SIC_BUILD), which the configuration check asks of every program that a node runs.
        const std::int32_t programId =
            builder_->Insert("CFG_PROGRAMS", {{"PROGRAM_NAME", FromUtf8(section.name)},
                                              {"SRC_LANG", diagram ? kFunctionBlockDiagram : kStructuredText},
                                              {"SRC", stored.source},
                                              {"AGGR_ID", folderId_},
                                              {"SRC_CRC32", static_cast<std::int32_t>(Crc32String(stored.source))}});
        builder_->Update("CFG_PROGRAMS", {{"PROGRAM_ID", programId}},
                         {{"SIC", VarBytes{stored.image}},
                          {"SIC_SIZE", static_cast<std::int32_t>(stored.image.size())},
                          {"SIC_CRC32", static_cast<std::int32_t>(Crc32(stored.image))},
                          {"SIC_SRC", stored.source}});
        builder_->Insert("CFG_PROGRAM_NODE",
                         {{"PROGRAM_ID", programId}, {"NODE_ID", NodeOf(section)}, {"EXEC_INDEX", 1}});
    }

    // name type [reads POINT] [writes POINT]
    void DeclareVariable(const TextSection& section, test::UnitBuilder unit, const std::string& line) const {
        std::istringstream words{line};
        std::string name, type;
        if (!(words >> name >> type)) Fail(section, "has a VAR that is not: name type [reads|writes POINT]");
        unit.Var(name, type);
        for (std::string access, point; words >> access >> point;) {
            if (access == "reads") {
                unit.Reads(Named(points_, point, section));
            } else if (access == "writes") {
                unit.Writes(Named(points_, point, section));
            } else {
                Fail(section, "has a VAR with \"" + access + "\" in place of reads or writes");
            }
        }
    }

    std::filesystem::path folder_;
    std::vector<TextSection> sections_;
    std::optional<ProjectBuilder> builder_;
    std::vector<const TextSection*> nodes_;
    std::vector<std::size_t> owners_;    // by section: its node's place in nodes_
    std::vector<std::int32_t> nodeIds_;  // of nodes_
    std::int32_t folderId_ = 0;
    std::map<std::string, std::int32_t> points_, devices_, events_, archives_, media_, schemes_;
    std::map<std::string, std::int32_t> deviceNodes_;  // by device name
    std::map<std::string, std::string> sources_;       // of the schemes made or sent so far, by name
};

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fputs(
            "Usage: plantsetup FOLDER [GUID]\nMakes the project of FOLDER/project.ini on the local project "
            "server;\nwith the GUID of that project, sends its changed scheme and media files and applies.\n",
            stderr);
        return 2;
    }
    try {
        velmora::RegisterFbdLanguage();
        velmora::RegisterSchemeClasses();
        velmora::RegisterShapeClasses();
        velmora::RegisterControlClasses();
        velmora::RegisterIndicatorClasses();
        velmora::RegisterTankClasses();
        velmora::RegisterRangeClasses();
        velmora::RegisterViewClasses();
        const std::filesystem::path folder = argv[1];
        velmora::PlantMaker maker{folder, velmora::ReadProjectText(folder / "project.ini")};
        if (argc == 3) {
            maker.Update(argv[2]);
        } else {
            maker.Make();
        }
        return 0;
    } catch (const velmora::Exception& error) {
        std::fprintf(stderr, "plantsetup: %s\n", velmora::ToUtf8(error.Message()).c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "plantsetup: %s\n", velmora::ToUtf8(error.what()).c_str());
    }
    return 1;
}
