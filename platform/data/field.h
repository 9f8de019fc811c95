// A field reads and writes one column of its data set's current row. Null differs from 0 and "", but reads as them.
// A declared field lives as long as its data set; one that came with the data lives until the data set closes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/collation.h"
#include "platform/data/packets.h"

namespace velmora {

class TDataSet;

// A calculated field acts as a stored one in filters, orders and searches, and can be written, but is never sent.
enum class FieldKind { Data, Calculated };

class TField {
public:
    TField(TDataSet& dataSet, FieldDef definition, FieldKind kind);
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    std::string DisplayLabel;
    int DisplayWidth;  // in characters
    bool Visible = true;
    bool Required;
    bool ReadOnly;
    // In place of the standard conversions of Text, DisplayText and SetText.
    std::function<std::string(const TField& field, bool forDisplay)> OnGetText;
    std::function<void(TField& field, const std::string& text)> OnSetText;

    TDataSet& DataSet() const { return dataSet_; }
    const FieldDef& Definition() const { return definition_; }
    const std::string& FieldName() const { return definition_.name; }
    FieldType DataType() const { return definition_.type; }
    int Size() const { return definition_.size; }
    FieldKind Kind() const { return kind_; }
    bool IsNumeric() const { return CellKindOf(DataType()) != CellKind::Bytes; }
    bool IsBlob() const { return DataType() == FieldType::Memo || DataType() == FieldType::Blob; }
    bool CanModify() const;
    bool IsValidChar(char character) const;

    Variant Value() const;
    // The value as the record holds it, for reading many rows without a Variant each; valid until the record changes.
    Cell CurrentCell() const;
    bool IsNull() const;
    std::int32_t AsInteger() const { return Value().AsInt(); }
    double AsFloat() const { return Value().AsDouble(); }
    bool AsBoolean() const { return Value().AsBool(); }
    std::string AsString() const;  // also the bytes of a blob
    std::string Text() const;
    std::string DisplayText() const;
    // As the provider last gave it; unassigned in an inserted row.
    Variant OldValue() const;
    // Unassigned while it is the old one.
    Variant NewValue() const;

    // The value is converted, and a text is cut to the size. An empty text makes a number null.
    void SetValue(const Variant& value);
    void SetText(const std::string& text);
    void Clear() { SetValue(Variant::Null()); }

private:
    friend class TFields;

    std::size_t BoundColumn() const;

    TDataSet& dataSet_;
    FieldDef definition_;
    FieldKind kind_;
    std::optional<std::size_t> column_;  // while the data set is open and its data has the column
};

// The fields of one data set.
class TFields {
public:
    explicit TFields(TDataSet& dataSet) : dataSet_(dataSet) {}

    // While the data set is open, without the declared fields that its data lacks.
    const std::vector<TField*>& List() const { return list_; }
    TField* Find(std::string_view name) const;
    TField& Declare(FieldDef definition, FieldKind kind);
    std::vector<FieldDef> Declared(FieldKind kind) const;

    // Unless data fields have been declared, each stored column gets a field.
    void Bind(const std::vector<FieldDef>& columns, std::size_t storedCount);
    // A clone that declares no fields gets those of its source, without their events.
    void BindLike(const TFields& source, const std::vector<FieldDef>& columns);
    // Gives up the fields that came with the data.
    std::vector<std::unique_ptr<TField>> Unbind();

private:
    TField& AddTemporary(FieldDef definition, FieldKind kind);
    void ListBound(const std::vector<FieldDef>& columns);
    void AddToList(TField& field);

    TDataSet& dataSet_;
    std::vector<std::unique_ptr<TField>> declared_;
    std::vector<std::unique_ptr<TField>> temporary_;
    std::vector<TField*> list_;
    CaselessMap<TField*> byName_;
};

}  // namespace velmora
