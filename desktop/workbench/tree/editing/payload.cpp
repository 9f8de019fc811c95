#include "desktop/workbench/tree/editing/payload.h"

#include "desktop/workbench/server/module_tables.h"
#include "platform/base/collation.h"
#include "platform/base/exception_handler.h"
#include "platform/base/number_text.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

std::string SectionKey(std::string_view name) {
    return ToLower(Trim(name));
}

std::string_view KeyOf(std::string_view line) {
    const std::size_t equals = line.find('=');
    return equals == std::string_view::npos ? std::string_view{} : line.substr(0, equals);
}

}  // namespace

PayloadReader::PayloadReader(FieldLines lines) : lines_{std::move(lines)} {
    std::string current;
    std::size_t begin = 0;
    const auto close = [&](std::size_t end) {
        if (!current.empty()) sections_.try_emplace(current, Range{begin, end});
    };
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::string_view line = Trim(lines_[i]);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            close(i);
            current = SectionKey(line.substr(1, line.size() - 2));
            begin = i + 1;
        }
    }
    close(lines_.size());
}

const PayloadReader::Range* PayloadReader::Find(std::string_view section) const {
    const auto found = sections_.find(SectionKey(section));
    return found == sections_.end() ? nullptr : &found->second;
}

bool PayloadReader::HasSection(std::string_view section) const {
    return Find(section) != nullptr;
}

FieldLines PayloadReader::Section(std::string_view section) const {
    FieldLines result;
    if (const Range* range = Find(section)) {
        for (std::size_t i = range->begin; i < range->end; ++i) {
            if (!KeyOf(lines_[i]).empty()) result.push_back(lines_[i]);
        }
    }
    return result;
}

std::string PayloadReader::Value(std::string_view section, std::string_view key) const {
    if (const Range* range = Find(section)) {
        for (std::size_t i = range->begin; i < range->end; ++i) {
            const std::string_view line = lines_[i];
            const std::string_view name = KeyOf(line);
            if (!name.empty() && EqualsNoCase(Trim(name), key)) return std::string{line.substr(name.size() + 1)};
        }
    }
    return {};
}

std::int32_t PayloadReader::Integer(std::string_view section, std::string_view key, std::int32_t fallback) const {
    return StrToIntDef(Trim(Value(section, key)), fallback);
}

std::string PayloadReader::Numbered(std::string_view section, int number) {
    return std::string{section} + std::to_string(number);
}

std::unordered_map<std::int32_t, std::string> ReadIdSection(const PayloadReader& payload, std::string_view section) {
    std::unordered_map<std::int32_t, std::string> values;
    for (const std::string& line : payload.Section(section)) {
        const std::size_t equals = line.find('=');
        const std::int32_t id = StrToIntDef(Trim(std::string_view{line}.substr(0, equals)), 0);
        if (id != 0) values.try_emplace(id, line.substr(equals + 1));
    }
    return values;
}

std::vector<std::int32_t> NewRecordIds(TVelServerModule& module, std::string_view procedure, std::int32_t count) {
    TClientDataSet2& ids = module.DataSet(procedure);
    ids.Close();
    ids.Request.params.Set("RECORD_COUNT", count);
    ids.Open();
    std::vector<std::int32_t> result;
    result.reserve(count);
    for (ids.First(); !ids.Eof(); ids.Next()) result.push_back(ids.Fields().front()->AsInteger());
    ids.Close();
    if (std::cmp_less(result.size(), count)) {
        throw Exception{"Сервер выдал меньше идентификаторов, чем запрошено"_cp};
    }
    return result;
}

ProjectTransaction::ProjectTransaction(TVelServerModule& module) : module_{module}, database_{module.GetDatabase()} {
    for (const ModuleTable& table : kModuleTables) {
        TClientDataSet2& dataSet = module.DataSet(table.name);
        if (dataSet.ChangeCount() == 0) clean_.push_back(&dataSet);
    }
    connectedHere_ = !database_->Connected();
    if (connectedHere_) database_->Connect();
    try {
        database_->StartTransaction();
    } catch (...) {
        if (connectedHere_) RunIgnoringExceptions([&] { database_->Disconnect(/*force=*/false); });
        throw;
    }
}

ProjectTransaction::~ProjectTransaction() {
    if (!committed_) {
        RunIgnoringExceptions([&] { database_->Rollback(); });
        // A failure part way through a table leaves the rows posted before it pending; none of them may reach the
        // server with the table's next apply.
        for (TClientDataSet2* dataSet : clean_) {
            RunIgnoringExceptions([&] {
                if (dataSet->IsEditing()) dataSet->Cancel();
                if (dataSet->ChangeCount() > 0) dataSet->CancelUpdates();
            });
        }
        for (TClientDataSet2* dataSet : applied_) {
            RunIgnoringExceptions([&] {
                dataSet->CancelUpdates();
                module_.RefreshDataSet(*dataSet, /*closeFirst=*/true);
            });
        }
    }
    if (connectedHere_) RunIgnoringExceptions([&] { database_->Disconnect(/*force=*/false); });
}

void ProjectTransaction::Apply(TClientDataSet2& dataSet) {
    try {
        dataSet.ApplyUpdates();
    } catch (...) {
        if (dataSet.IsEditing()) dataSet.Cancel();
        dataSet.CancelUpdates();
        throw;
    }
    if (std::ranges::find(applied_, &dataSet) == applied_.end()) applied_.push_back(&dataSet);
}

void ProjectTransaction::Commit() {
    database_->Commit();
    committed_ = true;
}

std::int32_t FieldLineInteger(const FieldLines& lines, std::string_view field) {
    return StrToIntDef(Trim(FieldLineValue(lines, field)), 0);
}

}  // namespace velmora
