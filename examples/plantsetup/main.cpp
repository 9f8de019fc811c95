// plantsetup FOLDER: makes the project that FOLDER/project.ini tells on the local project server, with the calls that
// the workbench makes, compiles its control programs, binds them to the node and applies the configuration.
// It replaces a project of the same database, so a caller that keeps its data runs it once.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "examples/plantsetup/project_text.h"
#include "platform/base/format.h"
#include "runtime/core/digest/crc.h"
#include "tests/support/iec/program_builder.h"
#include "tests/support/project/project_builder.h"

namespace velmora {
namespace {

// Keys that name other rows, or that this program reads itself; the rest are columns.
constexpr std::string_view kLinkKeys[] = {"TEMPLATE", "PARENT", "POINT", "SOURCE_POINT", "DEVICE",
                                          "EVENT",    "FILE",   "VAR",   "CONST"};

Variant ValueOf(const std::string& text) {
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

    void Make() {
        const TextSection& project = Only("project");
        const TextSection& node = Only("node");
        builder_.emplace(ProjectOptions{.name = FromUtf8(project.name)});
        nodeId_ = builder_->AddNode(FromUtf8(node.name), NodeType::Plc, ColumnsOf(node));
        Each("task", [&](const TextSection& task) { AddTask(task); });
        Each("point", [&](const TextSection& point) {
            points_[point.name] = builder_->AddPoint(FromUtf8(point.name), With(point, {{"NODE_ID", nodeId_}}));
        });
        Each("device", [&](const TextSection& device) { AddDevice(device); });
        Each("point", [&](const TextSection& point) {
            if (const std::string* device = point.Find("DEVICE")) {
                builder_->Update("CFG_POINTS", {{"POINT_ID", points_.at(point.name)}},
                                 {{"DEVICE_ID", Named(devices_, *device, point)}});
            }
        });
        Each("event", [&](const TextSection& event) {
            events_[event.name] = builder_->Insert(
                "CFG_EVENTS",
                With(event, {{"EVENT_NAME", FromUtf8(event.name)}, {"NODE_ID", nodeId_}, {"INFO_LEVEL", 2}}));
        });
        Each("condition", [&](const TextSection& condition) {
            const std::string* event = condition.Find("EVENT");
            if (event == nullptr) Fail(condition, "names no EVENT");
            builder_->Insert("CFG_CONDITIONS", With(condition, {{"CONDITION_NAME", FromUtf8(condition.name)},
                                                                {"EVENT_ID", Named(events_, *event, condition)}}));
        });
        Each("archive", [&](const TextSection& archive) { builder_->AddArchive(nodeId_, FromUtf8(archive.name)); });
        Each("program", [&](const TextSection& program) { AddProgram(program); });
        builder_->Apply("plantsetup");
        std::printf("Made project \"%s\" (%s), node \"%s\" (ID %d)\n", project.name.c_str(), builder_->Guid().c_str(),
                    node.name.c_str(), nodeId_);
    }

private:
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
        const Columns key{{"NODE_ID", nodeId_}, {"TASK_ID", kind}};
        const Columns columns = ColumnsOf(task);
        try {
            builder_->Find("CFG_TASKS", key);
        } catch (const Exception&) {
            builder_->AddTask(nodeId_, kind, columns);
            return;
        }
        if (!columns.Items().empty()) builder_->Update("CFG_TASKS", key, columns);
    }

    void AddDevice(const TextSection& device) {
        const std::string* templateId = device.Find("TEMPLATE");
        if (templateId == nullptr) Fail(device, "names no TEMPLATE");
        const std::string* parent = device.Find("PARENT");
        const std::int32_t parentId = parent == nullptr ? kNoParent : Named(devices_, *parent, device);
        devices_[device.name] = builder_->AddDevice(nodeId_, parentId, NumberOf(device, *templateId),
                                                    With(device, {{"DEVICE_NAME", FromUtf8(device.name)}}));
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
        main.Text(FromUtf8(text.str()));
        const test::StoredProgram stored = program.Build();
        const std::int32_t programId =
            builder_->Insert("CFG_PROGRAMS", {{"PROGRAM_NAME", FromUtf8(section.name)},
                                              {"SRC", stored.source},
                                              {"SIC", VarBytes{stored.image}},
                                              {"SIC_SIZE", static_cast<std::int32_t>(stored.image.size())},
                                              {"SIC_CRC32", static_cast<std::int32_t>(Crc32(stored.image))}});
        builder_->Insert("CFG_PROGRAM_NODE", {{"PROGRAM_ID", programId}, {"NODE_ID", nodeId_}, {"EXEC_INDEX", 1}});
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
    std::int32_t nodeId_ = 0;
    std::map<std::string, std::int32_t> points_, devices_, events_;
};

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: plantsetup FOLDER\nMakes the project of FOLDER/project.ini on the local project server.\n",
                   stderr);
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        velmora::PlantMaker{folder, velmora::ReadProjectText(folder / "project.ini")}.Make();
        return 0;
    } catch (const velmora::Exception& error) {
        std::fprintf(stderr, "plantsetup: %s\n", velmora::ToUtf8(error.Message()).c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "plantsetup: %s\n", velmora::ToUtf8(error.what()).c_str());
    }
    return 1;
}
