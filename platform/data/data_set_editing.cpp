#include <utility>

#include "platform/base/format.h"
#include "platform/base/scope_exit.h"
#include "platform/data/data_set.h"
#include "platform/os/cp1251.h"

namespace velmora {

using enum TDataSetState;

void TDataSet::BeginInsert(bool append) {
    CheckBrowseMode();
    CheckCanModify();
    if (!Store().Allowed().insert) throw EDataSetError("Inserts are not allowed");
    Fire(BeforeInsert);
    CheckActive();
    appending_ = append;
    bof_ = false;
    eof_ = append;
    BeginEditing(dsInsert, {});
    Fire(AfterInsert);
}

void TDataSet::Edit() {
    if (IsEditing()) return;
    if (IsEmpty()) return Insert();
    CheckCanModify();
    Fire(BeforeEdit);
    const Row& values = Store().At(CurrentRow());
    BeginEditing(dsEdit, {.row = CurrentRow(), .values = values, .before = values});
    Fire(AfterEdit);
}

void TDataSet::BeginEditing(TDataSetState state, Buffer buffer) {
    if (state_ == dsInternalCalc) throw EDataSetError("Cannot edit a dataset while its fields are calculated");
    buffer_ = std::move(buffer);
    state_ = state;
    Notify(DataEvent::EditingChanged);
    Notify(DataEvent::DataSetChanged);
}

void TDataSet::EndEditing() {
    buffer_ = {};
    state_ = dsBrowse;
    modified_ = false;
    Notify(DataEvent::EditingChanged);
}

void TDataSet::WriteField(TField& field, Column column, const Variant& value) {
    const bool calculating = state_ == dsInternalCalc;
    const std::size_t storedCount = Store().StoredCount();
    const bool stored = column < storedCount;
    if (!calculating) CheckEditing();
    if (calculating ? stored : field.ReadOnly) {
        throw EDataSetError(Format("Field '%s' cannot be modified", field.DisplayLabel));
    }
    Record& record = stored ? buffer_.values.stored : buffer_.values.calculated;
    SetValue(record, stored ? column : column - storedCount, Store().Columns()[column], value);
    if (calculating) return;
    modified_ = true;
    Notify(DataEvent::FieldChanged, &field);
}

void TDataSet::Post() {
    CheckEditing();
    Notify(DataEvent::UpdateData);
    Fire(BeforePost);
    CheckEditing();
    CheckRequiredFields();
    if (const auto position = View().PositionOf(StoreBuffer())) View().MoveTo(*position);
    bof_ = eof_ = false;
    EndEditing();
    Settle();
    Fire(AfterPost);
}

RowId TDataSet::StoreBuffer() {
    if (HasCalcHandler()) buffer_.values.calculated = Calculate(buffer_.row, buffer_.values);
    if (!buffer_.row) return Store().Insert(buffer_.values);

    const RowId row = *buffer_.row;
    if (!Store().Contains(row)) throw EDataSetError(kRecordNotFoundText);
    // Only what this edit changed is written: a clone may have changed other fields of the row meanwhile.
    const auto merged = [&](Record Row::*part) {
        return Overlay(Store().At(row).*part, ChangedCells(buffer_.before.*part, buffer_.values.*part));
    };
    Store().Modify(row, {.stored = merged(&Row::stored), .calculated = merged(&Row::calculated)});
    return row;
}

void TDataSet::Cancel() {
    if (!IsEditing()) return;
    Fire(BeforeCancel);
    if (!IsEditing()) return;
    if (state_ == dsInsert && appending_) View().MoveTo(View().Count());
    EndEditing();
    Notify(DataEvent::DataSetChanged);
    Fire(AfterCancel);
}

void TDataSet::Delete() {
    if (state_ == dsInsert) return Cancel();
    CheckCanModify();
    if (!Store().Allowed().remove) throw EDataSetError("Deletes are not allowed");
    // Fixed now: the handler may move the cursor, and a clone may have removed the row that is being edited.
    const RowId row = buffer_.row ? *buffer_.row : CurrentRow();
    DoBeforeDelete();
    if (!Store().Contains(row)) throw EDataSetError(kRecordNotFoundText);
    Store().Delete(row);
    bof_ = eof_ = false;
    if (IsEditing()) EndEditing();
    Settle();
    DoAfterDelete();
}

void TDataSet::CheckBrowseMode() {
    CheckActive();
    if (!IsEditing()) return;
    Notify(DataEvent::UpdateData);
    if (modified_) {
        Post();
    } else {
        Cancel();
    }
}

void TDataSet::RecalcFields() {
    if (!HasCalcHandler()) return;
    // Gathered first, so that each order is sorted once and a failure changes nothing.
    std::vector<std::pair<RowId, Record>> values;
    for (RowId row = 0; row < Store().IdLimit(); ++row) {
        if (Store().Contains(row)) values.emplace_back(row, Calculate(row, Store().At(row)));
    }
    Store().ReplaceCalculated(std::move(values));
    Settle();
}

Record TDataSet::Calculate(std::optional<RowId> row, const Row& values) {
    Buffer saved = std::exchange(buffer_, Buffer{.row = row, .values = values});
    const TDataSetState savedState = std::exchange(state_, dsInternalCalc);
    const ScopeExit restore{[&] {
        if (!Active()) return;
        buffer_ = std::move(saved);
        state_ = savedState;
    }};
    DoOnCalcFields();
    CheckActive();
    return std::move(buffer_.values.calculated);
}

void TDataSet::CheckCanModify() const {
    CheckActive();
    if (!CanModify()) throw EDataSetError("Cannot modify a read-only dataset");
}

void TDataSet::CheckEditing() const {
    if (!IsEditing()) throw EDataSetError("Dataset not in edit or insert mode");
}

void TDataSet::CheckRequiredFields() const {
    for (const TField* field : Fields()) {
        if (field->Required && !field->ReadOnly && field->Kind() == FieldKind::Data && field->IsNull()) {
            throw EDataSetError(Format("Поле \"%s\" должно иметь значение"_cp, field->DisplayLabel));
        }
    }
}

}  // namespace velmora
