// A cursor over cached rows, with fields, an edit buffer, a filter, an order and events. Clones share the rows and
// nothing else. A data set and its clones belong to one thread; every misuse throws EDataSetError.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/errors.h"
#include "platform/data/field.h"
#include "platform/data/rows/cursor.h"

namespace velmora {

class TDataSet;
class TDataSource;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsInternalCalc };

using TDataSetNotifyEvent = std::function<void(TDataSet& dataSet)>;

// The identity of a row: good in every clone, whatever else happens to the rows, until the data is read anew.
struct TBookmark {
    std::uint32_t store = 0;
    RowId row = 0;

    explicit operator bool() const { return store != 0; }
    bool operator==(const TBookmark&) const = default;
};

struct IndexOptions {
    bool descending = false;
    bool caseInsensitive = false;

    bool operator==(const IndexOptions&) const = default;
};

// What a data set tells the links of its data sources.
enum class DataEvent { ActiveChanged, DataSetChanged, Scrolled, EditingChanged, FieldChanged, UpdateData };

class TDataSet {
public:
    TDataSet() = default;
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;
    virtual ~TDataSet();

    std::string Name;
    int Tag = 0;

    // An exception of a Before event stops the operation.
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete;
    // Fills the calculated fields of one row: of every row on opening, and of a row that is posted or read again.
    TDataSetNotifyEvent OnCalcFields;

    void Open();
    void Close();
    bool Active() const { return cursor_ != nullptr; }
    void CheckActive() const;
    TDataSetState State() const { return state_; }
    bool IsEditing() const { return state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert; }

    // Fields. Once a data field is declared, columns that are not declared get no field. A declared field that the
    // data lacks is left out for as long as the data set is open.
    TField& AddField(FieldDef definition, FieldKind kind = FieldKind::Data);
    const std::vector<TField*>& Fields() const { return fields_.List(); }
    TField* FindField(std::string_view name) const { return fields_.Find(name); }
    TField& FieldByName(std::string_view name) const;
    // Runs OnCalcFields over all rows, whatever the filter. An edit under way is kept.
    void RecalcFields();

    // Navigation. Each move posts an edit under way, or cancels it when nothing was written.
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    int MoveBy(int distance);  // gives the distance moved
    bool Bof() const { return IsEmpty() || bof_; }
    bool Eof() const { return IsEmpty() || eof_; }
    bool IsEmpty() const { return !Active() || ShownCount() == 0; }
    int RecordCount() const { return static_cast<int>(View().Count()); }
    int RecNo() const;  // from 1; 0 without a row and in a new row
    void SetRecNo(int number);

    // Empty without a row and in a new row.
    TBookmark GetBookmark() const;
    bool BookmarkValid(TBookmark bookmark) const { return PositionOf(bookmark).has_value(); }
    void GotoBookmark(TBookmark bookmark);
    // -1, 0 or 1 in the present order; bookmarks that are not valid come last.
    int CompareBookmarks(TBookmark left, TBookmark right) const;

    // Editing. A posted row stays current unless the filter hides it; a deleted one gives way to its successor.
    bool ReadOnly() const { return readOnly_; }
    virtual void SetReadOnly(bool value) { readOnly_ = value; }
    bool CanModify() const { return Active() && !readOnly_ && Store().Allowed().edit; }
    bool Modified() const { return modified_; }
    void Insert() { BeginInsert(false); }
    void Append() { BeginInsert(true); }
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode();

    // The filter (see rows/row_filter.h) hides rows while Filtered, and serves FindFirst and FindNext in any case.
    const std::string& Filter() const { return filter_.text; }
    void SetFilter(std::string text, bool caseInsensitive = false);
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool value);
    bool FindFirst();
    // After the current row was deleted, its successor is the first to be tried.
    bool FindNext();

    // The order is given either by a list of fields, as "A;B", or by the name of an index; setting one clears the
    // other.
    const std::string& IndexFieldNames() const { return order_.indexName.empty() ? order_.fieldNames : kNoText; }
    void SetIndexFieldNames(std::string fieldNames) { SetOrder({.fieldNames = std::move(fieldNames)}); }
    const std::string& IndexName() const { return order_.indexName; }
    void SetIndexName(std::string_view name);
    void AddIndex(std::string name, std::string fieldNames, IndexOptions options = {});
    void ClearIndexDefs() { indexes_.clear(); }

    // Searches among the rows in sight, by hash unless the key is partial. Several fields take a VarArray.
    bool Locate(std::string_view keyFields, const Variant& keyValues, LocateOptions options = {});
    // Moves no cursor. Null when no row has the key.
    Variant Lookup(std::string_view keyFields, const Variant& keyValues, std::string_view resultFields) const;
    // The rows in sight whose key fields hold the values, in the order the rows came: a hashed look-up, not a scan.
    std::vector<TBookmark> LocateAll(std::string_view keyFields, const Variant& keyValues) const;

    // While controls are disabled, links hear only of opening and closing. The calls nest.
    void DisableControls() { ++controlsDisabled_; }
    void EnableControls();
    bool ControlsDisabled() const { return controlsDisabled_ > 0; }
    bool HasDataSources() const { return !sources_.empty(); }

