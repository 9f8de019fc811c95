// A project told as text: one section a row, "[kind name]", then "KEY = value" lines. A key given twice makes one
// text of several lines, as the options of a device are kept. Lines that begin with '#' are comments.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velmora {

struct TextValue {
    std::string key;
    std::string value;  // UTF-8, lines joined by CR LF
};

struct TextSection {
    std::string kind;
    std::string name;
    int line = 0;
    std::vector<TextValue> values;

    const std::string* Find(std::string_view key) const;
    // Every value of a key that may stand on several lines, line by line.
    std::vector<std::string> All(std::string_view key) const;
};

// Throws with the file and line of what it cannot read.
std::vector<TextSection> ReadProjectText(const std::filesystem::path& file);

}  // namespace velmora
