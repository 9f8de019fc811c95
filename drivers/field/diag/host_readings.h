// What the kernel tells of the host, read from /proc, /sys and statvfs below a root that tests may move.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmora::diag {

struct Adapter {
    std::string name;
    bool up = false;
    std::optional<std::uint32_t> speedMbps;  // none when the link does not tell
    std::optional<std::uint32_t> errors;     // in and out, summed modulo 2^32
    std::optional<std::uint32_t> packets;
};

struct Space {
    std::uint64_t totalBytes = 0;
    std::uint64_t availableBytes = 0;  // what an unprivileged user may still take, as df shows it
};

struct Memory {
    std::uint64_t totalKb = 0;
    std::uint64_t availableKb = 0;
};

struct ProcessorTimes {
    std::uint64_t idle = 0;
    std::uint64_t total = 0;
};

class HostReadings {
public:
    explicit HostReadings(std::filesystem::path root = "/") : root_{std::move(root)} {}

    // Nothing when the list cannot be read.
    std::optional<std::vector<Adapter>> Adapters() const;
    // The mount points: the root first, then one for each other block device.
    std::optional<std::vector<std::filesystem::path>> Drives() const;
    std::optional<Space> SpaceOf(const std::filesystem::path& mountPoint) const;
    std::optional<Memory> MemoryFigures() const;
    std::optional<ProcessorTimes> Times() const;
    std::optional<std::uint32_t> FrequencyMhz() const;

private:
    std::filesystem::path root_;
};

}  // namespace velmora::diag