protected:
    virtual DataPacket FetchData() = 0;
    virtual void CloseCursor();
    virtual bool HasCalcHandler() const { return static_cast<bool>(OnCalcFields); }
    virtual void DoOnCalcFields() { Fire(OnCalcFields); }
    virtual void DoBeforeDelete() { Fire(BeforeDelete); }
    virtual void DoAfterDelete() { Fire(AfterDelete); }

    void Fire(const TDataSetNotifyEvent& event);
    // Opens over the rows of `source`; unless `reset`, with its filter, order and read-only mark.
    void OpenAsClone(TDataSet& source, bool reset);
    RowStore& Store() const { return *View().Store(); }
    // Throws when the data set is empty.
    RowId CurrentRow() const;
    Record Calculate(std::optional<RowId> row, const Row& values);
    // Ends a change of the store: the links of every clone hear of it.
    void Settle();

private:
    friend class TField;
    friend class TDataSource;
    friend class TDataLink;

    struct Order {
        std::string indexName;
        std::string fieldNames;
        IndexOptions options;

        bool operator==(const Order&) const = default;
    };

    struct FilterText {
        std::string text;
        bool caseInsensitive = false;

        bool operator==(const FilterText&) const = default;
    };

    // The row that the fields show while it is edited, inserted or calculated.
    struct Buffer {
        std::optional<RowId> row;
        Row values;
        Row before;
    };

    static inline const std::string kNoText;

    Cursor& View() const;
    void StartCursor(std::shared_ptr<RowStore> store, const TDataSet* cloned);
    void MoveTo(std::size_t position, bool bof = false, bool eof = false);
    std::optional<std::size_t> PositionOf(TBookmark bookmark) const;
    void Notify(DataEvent event, TField* field = nullptr);

    // As a grid shows the rows: a new row has a place among them before it is posted.
    std::size_t ShownCount() const;
    std::size_t ShownPosition() const;
    bool ShowsBuffer() const;
    std::optional<RowId> ShownRow() const;
    Cell ReadCell(Column column) const;
    Cell ReadOriginalCell(Column column) const;

    void WriteField(TField& field, Column column, const Variant& value);
    void BeginInsert(bool append);
    void BeginEditing(TDataSetState state, Buffer buffer);
    void EndEditing();
    void CheckCanModify() const;
    void CheckEditing() const;
    void CheckRequiredFields() const;
    RowId StoreBuffer();

    void SetOrder(Order order);
    void ShowFromStart();
    RowOrder Resolve(const Order& order) const;
    RowFilter Compile(const FilterText& filter) const;
    std::vector<Column> ColumnsOf(std::string_view fieldNames) const;
    bool FindFrom(std::size_t position);
    std::optional<RowId> FindKey(std::string_view keyFields, const Variant& keyValues, LocateOptions options) const;

    TFields fields_{*this};
    std::unique_ptr<Cursor> cursor_;
    TDataSetState state_ = TDataSetState::dsInactive;
    bool bof_ = true;
    bool eof_ = false;

    Buffer buffer_;
    bool appending_ = false;
    bool modified_ = false;
    bool readOnly_ = false;

    FilterText filter_;
    bool filtered_ = false;
    std::optional<RowFilter> searchFilter_;  // compiled by the first FindFirst or FindNext
    Order order_;
    CaselessMap<Order> indexes_;

    std::vector<TDataSource*> sources_;
    int controlsDisabled_ = 0;
    std::optional<std::size_t> peeked_;  // the shown position that a link is reading
};

}  // namespace velmora
