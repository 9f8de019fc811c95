#include <gtest/gtest.h>

#include <string>

#include "desktop/workbench/iec_editor/declarations/name_replace.h"
#include "platform/os/cp1251.h"

namespace velmora::test {
namespace {

struct ReplaceCase {
    const char* name;
    const char* from;
    const char* to;
    bool matchCase;
    std::size_t maxLength;
    bool contains;
    const char* result;
};

TEST(NameReplace, ReplacesEveryOccurrenceAndCutsTheResult) {
    const std::string cyrillic = "НасосНАСОС"_cp;
    const std::string cyrillicFrom = "насос"_cp;
    const ReplaceCase cases[] = {
        {"PumpPUMPpump", "pump", "Fan", false, 63, true, "FanFanFan"},
        {"PumpPUMPpump", "pump", "Fan", true, 63, true, "PumpPUMPFan"},
        {"Pump", "PUMP", "Fan", true, 63, false, "Pump"},
        {"Valve", "al", "", false, 63, true, "Vve"},
        {"TArrayType", "Type", "TypeWithLongName", false, 12, true, "TArrayTypeWi"},
        {"Pump", "", "Fan", false, 63, false, "Pump"},
        {cyrillic.c_str(), cyrillicFrom.c_str(), "X", false, 63, true, "XX"},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(std::string{c.name} + " / " + c.from);
        EXPECT_EQ(NameContains(c.name, c.from, c.matchCase), c.contains);
        EXPECT_EQ(ReplaceInName(c.name, c.from, c.to, c.matchCase, c.maxLength), c.result);
    }
}

}  // namespace
}  // namespace velmora::test
