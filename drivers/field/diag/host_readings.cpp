#include "drivers/field/diag/host_readings.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace velmora::diag {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> ReadText(const fs::path& path) {
    std::ifstream in{path};
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

template <class Number>
std::optional<Number> ReadNumber(const fs::path& path) {
    std::ifstream in{path};
    long long value = 0;
    if (!(in >> value) || value < 0) return std::nullopt;
    return static_cast<Number>(value);
}

// "\040" in a mount point stands for a blank.
std::string Unescape(const std::string& field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            text += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

}  // namespace

std::optional<std::vector<Adapter>> HostReadings::Adapters() const {
    const fs::path classes = root_ / "sys/class/net";
    std::error_code error;
    fs::directory_iterator listing{classes, error};
    if (error) return std::nullopt;
    std::vector<Adapter> adapters;
    for (const fs::directory_entry& entry : listing) {
        const fs::path folder = entry.path();
        if (!fs::exists(folder / "device", error)) continue;  // loopback, bridges, tunnels
        Adapter adapter{.name = folder.filename()};
        const std::optional<std::string> state = ReadText(folder / "operstate");
        adapter.up = state && state->starts_with("up");
        adapter.speedMbps = adapter.up ? ReadNumber<std::uint32_t>(folder / "speed") : std::optional<std::uint32_t>{0};
        const fs::path statistics = folder / "statistics";
        const auto rxErrors = ReadNumber<std::uint64_t>(statistics / "rx_errors");
        const auto txErrors = ReadNumber<std::uint64_t>(statistics / "tx_errors");
        const auto rxPackets = ReadNumber<std::uint64_t>(statistics / "rx_packets");
        const auto txPackets = ReadNumber<std::uint64_t>(statistics / "tx_packets");
        if (rxErrors && txErrors && rxPackets && txPackets) {
            adapter.errors = static_cast<std::uint32_t>(*rxErrors + *txErrors);
            adapter.packets = static_cast<std::uint32_t>(*rxPackets + *txPackets);
        }
        adapters.push_back(std::move(adapter));
    }
    std::ranges::sort(adapters, {}, &Adapter::name);
    return adapters;
}

std::optional<std::vector<fs::path>> HostReadings::Drives() const {
    std::ifstream mounts{root_ / "proc/self/mounts"};
    if (!mounts) return std::nullopt;
    std::vector<fs::path> drives{root_};
    std::set<std::string> devices;
    std::string line;
    std::vector<std::pair<std::string, std::string>> listed;
    while (std::getline(mounts, line)) {
        std::istringstream fields{line};
        std::string device, mountPoint;
        if (!(fields >> device >> mountPoint) || !device.starts_with("/dev/")) continue;
        listed.emplace_back(device, Unescape(mountPoint));
    }
    for (const auto& [device, mountPoint] : listed) {
        if (mountPoint == "/") devices.insert(device);
    }
    for (const auto& [device, mountPoint] : listed) {
        if (mountPoint == "/" || !devices.insert(device).second) continue;
        drives.push_back(root_ / fs::path{mountPoint}.relative_path());
    }
    return drives;
}

std::optional<Space> HostReadings::SpaceOf(const fs::path& mountPoint) const {
    struct statvfs figures {};
    if (::statvfs(mountPoint.c_str(), &figures) != 0) return std::nullopt;
    return Space{.totalBytes = static_cast<std::uint64_t>(figures.f_blocks) * figures.f_frsize,
                 .availableBytes = static_cast<std::uint64_t>(figures.f_bavail) * figures.f_frsize};
}

std::optional<Memory> HostReadings::MemoryFigures() const {
    std::ifstream info{root_ / "proc/meminfo"};
    Memory memory;
    bool total = false, available = false;
    std::string key;
    std::uint64_t value = 0;
    std::string unit;
    while (info >> key >> value) {
        std::getline(info, unit);
        if (key == "MemTotal:") total = true, memory.totalKb = value;
        if (key == "MemAvailable:") available = true, memory.availableKb = value;
    }
    if (!total || !available) return std::nullopt;
    return memory;
}

std::optional<ProcessorTimes> HostReadings::Times() const {
    std::ifstream stat{root_ / "proc/stat"};
    std::string label;
    if (!(stat >> label) || label != "cpu") return std::nullopt;
    ProcessorTimes times;
    std::uint64_t value = 0;
    constexpr int kIdle = 3;
    constexpr int kIoWait = 4;
    for (int field = 0; stat.peek() != '\n' && stat >> value; ++field) {
        times.total += value;
        if (field == kIdle || field == kIoWait) times.idle += value;
    }
    if (times.total == 0) return std::nullopt;
    return times;
}

std::optional<std::uint32_t> HostReadings::FrequencyMhz() const {
    constexpr std::uint32_t kKhzPerMhz = 1000;
    if (const auto khz = ReadNumber<std::uint32_t>(root_ / "sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq")) {
        return *khz / kKhzPerMhz;
    }
    std::ifstream info{root_ / "proc/cpuinfo"};
    std::string line;
    while (std::getline(info, line)) {
        if (!line.starts_with("cpu MHz")) continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) return std::nullopt;
        return static_cast<std::uint32_t>(std::stod(line.substr(colon + 1)));
    }
    return std::nullopt;
}

}  // namespace velmora::diag
