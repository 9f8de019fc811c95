// The two drivers as tests use them: a line with one device of address 1, which closes with the object.
// The station's task is a table of objects, and it notes the commands that it gets.
#pragma once

#include <gmock/gmock.h>

#include <mutex>

#include "core/time/date_time.h"
#include "drivers/field/iec60870/tests/wire.h"
#include "drivers/field/iec60870/types.h"
#include "drivers/field/iecmaster/iecmaster.h"
#include "drivers/field/iecslave/iecslave.h"
#include "tests/support/log_capture.h"

namespace velmora::iec60870 {

// No timer runs out unless a test shortens it.
inline IecLineOptions PatientOptions(IecLineType type) {
    IecLineOptions options{
        .serial = {.firstByteTimeout = 30000, .lastByteTimeout = 20, .retryCount = 1, .scanDelay = 10},
        .writeTimeout = 30000,
        .sizes = UsualSizes(type),
        .t1 = 200000,
        .t2 = 200000,
        .t3 = 200000};
    Iec870cCheckLineOptions({}, type, options);
    return options;
}

inline const double kSampleTime = DtEncodeDateTime({2024, 2, 29, 13, 45, 30, 250});
inline constexpr std::string_view kSampleTag = "2A 76 2D 0D 9D 02 18";

class TestStation {
public:
    explicit TestStation(IecLineType type = IecLineType::Tcp, std::string_view name = "station")
        : options{PatientOptions(type)} {
        Iec870sSetGetObjectProc(Get, this);
        Iec870sSetSetObjectProc(Set, this);
        line = Iec870sCreateLine(1, type, name, options);
        Iec870sCreateDevice(line, 1);
        EXPECT_TRUE(WaitUntil([&] { return Iec870sGetLineState(line) == 1; }));
    }
    ~TestStation() { Iec870sDeleteLine(line); }

    // For interrogations and reads.
    void Hold(IecObjects objects) {
        const std::scoped_lock lock{mutex_};
        held_ = std::move(objects);
    }

    // For the first queue that asks.
    void Announce(IecObjects objects) {
        const std::scoped_lock lock{mutex_};
        changed_ = std::move(objects);
        Iec870sSendNewData(line, 1);
    }

    std::vector<std::string> Commands() {
        const std::scoped_lock lock{mutex_};
        return commands_;
    }

    IecLineOptions options;
    int line = -1;
    std::atomic<int> answer = kActivationConfirmed;
    std::atomic<double> commandTime = 0;
    std::mutex deciding;  // held by a test, it keeps every command undecided
    std::atomic<int> asked = 0;

private:
    static int Get(int, int, int, int address, int typeId, int, IecObjects* objects, int* newData, double*,
                   void* user) {
        TestStation& self = *static_cast<TestStation*>(user);
        const std::scoped_lock lock{self.mutex_};
        *objects = newData ? std::exchange(self.changed_, {}) : self.held_;
        if (newData) *newData = 0;
        if (typeId == kRead)
            std::erase_if(*objects, [&](const IecInfoObject& o) { return o.objectAddress != address; });
        return static_cast<int>(objects->size());
    }

    static int Set(int, int, int cause, int qualifier, int select, const IecInfoObject& command, void* user) {
        TestStation& self = *static_cast<TestStation*>(user);
        // The answer is the one set when the command came: a test may set the next one as soon as it sees it asked.
        const int answer = self.answer;
        ++self.asked;
        { const std::scoped_lock decides{self.deciding}; }
        const std::scoped_lock lock{self.mutex_};
        self.commands_.push_back(StrPrintf("type %d at %d = %g, cause %d, qu %d, select %d", command.typeId,
                                           command.objectAddress, command.value, cause, qualifier, select));
        self.commandTime = command.time;
        return answer;
    }

    std::mutex mutex_;
    IecObjects held_;
    IecObjects changed_;
    std::vector<std::string> commands_;
};

class TestMaster {
public:
    TestMaster(IecLineType type, std::string_view name, const IecLineOptions& options) {
        setenv("VELMORA_RETRY_MS", "20", 1);
        line = Iec870cCreateLine(1, type, name, options);
        device = Iec870cCreateDevice(line, 1);
    }
    ~TestMaster() { Iec870cDeleteLine(line); }

    // Fewer when they do not come.
    IecObjects Take(std::size_t count) const {
        IecObjects objects(count);
        std::size_t taken = 0;
        EXPECT_TRUE(WaitUntil([&] {
            taken += Iec870cGetDeviceData(line, device, std::span{objects}.subspan(taken));
            return taken == count;
        }));
        objects.resize(taken);
        return objects;
    }

    int Command(const IecInfoObject& command, int qualifier = 0, int select = 0) const {
        int result = 1;
        Iec870cSendQuery(line, command, qualifier, select, &result, nullptr);
        return result;
    }

    bool IsOnline() const { return Iec870cGetDeviceState(line, device) == 1; }

    int line = -1;
    int device = -1;
};

// A master that has been started by a bare station.
struct ScriptedMaster {
    explicit ScriptedMaster(const IecLineOptions& options = PatientOptions(IecLineType::Tcp))
        : master{IecLineType::Tcp, "127.0.0.1", options} {
        EXPECT_EQ(wire.Next(), kStartActFrame);
        wire.Send(kStartConFrame);
        EXPECT_TRUE(wire.IsQuiet());
    }

    ListeningSocket listener = ListeningSocket::Listen({kAnyAddress, kStandardPort});
    TestMaster master;
    Wire wire{listener};
};

}  // namespace velmora::iec60870
