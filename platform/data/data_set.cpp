#include "platform/data/data_set.h"

#include <algorithm>
#include <limits>

#include "platform/base/format.h"
#include "platform/data/data_link.h"

namespace velmora {

using enum TDataSetState;

TDataSet::~TDataSet() {
    for (TDataSource* source : std::vector{sources_}) source->SetDataSet(nullptr);
}

void TDataSet::Open() {
    if (Active()) return;
    Fire(BeforeOpen);
    if (Active()) return;  // the handler has opened it
    DataPacket packet = FetchData();
    for (const FieldDef& declared : fields_.Declared(FieldKind::Data)) {
        const auto column = FindFieldDef(packet.fields, declared.name);
        if (column && !declared.inUpdate) packet.fields[*column].inUpdate = false;
    }
    StartCursor(std::make_shared<RowStore>(std::move(packet), fields_.Declared(FieldKind::Calculated)), nullptr);
}

void TDataSet::OpenAsClone(TDataSet& source, bool reset) {
    source.CheckActive();
    Close();
    filter_ = reset ? FilterText{} : source.filter_;
    filtered_ = !reset && source.filtered_;
    order_ = reset ? Order{} : source.order_;
    readOnly_ = !reset && source.readOnly_;
    Fire(BeforeOpen);
    StartCursor(source.View().Store(), &source);
}

void TDataSet::StartCursor(std::shared_ptr<RowStore> store, const TDataSet* cloned) {
    cursor_ = std::make_unique<Cursor>(std::move(store), [this] { Notify(DataEvent::DataSetChanged); });
    state_ = dsBrowse;
    try {
        if (cloned) {
            fields_.BindLike(cloned->fields_, Store().Columns());
        } else {
            fields_.Bind(Store().Columns(), Store().StoredCount());
            RecalcFields();
        }
        if (filtered_) cursor_->SetFilter(Compile(filter_));
        if (!order_.fieldNames.empty()) cursor_->SetOrder(Resolve(order_));
    } catch (...) {
        CloseCursor();
        throw;
    }
    cursor_->MoveTo(0);
    bof_ = true;
    eof_ = false;
    Notify(DataEvent::ActiveChanged);
    Fire(AfterOpen);
}

void TDataSet::Close() {
    if (!Active()) return;
    Fire(BeforeClose);
    CloseCursor();
    Fire(AfterClose);
}

void TDataSet::CloseCursor() {
    cursor_.reset();
    state_ = dsInactive;
    buffer_ = {};
    modified_ = false;
    searchFilter_.reset();
    const auto retired = fields_.Unbind();  // they live until the links have let go of them
    Notify(DataEvent::ActiveChanged);
}

void TDataSet::CheckActive() const {
    if (!Active()) throw EDataSetError("Cannot perform this operation on a closed dataset");
}

Cursor& TDataSet::View() const {
    CheckActive();
    return *cursor_;
}

TField& TDataSet::AddField(FieldDef definition, FieldKind kind) {
    if (Active()) throw EDataSetError("Cannot perform this operation on an open dataset");
    return fields_.Declare(std::move(definition), kind);
}

TField& TDataSet::FieldByName(std::string_view name) const {
    if (TField* field = FindField(name)) return *field;
    throw EDataSetError(Format("%sField '%s' not found", Name.empty() ? "" : Name + ": ", name));
}

void TDataSet::First() {
    CheckBrowseMode();
    MoveTo(0, /*bof=*/true, /*eof=*/false);
}

void TDataSet::Last() {
    CheckBrowseMode();
    MoveTo(View().Count(), /*bof=*/false, /*eof=*/true);
}

int TDataSet::MoveBy(int distance) {
    CheckBrowseMode();
    if (distance == 0 || IsEmpty()) return 0;
    const auto from = static_cast<std::int64_t>(View().Position());
    const std::int64_t wanted = from + distance;
    const std::int64_t reached = std::clamp<std::int64_t>(wanted, 0, RecordCount() - 1);
    const bool pastFirst = wanted < reached;
    const bool pastLast = wanted > reached;
    MoveTo(static_cast<std::size_t>(reached), pastFirst, pastLast);
    return static_cast<int>(reached - from);
}

void TDataSet::MoveTo(std::size_t position, bool bof, bool eof) {
    View().MoveTo(position);
    bof_ = bof;
    eof_ = eof;
    Notify(DataEvent::Scrolled);
}

int TDataSet::RecNo() const {
    if (Active() && state_ == dsBrowse && !peeked_) return IsEmpty() ? 0 : static_cast<int>(View().Position()) + 1;
    const auto position = PositionOf(GetBookmark());
    return position ? static_cast<int>(*position) + 1 : 0;
}

void TDataSet::SetRecNo(int number) {
    CheckBrowseMode();
    if (number < 1 || number > RecordCount()) throw EDataSetError(Format("There is no record %d", number));
    MoveTo(static_cast<std::size_t>(number - 1));
}

TBookmark TDataSet::GetBookmark() const {
    const std::optional<RowId> row = Active() ? ShownRow() : std::nullopt;
    return row ? TBookmark{.store = Store().Serial(), .row = *row} : TBookmark{};
}

void TDataSet::GotoBookmark(TBookmark bookmark) {
    CheckBrowseMode();
    const auto position = PositionOf(bookmark);
    if (!position) throw EDataSetError("Record not found");
    MoveTo(*position);
}

int TDataSet::CompareBookmarks(TBookmark left, TBookmark right) const {
    const auto rank = [this](TBookmark bookmark) {
        return std::pair{PositionOf(bookmark).value_or(std::numeric_limits<std::size_t>::max()), bookmark.row};
    };
    const auto order = rank(left) <=> rank(right);
    return static_cast<int>(order > 0) - static_cast<int>(order < 0);
}

std::optional<std::size_t> TDataSet::PositionOf(TBookmark bookmark) const {
    return Active() && bookmark.store == Store().Serial() ? View().PositionOf(bookmark.row) : std::nullopt;
}

RowId TDataSet::CurrentRow() const {
    if (const auto row = View().Current()) return *row;
    throw EDataSetError("Cannot perform this operation on an empty dataset");
}

std::size_t TDataSet::ShownCount() const {
    return View().Count() + (state_ == dsInsert ? 1 : 0);
}

std::size_t TDataSet::ShownPosition() const {
    return state_ == dsInsert && appending_ ? View().Count() : View().Position();
}

bool TDataSet::ShowsBuffer() const {
    return state_ == dsInternalCalc || (IsEditing() && (!peeked_ || *peeked_ == ShownPosition()));
}

std::optional<RowId> TDataSet::ShownRow() const {
    if (ShowsBuffer()) return buffer_.row;
    if (!peeked_) return View().Current();
    const std::size_t position = *peeked_ - (state_ == dsInsert && *peeked_ > ShownPosition() ? 1 : 0);
    return position < View().Count() ? std::optional{View().RowAt(position)} : std::nullopt;
}

Cell TDataSet::ReadCell(Column column) const {
    if (ShowsBuffer()) return Store().CellOf(buffer_.values, column);
    const std::optional<RowId> row = ShownRow();
    return row ? Store().CellOf(*row, column) : kNullCell;
}

Cell TDataSet::ReadOriginalCell(Column column) const {
    const std::optional<RowId> row = ShownRow();
    return row && Store().Contains(*row) ? Store().OriginalCell(*row, column) : Cell{};
}

void TDataSet::EnableControls() {
    if (controlsDisabled_ == 0 || --controlsDisabled_ > 0) return;
    Notify(DataEvent::EditingChanged);
    Notify(DataEvent::DataSetChanged);
}

void TDataSet::Notify(DataEvent event, TField* field) {
    if (sources_.empty() || (ControlsDisabled() && event != DataEvent::ActiveChanged)) return;
    for (TDataSource* source : std::vector{sources_}) {
        if (std::ranges::find(sources_, source) != sources_.end()) source->Notify(event, field);
    }
}

void TDataSet::Fire(const TDataSetNotifyEvent& event) {
    if (event) event(*this);
}

void TDataSet::Settle() {
    const std::shared_ptr<RowStore> store = View().Store();  // a link may close every data set
    store->Settle();
}

}  // namespace velmora
