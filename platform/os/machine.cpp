#include "platform/os/machine.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

#include "platform/os/cp1251.h"
#include "platform/os/files.h"

namespace velmora {
namespace {

constexpr std::size_t kAccountEntrySize = 16 * 1024;

std::int64_t MemoryFigure(const std::string& table, std::string_view label) {
    const std::size_t position = table.find(label);
    return position == std::string::npos ? 0 : std::atoll(table.c_str() + position + label.size());
}

}  // namespace

std::string MachineName() {
    utsname system{};
    if (::uname(&system) != 0) return {};
    const std::string_view host = system.nodename;
    return FromUtf8(host.substr(0, host.find('.')));
}

std::string AccountName() {
    passwd entry{};
    passwd* found = nullptr;
    std::array<char, kAccountEntrySize> texts;
    ::getpwuid_r(::geteuid(), &entry, texts.data(), texts.size(), &found);
    return found != nullptr ? FromUtf8(found->pw_name) : std::string{};
}

MachineMemory ReadMachineMemory() {
    const std::string table = ReadWholeFile("/proc/meminfo").value_or("");
    return {
        .totalKiB = MemoryFigure(table, "MemTotal:") + MemoryFigure(table, "SwapTotal:"),
        .availableKiB = MemoryFigure(table, "MemAvailable:") + MemoryFigure(table, "SwapFree:"),
    };
}

}  // namespace velmora
