// A list of texts, each with an object that the list does not own: lines of a document, name=value pairs, the
// fields of a delimited text, or a sorted or hashed index. Searches ignore letter case unless told otherwise.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/collation.h"
#include "platform/base/object.h"

namespace velmora {

// What adding a text that a sorted list already has does.
enum class TDuplicates { dupIgnore, dupAccept, dupError };

// Unless `strict`, blanks separate fields too, and a field that holds one is quoted.
struct TDelimiters {
    char delimiter = ',';
    char quote = '"';  // 0 for none
    bool strict = false;
};

// An index outside the list throws EListError.
class TStringList : public TObject {
public:
    using Comparison = std::function<int(std::string_view, std::string_view)>;

    TStringList() = default;
    TStringList(std::initializer_list<std::string> lines);
    // A copy has the texts, the objects and the order, but no change handler.
    TStringList(const TStringList& other);
    TStringList& operator=(const TStringList&) = delete;

    std::function<void()> OnChange;

    int Count() const { return static_cast<int>(lines_.size()); }
    bool Empty() const { return lines_.empty(); }
    const std::string& operator[](int index) const;
    TObject* Object(int index) const;
    const std::vector<std::string>& Lines() const { return lines_; }
    const std::vector<TObject*>& Objects() const { return objects_; }
    auto begin() const { return lines_.begin(); }
    auto end() const { return lines_.end(); }
    bool operator==(const TStringList& other) const { return lines_ == other.lines_; }

    int Add(std::string_view text, TObject* object = nullptr);
    void AddStrings(const TStringList& other);
    void Assign(const TStringList& other);
    void SetLines(std::vector<std::string> lines);
    void SetObject(int index, TObject* object);
    void Delete(int index);
    void Clear();
    // A sorted list refuses these four.
    void Insert(int index, std::string_view text, TObject* object = nullptr);
    void Put(int index, std::string_view text);
    void Move(int from, int to);
    void Exchange(int first, int second);

    // OnChange fires once, at the outermost EndUpdate, if anything changed.
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();

    // Every line followed by CR LF.
    std::string Text() const;
    void SetText(std::string_view text);
    std::string DelimitedText(const TDelimiters& delimiters) const;
    void SetDelimitedText(std::string_view text, const TDelimiters& delimiters);
    std::string CommaText() const { return DelimitedText({}); }
    void SetCommaText(std::string_view text) { SetDelimitedText(text, {}); }

    // Lines of the form name=value. A line without "=" has neither; setting an empty value deletes the line.
    std::string Name(int index) const;
    std::string ValueFromIndex(int index) const;
    int IndexOfName(std::string_view name) const;
    std::string Value(std::string_view name) const;
    void SetValue(std::string_view name, std::string_view value);

    // The first match, or -1.
    virtual int IndexOf(std::string_view text) const;
    int IndexOfObject(const TObject* object) const;
    // Binary search of a list in order. `index` is the first match, or where the text would go.
    bool Find(std::string_view text, int& index) const;

    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    void SetDuplicates(TDuplicates duplicates) { duplicates_ = duplicates; }
    void SetComparison(Comparison comparison);
    void SetCaseSensitive(bool sensitive) { SetComparison(sensitive ? CompareStr : CompareText); }
    void Sort();  // stable

protected:
    // Called at every change, also inside an update. The lines before `firstChanged` are as they were.
    virtual void LinesChanged(int /*firstChanged*/) {}

private:
    int Place(std::string_view text, TObject* object);
    void InsertLine(int index, std::string_view text, TObject* object);
    void Replace(std::vector<std::string> lines, std::vector<TObject*> objects);
    void RequireUnsorted() const;
    void Changed(int firstChanged);

    std::vector<std::string> lines_;
    std::vector<TObject*> objects_;
    Comparison compare_ = CompareText;
    TDuplicates duplicates_ = TDuplicates::dupIgnore;
    bool sorted_ = false;
    int updateCount_ = 0;
    bool changedInUpdate_ = false;
};

// IndexOf takes constant time, and always ignores letter case.
class THashedStringList : public TStringList {
public:
    int IndexOf(std::string_view text) const override;

protected:
    void LinesChanged(int firstChanged) override;

private:
    mutable CaselessMap<int> index_;
    mutable int indexedCount_ = 0;
};

}  // namespace velmora
