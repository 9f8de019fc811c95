// What the tree's copy and paste of every kind share: reading an object payload by section, taking a run of new
// identifiers in one request, and the transaction of the project database inside which a paste writes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "desktop/workbench/server/server_module.h"

namespace velmora {

// An ini-style payload read as it stands: a section's lines are the record's field=value lines, quotes and all.
// Section names ignore letter case; a later section of the same name is not seen.
class PayloadReader {
public:
    explicit PayloadReader(FieldLines lines);

    bool HasSection(std::string_view section) const;
    // The name=value lines of the section; empty when it is absent.
    FieldLines Section(std::string_view section) const;
    std::string Value(std::string_view section, std::string_view key) const;
    // The fallback also for a value that is no integer.
    std::int32_t Integer(std::string_view section, std::string_view key, std::int32_t fallback) const;
    // "section" followed by the number, as records are named ("Device1").
    static std::string Numbered(std::string_view section, int number);

private:
    struct Range {
        std::size_t begin = 0, end = 0;
    };
    const Range* Find(std::string_view section) const;

    FieldLines lines_;
    std::unordered_map<std::string, Range> sections_;
};

// The id=value lines of a list section (PointList, DeviceList ...), by old id.
std::unordered_map<std::int32_t, std::string> ReadIdSection(const PayloadReader& payload, std::string_view section);

// `count` new identifiers from the procedure in one request, in the order the server gives them.
std::vector<std::int32_t> NewRecordIds(TVelServerModule& module, std::string_view procedure, std::int32_t count);

// The project database's transaction of one paste or copy. Commit ends it; destroying it uncommitted rolls it back
// and leaves the module's cached tables as they were when it began: the rows posted into a table that had no pending
// changes then are cancelled, applied or not, and a table applied inside it is read again, since the server no longer
// has what it was given. A connection that was open before it stays open after it.
class ProjectTransaction {
public:
    explicit ProjectTransaction(TVelServerModule& module);
    ProjectTransaction(const ProjectTransaction&) = delete;
    ProjectTransaction& operator=(const ProjectTransaction&) = delete;
    ~ProjectTransaction();

    // Applies the data set's changes, cancelling them when that fails, and remembers it for a rollback.
    void Apply(TClientDataSet2& dataSet);
    void Commit();

private:
    TVelServerModule& module_;
    std::shared_ptr<IVelDatabase> database_;
    std::vector<TClientDataSet2*> clean_;  // open and without pending changes as the transaction began
    std::vector<TClientDataSet2*> applied_;
    bool connectedHere_ = false;
    bool committed_ = false;
};

// The value of a field line as the payload writes it, 0 for none or no number.
std::int32_t FieldLineInteger(const FieldLines& lines, std::string_view field);

}  // namespace velmora
