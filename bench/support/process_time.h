// The processor time that a process has used, for the benchmarks that measure an idle program.
#pragma once

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "bench/support/report.h"

namespace velmora::bench {

// User and system time of a process so far.
inline Seconds CpuTime(int pid) {
    std::ifstream stat{"/proc/" + std::to_string(pid) + "/stat"};
    std::string text;
    std::getline(stat, text);
    std::istringstream fields{text.substr(text.rfind(')') + 2)};
    std::string field;
    long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) user = std::stoll(field);
        if (i == 15) system = std::stoll(field);
    }
    return Seconds{static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK))};
}

}  // namespace velmora::bench
