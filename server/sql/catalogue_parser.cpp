#include <algorithm>
#include <optional>
#include <vector>

#include "core/text/strings.h"
#include "platform/base/format.h"
#include "platform/base/number_text.h"
#include "platform/os/cp1251.h"
#include "server/sql/device_catalogue.h"

namespace velmora {
namespace {

enum class Kind { Integer, Real, Text };

struct Column {
    std::string_view name;
    Kind kind = Kind::Integer;
    std::size_t longest = 0;  // of a text
    bool required = false;
};

constexpr std::size_t kLongestOptions = 255;  // no more reaches a node
constexpr int kNumericAddress = 1;            // an INDEX_TYPE

constexpr Column kColumns[] = {
    {.name = "ADDR_ID", .required = true},
    {.name = "IE_TYPE", .required = true},
    {.name = "HW_TYPE", .required = true},
    {.name = "HW_NAME", .kind = Kind::Text, .longest = 32, .required = true},
    {.name = "DEVICE_NAME", .kind = Kind::Text, .longest = 32},
    {.name = "DESCRIPTION", .kind = Kind::Text, .longest = 128},
    {.name = "GROUP_NAME", .kind = Kind::Text, .longest = 64},
    {.name = "S_INDEX", .kind = Kind::Text, .longest = 128},
    {.name = "OPTIONS", .kind = Kind::Text, .longest = kLongestOptions},
    {.name = "IR_MIN", .kind = Kind::Real},
    {.name = "IR_MAX", .kind = Kind::Real},
    {"IMAGE_INDEX"},
    {"INDEX_TYPE"},
    {"N_INDEX"},
    {"N_INDEX_SIZE"},
    {"N_INDEX_MIN"},
    {"N_INDEX_MAX"},
    {"TASK_ID"},
    {"IO_TYPE"},
    {"IO_DIAG"},
    {"DA_TYPE"},
    {"DA_TYPE_IN"},
    {"DA_TYPE_OUT"},
    {"DA_TYPE_VIRT"},
    {"DA_TYPE_DIAG"},
    {"F_DEFAULT"},
    {"F_AUTOINDEX"},
    {"F_REQUIRED"},
    {"F_EXCLUSIVE"},
    {"F_NO_RENAME"},
    {"F_NO_DRAG_DROP"},
    {"F_NO_CREATE_MENU"},
    {"F_IGNORE_POINT_DA"},
};

constexpr char kLike[] = "LIKE";
constexpr char kParents[] = "PARENTS";
constexpr char kChildren[] = "CHILDREN";

using Settings = std::map<std::string, std::string, std::less<>>;

// A template as it was written down.
struct Entry {
    std::string place;  // file:line
    Settings settings;

    [[noreturn]] void Refuse(const std::string& reason) const { throw ECatalogueError{place + ": " + reason}; }

    std::string_view Setting(std::string_view name) const {
        const auto found = settings.find(name);
        return found == settings.end() ? std::string_view{} : found->second;
    }
};

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(separator), text.size());
        pieces.push_back(StrTrim(text.substr(0, end), " \t\r"));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return pieces;
}

// Turns the lines of one file into entries.
class FileReader {
public:
    explicit FileReader(std::vector<Entry>& entries) : entries_{entries} {}

    void Read(const EmbeddedFile& file) {
        const std::string text = FromUtf8(file.contents);
        int number = 0;
        for (const std::string_view line : Split(text, '\n')) {
            here_.place = Format("%s:%d", file.name, ++number);
            if (!line.empty() && !line.starts_with('#')) ReadLine(line);
        }
        EndSection();
    }

private:
    void ReadLine(std::string_view line) {
        if (line.starts_with('[')) {
            EndSection();
            section_ = here_;
        } else if (line.starts_with('|')) {
            ReadTableLine(Split(line.substr(1), '|'));
        } else {
            ReadSetting(line);
        }
    }

    void ReadSetting(std::string_view line) {
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) here_.Refuse("expected NAME = value");
        if (!heading_.empty()) here_.Refuse("settings must precede the table of their section");

