// The measures of a made-up host, and the sample of this one against df and free.
#include <gmock/gmock.h>

#include <fstream>

#include "drivers/field/diag/diag.h"
#include "drivers/field/diag/measures.h"
#include "platform/os/folders.h"
#include "platform/os/last_error.h"
#include "tests/support/child_process.h"

namespace velmora::diag {
namespace {

namespace fs = std::filesystem;
using F = DiagEntryFlags;

void Put(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream{path} << text;
}

void AddAdapter(const fs::path& root, std::string_view name, std::string_view state, std::string_view speed,
                bool device = true) {
    const fs::path folder = root / "sys/class/net" / name;
    if (device) fs::create_directories(folder / "device");
    Put(folder / "operstate", state);
    Put(folder / "speed", speed);
    Put(folder / "statistics/rx_errors", "3");
    Put(folder / "statistics/tx_errors", "1");
    Put(folder / "statistics/rx_packets", "150");
    Put(folder / "statistics/tx_packets", "50");
}

TEST(HostMeasures, AdaptersAreThoseWithADeviceInNameOrder) {
    const fs::path root = TemporaryFolder() / "host";
    fs::remove_all(root);
    AddAdapter(root, "eth1", "up\n", "-1\n");      // a virtual machine's link
    AddAdapter(root, "eth0", "down\n", "1000\n");  // a cable that is out
    AddAdapter(root, "lo", "unknown\n", "", false);
    std::array<NetworkDiagnostic, 4> entries{};
    EXPECT_EQ(MeasureNetworks(HostReadings{root}, entries), 2);
    EXPECT_EQ(entries[0].flags, F::Present | F::FirstValid | F::SecondValid);
    EXPECT_EQ(entries[0].linkSpeed, 0u);
    EXPECT_FLOAT_EQ(entries[0].errorPercent, 2);
    EXPECT_EQ(entries[1].flags, F::Present | F::SecondValid) << "no speed, so no alarm";
    EXPECT_EQ(entries[2].flags, FlagSet<F>{});

    std::array<NetworkDiagnostic, 1> one{};
    EXPECT_EQ(MeasureNetworks(HostReadings{root}, one), 2) << "counts all, fills what fits";
    EXPECT_EQ(MeasureNetworks(HostReadings{root / "none"}, one), -1);
}

TEST(HostMeasures, TheProcessorLoadCountsAgainstTheLastReading) {
    const fs::path root = TemporaryFolder() / "cpu";
    Put(root / "proc/stat", "cpu  100 0 100 700 100 0 0 0 0 0\ncpu0 1 2 3\n");
    Put(root / "proc/cpuinfo", "processor\t: 0\ncpu MHz\t\t: 2399.998\n");
    const HostReadings host{root};
    TakeProcessorReading(host);
    ProcessorDiagnostic entry{};
    MeasureProcessor(host, entry);
    EXPECT_EQ(entry.flags, F::Present | F::SecondValid | F::ThirdValid);
    EXPECT_EQ(entry.loadPercent, 0) << "no time has passed";
    EXPECT_EQ(entry.frequencyMhz, 2399u);
    Put(root / "proc/stat", "cpu  150 0 150 800 100 0 0 0 0 0\n");
    MeasureProcessor(host, entry);
    EXPECT_FLOAT_EQ(entry.loadPercent, 50);
}

// A field of a command's output.
std::uint64_t Field(const std::vector<std::string>& command, int line, int column) {
    ChildProcess child{command};
    EXPECT_EQ(child.Wait(), 0);
    std::istringstream output{child.Output()};
    std::string text;
    for (int i = 0; i <= line; ++i) std::getline(output, text);
    std::istringstream fields{text};
    std::string field;
    for (int i = 0; i <= column; ++i) fields >> field;
    return std::stoull(field);
}

TEST(DiagSampler, AgreesWithDfAndFree) {
    ASSERT_EQ(DiagInit(50), 0);
    EXPECT_EQ(DiagInit(20), 1) << "running already";
    DiagData data{};
    ASSERT_TRUE(WaitUntil([&] { return DiagGetData(&data) == 0 && data.memory.flags.Has(F::Present); }));
    const StorageDiagnostic& root = data.drives[0];
    EXPECT_EQ(root.flags, F::Present | F::FirstValid | F::SecondValid);
    EXPECT_NEAR(root.totalMb, Field({"df", "-BM", "--output=size", "/"}, 1, 0), 1);
    EXPECT_NEAR(root.freeMb, Field({"df", "-BM", "--output=avail", "/"}, 1, 0), 64);
    EXPECT_NEAR(data.memory.totalMb, Field({"free", "-m"}, 1, 1), 1);
    EXPECT_NEAR(data.memory.freeMb, Field({"free", "-m"}, 1, 6), 256);
    EXPECT_TRUE(data.processors[0].flags.Has(F::ThirdValid));
    EXPECT_EQ(DiagGetData(nullptr), -1);
    EXPECT_EQ(GetSystemError(), kErrorInvalidParameter);
    DiagDone();
    EXPECT_EQ(DiagGetData(&data), -1);
    EXPECT_EQ(GetSystemError(), kErrorInvalidHandle);
}

// A reader in one thread while another starts and stops the sampler: under the thread sanitizer, a reader that looks
// at the thread's state without its lock shows.
TEST(DiagSampler, IsReadWhileAnotherThreadStartsAndStopsIt) {
    std::atomic<bool> done = false;
    std::atomic<int> unexpected = 0;
    std::jthread reader{[&] {
        DiagData data{};
        while (!done) {
            if (DiagGetData(&data) == 0) continue;
            const int error = GetSystemError();
            if (error != kErrorInvalidHandle && error != kErrorInvalidThreadId) ++unexpected;
        }
    }};
    for (int round = 0; round < 50; ++round) {
        ASSERT_EQ(DiagInit(1), 0);
        DiagDone();
    }
    done = true;
    reader.join();
    EXPECT_EQ(unexpected, 0);
}

}  // namespace
}  // namespace velmora::diag
