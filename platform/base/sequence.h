// Searching and reordering by `int` index, as the lists of the server and desktop code do: -1 means "not there".
#pragma once

#include <algorithm>
#include <iterator>

#include "platform/base/exception.h"

namespace velmora {

template <class Sequence, class Predicate>
int IndexWhere(const Sequence& sequence, Predicate matches) {
    const auto found = std::find_if(std::begin(sequence), std::end(sequence), matches);
    return found == std::end(sequence) ? -1 : static_cast<int>(found - std::begin(sequence));
}

template <class Sequence, class Value>
int IndexOfElement(const Sequence& sequence, const Value& value) {
    return IndexWhere(sequence, [&](const auto& element) { return element == value; });
}

// Takes the element at `from` out and puts it back at `to`. Throws EListError for a bad index.
template <class Sequence>
void MoveElement(Sequence& sequence, int from, int to) {
    CheckIndex(from, static_cast<int>(sequence.size()));
    CheckIndex(to, static_cast<int>(sequence.size()));
    const auto first = sequence.begin();
    if (from < to) std::rotate(first + from, first + from + 1, first + to + 1);
    if (to < from) std::rotate(first + to, first + from, first + from + 1);
}

}  // namespace velmora