        const std::string name = CheckedName(StrTrim(line.substr(0, equals)));
        const std::string value{StrTrim(line.substr(equals + 1))};
        const auto [setting, isNew] = (section_ ? section_->settings : fileSettings_).try_emplace(name, value);
        if (isNew) return;
        if (name != "OPTIONS") here_.Refuse(name + " is set twice");
        setting->second += "\r\n" + value;
    }

    void ReadTableLine(const std::vector<std::string_view>& cells) {
        if (!section_) here_.Refuse("a table must stand in a section");
        if (heading_.empty()) {
            for (const std::string_view cell : cells) heading_.push_back(CheckedName(cell));
            return;
        }
        if (cells.size() != heading_.size()) here_.Refuse("the row and the heading differ in length");

        Entry row{here_.place, section_->settings};
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (!cells[i].empty()) row.settings[heading_[i]] = StrReplace(cells[i], "\\n", "\r\n", true);
        }
        Add(std::move(row));
    }

    void EndSection() {
        if (section_ && heading_.empty()) Add(*section_);
        heading_.clear();
    }

    // An entry's own settings hold over those of its model, and these over the file's.
    void Add(Entry entry) {
        if (const std::string_view model = entry.Setting(kLike); !model.empty()) {
            Settings inherited = ModelSettings(model);
            entry.settings.merge(inherited);
        }
        entry.settings.insert(fileSettings_.begin(), fileSettings_.end());
        entries_.push_back(std::move(entry));
    }

    Settings ModelSettings(std::string_view id) const {
        const auto model = std::ranges::find(entries_, id, [](const Entry& entry) { return entry.Setting("ADDR_ID"); });
        if (model == entries_.end()) here_.Refuse(Format("LIKE names %s, which is no earlier template", id));
        Settings settings = model->settings;
        for (const char* own : {"ADDR_ID", kParents, kChildren}) settings.erase(own);
        return settings;
    }

    std::string CheckedName(std::string_view name) const {
        const bool isColumn = std::ranges::find(kColumns, name, &Column::name) != std::end(kColumns);
        if (!isColumn && name != kLike && name != kParents && name != kChildren) {
            here_.Refuse(Format("unknown name \"%s\"", name));
        }
        return std::string{name};
    }

    std::vector<Entry>& entries_;
    Entry here_;  // only its place: the line being read
    Settings fileSettings_;
    std::optional<Entry> section_;
    std::vector<std::string> heading_;
};

int ToInteger(const Entry& entry, std::string_view text) {
    const auto number = TryStrToInt(text);
    if (!number) entry.Refuse(Format("\"%s\" is not an integer", text));
    return *number;
}

double ToReal(const Entry& entry, std::string_view text) {
    try {
        return SqlValue{text}.AsDouble();
    } catch (const EConvertError& error) {
        entry.Refuse(error.Message());
    }
}

SqlValue ColumnValue(const Entry& entry, const Column& column) {
    const std::string_view text = entry.Setting(column.name);
    if (text.empty() && column.required) entry.Refuse(Format("%s is missing", column.name));
    if (column.kind == Kind::Integer) return text.empty() ? 0 : ToInteger(entry, text);
    if (column.kind == Kind::Real) return text.empty() ? 0.0 : ToReal(entry, text);
    if (text.size() > column.longest) {
        entry.Refuse(Format("%s is longer than %d characters", column.name, static_cast<int>(column.longest)));
    }
    return text;
}

DeviceTemplate MakeTemplate(const Entry& entry) {
    DeviceTemplate device;
    for (const Column& column : kColumns) device.columns.emplace(column.name, ColumnValue(entry, column));
    if (device.Integer("INDEX_TYPE") == kNumericAddress && device.Text("S_INDEX").empty()) {
        device.columns["S_INDEX"] = device.Text("N_INDEX");
    }
    return device;
}

std::vector<int> LinkedTemplates(const Entry& entry, std::string_view name, const DeviceCatalogue& catalogue) {
    std::vector<int> ids;
    for (const std::string_view word : Split(entry.Setting(name), ' ')) {
        if (word.empty()) continue;
        ids.push_back(ToInteger(entry, word));
        if (!catalogue.contains(ids.back())) entry.Refuse(Format("%s names %s, which is no template", name, word));
    }
    return ids;
}

}  // namespace

DeviceCatalogue ParseCatalogue(std::span<const EmbeddedFile> files) {
    std::vector<Entry> entries;
    for (const EmbeddedFile& file : files) FileReader{entries}.Read(file);

    DeviceCatalogue catalogue;
    for (const Entry& entry : entries) {
        DeviceTemplate device = MakeTemplate(entry);
        const int id = device.Integer("ADDR_ID");
        if (!catalogue.emplace(id, std::move(device)).second) entry.Refuse(Format("ADDR_ID %d is taken", id));
    }
    for (const Entry& entry : entries) {
        const int id = ToInteger(entry, entry.Setting("ADDR_ID"));
        for (const int parent : LinkedTemplates(entry, kParents, catalogue)) catalogue[id].parents.insert(parent);
        for (const int child : LinkedTemplates(entry, kChildren, catalogue)) catalogue[child].parents.insert(id);
    }
    return catalogue;
}

}  // namespace velmora
