#include "platform/base/string_list.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "platform/base/sequence.h"
#include "platform/base/strings.h"

namespace velmora {
namespace {

constexpr char kNameSeparator = '=';

bool EndsField(char c, const TDelimiters& delimiters) {
    return c == delimiters.delimiter || (!delimiters.strict && IsBlankChar(c));
}

bool NeedsQuotes(std::string_view field, const TDelimiters& delimiters) {
    const auto special = [&](char c) { return c == delimiters.quote || EndsField(c, delimiters); };
    return delimiters.quote != 0 && std::ranges::any_of(field, special);
}

void SkipBlanks(std::string_view& rest, const TDelimiters& delimiters) {
    if (delimiters.strict) return;
    while (!rest.empty() && IsBlankChar(rest.front()) && rest.front() != delimiters.delimiter) rest.remove_prefix(1);
}

std::string TakeQuotedField(std::string_view& rest, char quote) {
    std::string field;
    while (true) {
        const std::string_view run = rest.substr(1, rest.find(quote, 1) - 1);
        field += run;
        rest.remove_prefix(std::min(run.size() + 2, rest.size()));
        if (!rest.starts_with(quote)) return field;
        field += quote;
    }
}

std::string TakeField(std::string_view& rest, const TDelimiters& delimiters) {
    if (delimiters.quote != 0 && rest.starts_with(delimiters.quote)) return TakeQuotedField(rest, delimiters.quote);
    std::string field{rest.begin(), std::ranges::find_if(rest, [&](char c) { return EndsField(c, delimiters); })};
    rest.remove_prefix(field.size());
    return field;
}

}  // namespace

TStringList::TStringList(std::initializer_list<std::string> lines) : lines_{lines}, objects_(lines.size()) {}

TStringList::TStringList(const TStringList& other)
    : TObject{other},
      lines_{other.lines_},
      objects_{other.objects_},
      compare_{other.compare_},
      duplicates_{other.duplicates_},
      sorted_{other.sorted_} {}

const std::string& TStringList::operator[](int index) const {
    CheckIndex(index, Count());
    return lines_[index];
}

TObject* TStringList::Object(int index) const {
    CheckIndex(index, Count());
    return objects_[index];
}

int TStringList::Add(std::string_view text, TObject* object) {
    const int before = Count();
    const int index = Place(text, object);
    if (Count() != before) Changed(index);
    return index;
}

void TStringList::AddStrings(const TStringList& other) {
    const int count = other.Count();
    for (int i = 0; i < count; ++i) Place(other[i], other.Object(i));
    Changed(0);
}

void TStringList::Assign(const TStringList& other) {
    Replace(other.lines_, other.objects_);
}

void TStringList::SetLines(std::vector<std::string> lines) {
    std::vector<TObject*> objects(lines.size());
    Replace(std::move(lines), std::move(objects));
}

void TStringList::SetObject(int index, TObject* object) {
    CheckIndex(index, Count());
    objects_[index] = object;
    Changed(Count());
}

void TStringList::Delete(int index) {
    CheckIndex(index, Count());
    lines_.erase(lines_.begin() + index);
    objects_.erase(objects_.begin() + index);
    Changed(index);
}

void TStringList::Clear() {
    if (!Empty()) SetLines({});
}

void TStringList::Insert(int index, std::string_view text, TObject* object) {
    RequireUnsorted();
    CheckIndex(index, Count() + 1);
    InsertLine(index, text, object);
    Changed(index);
}

void TStringList::Put(int index, std::string_view text) {
    RequireUnsorted();
    CheckIndex(index, Count());
    lines_[index] = text;
    Changed(index);
}

void TStringList::Move(int from, int to) {
    RequireUnsorted();
    MoveElement(lines_, from, to);
    MoveElement(objects_, from, to);
    if (from != to) Changed(std::min(from, to));
}

void TStringList::Exchange(int first, int second) {
    RequireUnsorted();
    CheckIndex(first, Count());
    CheckIndex(second, Count());
    std::swap(lines_[first], lines_[second]);
    std::swap(objects_[first], objects_[second]);
    Changed(std::min(first, second));
}

void TStringList::EndUpdate() {
    if (updateCount_ > 0 && --updateCount_ == 0 && std::exchange(changedInUpdate_, false)) Changed(Count());
}

std::string TStringList::Text() const {
    std::size_t size = 0;
    for (const std::string& line : lines_) size += line.size() + kLineBreak.size();
    // Copied into place: appending checks the room and the length at every line, a third of the time for short lines.
    std::string text(size, '\0');
    char* out = text.data();
    for (const std::string& line : lines_) {
        out = std::copy(line.begin(), line.end(), out);
        out = std::copy(kLineBreak.begin(), kLineBreak.end(), out);
    }
    return text;
}

void TStringList::SetText(std::string_view text) {
    const std::vector<std::string_view> lines = SplitLines(text);
    SetLines(std::vector<std::string>(lines.begin(), lines.end()));
}

std::string TStringList::DelimitedText(const TDelimiters& delimiters) const {
    // Unquoted, one empty field could not be told from none.
    const bool loneEmptyField = Count() == 1 && lines_[0].empty() && delimiters.quote != 0;
    std::string text;
    for (const std::string& line : lines_) {
        if (&line != &lines_.front()) text += delimiters.delimiter;
        text += loneEmptyField || NeedsQuotes(line, delimiters) ? QuotedStr(line, delimiters.quote) : line;
    }
    return text;
}

void TStringList::SetDelimitedText(std::string_view text, const TDelimiters& delimiters) {
    std::vector<std::string> fields;
    SkipBlanks(text, delimiters);
    for (bool more = !text.empty(); more;) {
        fields.push_back(TakeField(text, delimiters));
        SkipBlanks(text, delimiters);
        more = !text.empty();
        if (text.starts_with(delimiters.delimiter)) text.remove_prefix(1);
        SkipBlanks(text, delimiters);
    }
    SetLines(std::move(fields));
}

std::string TStringList::Name(int index) const {
    const std::string& line = (*this)[index];
    const std::size_t separator = line.find(kNameSeparator);
    return separator == std::string::npos ? std::string{} : line.substr(0, separator);
}

std::string TStringList::ValueFromIndex(int index) const {
    const std::string& line = (*this)[index];
    const std::size_t separator = line.find(kNameSeparator);
    return separator == std::string::npos ? std::string{} : line.substr(separator + 1);
}

int TStringList::IndexOfName(std::string_view name) const {
    return IndexWhere(lines_, [&](std::string_view line) {
        const std::size_t separator = line.find(kNameSeparator);
        return separator != std::string_view::npos && compare_(line.substr(0, separator), name) == 0;
    });
}

std::string TStringList::Value(std::string_view name) const {
    const int index = IndexOfName(name);
    return index < 0 ? std::string{} : ValueFromIndex(index);
}

void TStringList::SetValue(std::string_view name, std::string_view value) {
    const int index = IndexOfName(name);
    const std::string line = (std::string{name} + kNameSeparator).append(value);
    if (value.empty()) {
        if (index >= 0) Delete(index);
    } else if (index >= 0) {
        Put(index, line);
    } else {
        Add(line);
    }
}

int TStringList::IndexOf(std::string_view text) const {
    if (!sorted_) return IndexWhere(lines_, [&](std::string_view line) { return compare_(line, text) == 0; });
    int index = 0;
    return Find(text, index) ? index : -1;
}

int TStringList::IndexOfObject(const TObject* object) const {
    return IndexOfElement(objects_, object);
}

bool TStringList::Find(std::string_view text, int& index) const {
    const auto at =
        std::ranges::partition_point(lines_, [&](std::string_view line) { return compare_(line, text) < 0; });
    index = static_cast<int>(at - lines_.begin());
    return at != lines_.end() && compare_(*at, text) == 0;
}

void TStringList::SetSorted(bool sorted) {
    if (sorted && !sorted_) Sort();
    sorted_ = sorted;
}

void TStringList::SetComparison(Comparison comparison) {
    compare_ = std::move(comparison);
    if (sorted_) Sort();
}

void TStringList::Sort() {
    std::vector<int> order(lines_.size());
    std::iota(order.begin(), order.end(), 0);
    std::ranges::stable_sort(order, [&](int a, int b) { return compare_(lines_[a], lines_[b]) < 0; });

    std::vector<std::string> lines = std::exchange(lines_, {});
    const std::vector<TObject*> objects = std::exchange(objects_, {});
    for (const int index : order) {
        lines_.push_back(std::move(lines[index]));
        objects_.push_back(objects[index]);
    }
    Changed(0);
}

int TStringList::Place(std::string_view text, TObject* object) {
    int index = Count();
    if (sorted_ && Find(text, index)) {
        if (duplicates_ == TDuplicates::dupIgnore) return index;
        if (duplicates_ == TDuplicates::dupError) throw EListError{"String list does not allow duplicates"};
    }
    InsertLine(index, text, object);
    return index;
}

void TStringList::InsertLine(int index, std::string_view text, TObject* object) {
    lines_.insert(lines_.begin() + index, std::string{text});
    objects_.insert(objects_.begin() + index, object);
}

void TStringList::Replace(std::vector<std::string> lines, std::vector<TObject*> objects) {
    lines_.clear();
    objects_.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) Place(lines[i], objects[i]);
    Changed(0);
}

void TStringList::RequireUnsorted() const {
    if (sorted_) throw EListError{"Operation not allowed on sorted list"};
}

void TStringList::Changed(int firstChanged) {
    LinesChanged(firstChanged);
    if (updateCount_ > 0) {
        changedInUpdate_ = true;
    } else if (OnChange) {
        OnChange();
    }
}

int THashedStringList::IndexOf(std::string_view text) const {
    for (; indexedCount_ < Count(); ++indexedCount_) index_.emplace((*this)[indexedCount_], indexedCount_);
    const auto found = index_.find(text);
    return found == index_.end() ? -1 : found->second;
}

void THashedStringList::LinesChanged(int firstChanged) {
    if (firstChanged >= indexedCount_) return;
    index_.clear();
    indexedCount_ = 0;
}

}  // namespace velmora
