#include "examples/plantsetup/project_text.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace velmora {
namespace {

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return std::string{text.substr(first, text.find_last_not_of(" \t\r") - first + 1)};
}

}  // namespace

const std::string* TextSection::Find(std::string_view key) const {
    const auto found = std::ranges::find(values, key, &TextValue::key);
    return found == values.end() ? nullptr : &found->value;
}

std::vector<std::string> TextSection::All(std::string_view key) const {
    std::vector<std::string> lines;
    const std::string* value = Find(key);
    if (value == nullptr) return lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = value->find("\r\n", start);
        lines.push_back(value->substr(start, end - start));
        if (end == std::string::npos) return lines;
        start = end + 2;
    }
}

std::vector<TextSection> ReadProjectText(const std::filesystem::path& file) {
    std::ifstream in{file};
    if (!in) throw std::runtime_error{file.string() + ": cannot be read"};
    std::vector<TextSection> sections;
    std::string raw;
    for (int number = 1; std::getline(in, raw); ++number) {
        const std::string line = Trimmed(raw);
        const auto fail = [&](const char* what) {
            throw std::runtime_error{file.string() + ':' + std::to_string(number) + ": " + what};
        };
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            const auto blank = line.find(' ');
            if (line.back() != ']' || blank == std::string::npos) fail("a section is [kind name]");
            sections.push_back({.kind = line.substr(1, blank - 1),
                                .name = Trimmed(line.substr(blank + 1, line.size() - blank - 2)),
                                .line = number});
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string::npos) fail("a line is KEY = value");
        if (sections.empty()) fail("a value before the first section");
        TextSection& section = sections.back();
        const std::string key = Trimmed(line.substr(0, equals));
        const std::string value = Trimmed(line.substr(equals + 1));
        if (auto found = std::ranges::find(section.values, key, &TextValue::key); found != section.values.end()) {
            found->value += "\r\n" + value;
        } else {
            section.values.push_back({key, value});
        }
    }
    return sections;
}

}  // namespace velmora
