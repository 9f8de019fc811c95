#include "desktop/common/reports/data_set_source.h"

#include <QFontMetrics>

#include "platform/base/strings.h"
#include "platform/data/field.h"

namespace velmora {
namespace {

// The width that so many digits take in the font, with the margin that the grids give their columns.
int CharsWidth(const QFontMetrics& metrics, int chars) {
    constexpr int kMargin = 4;
    return chars * metrics.horizontalAdvance(QChar{'0'}) + kMargin;
}

}  // namespace

void TtrCustomDBDataSet::BeginReport() {
    TDataSet* const data = GetDataSet();
    if (data == nullptr) return;
    wasActive_ = data->Active();
    data->Open();
    data->DisableControls();
    bookmark_ = data->GetBookmark();
}

void TtrCustomDBDataSet::EndReport() {
    TDataSet* const data = GetDataSet();
    if (data == nullptr || !data->Active()) return;
    if (wasActive_) {
        if (bookmark_ && data->BookmarkValid(*bookmark_)) data->GotoBookmark(*bookmark_);
        bookmark_.reset();
        data->EnableControls();
    } else {
        data->EnableControls();
        bookmark_.reset();
        data->Close();
    }
}

void TtrCustomDBDataSet::First() {
    if (TDataSet* const data = GetDataSet(); data != nullptr && data->Active()) data->First();
}

void TtrCustomDBDataSet::Next() {
    if (TDataSet* const data = GetDataSet(); data != nullptr && data->Active()) data->Next();
}

bool TtrCustomDBDataSet::Eof() {
    TDataSet* const data = GetDataSet();
    return data == nullptr || !data->Active() || data->Eof();
}

// Moving to the last record fetches them all.
int TtrCustomDBDataSet::RecordCount() {
    TDataSet* const data = GetDataSet();
    if (data == nullptr || !data->Active()) return 0;
    data->Last();
    return data->RecordCount();
}

void TtrCustomDBDataSet::InitColumns(TtrColumns& columns) {
    TDataSet* const data = GetDataSet();
    if (data == nullptr) return;
    const QFontMetrics metrics{Report() != nullptr ? Report()->Font : QFont{}};
    const std::vector<TField*>& fields = data->Fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const TField& field = *fields[i];
        auto column = std::make_unique<TtrDBColumn>();
        column->FieldIndex = static_cast<int>(i);
        column->FieldName = field.FieldName();
        column->Alignment = field.IsNumeric() ? TtrAlignment::Right : TtrAlignment::Left;
        column->Width = CharsWidth(metrics, field.DisplayWidth);
        column->Title = field.DisplayLabel.empty() ? field.FieldName() : field.DisplayLabel;
        columns.push_back(std::move(column));
    }
}

void TtrCustomDBDataSet::GetCellText(int /*columnIndex*/, TtrColumn& column, std::string& text) {
    text.clear();
    TDataSet* const data = GetDataSet();
    if (data == nullptr) return;
    if (const auto* const dbColumn = dynamic_cast<const TtrDBColumn*>(&column)) {
        if (const TField* const field = data->FindField(dbColumn->FieldName)) text = field->DisplayText();
        if (OnGetColumnCell) OnGetColumnCell(*this, *data, dbColumn->FieldName, text);
    }
    text = std::string{TrimRight(text)};
}

}  // namespace velmora
