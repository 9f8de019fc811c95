// Moves archive data files from one tree of folders into another of the same shape, oldest first.
// A file arrives whole or not at all, and none overtakes an earlier one of its kind that had to stay.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velmora {

class HistoryCopier {
public:
    struct Counts {
        int found = 0;
        int moved = 0;
        int failed = 0;  // not those that are still being written
    };

    explicit HistoryCopier(bool keepSources) : keepSources_{keepSources} {}

    // False when the run had to stop.
    bool Walk(const std::filesystem::path& source, const std::filesystem::path& destination, int depth = 0);
    const Counts& Totals() const { return counts_; }

private:
    enum class Outcome { Moved, NotReady, Failed };

    bool MoveFiles(const std::vector<std::string>& names, const std::filesystem::path& source,
                   const std::filesystem::path& destination);
    Outcome Move(const std::filesystem::path& source, const std::filesystem::path& destination) const;

    const bool keepSources_;
    Counts counts_;
};

}  // namespace velmora
