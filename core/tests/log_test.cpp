#include "core/log/log.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "core/errors/errors.h"
#include "core/files/files.h"
#include "core/log/context.h"
#include "core/log/journal.h"
#include "core/log/log_file.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "tests/support/child_process.h"
#include "tests/support/sandbox.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

using Texts = std::vector<std::string>;

class Log : public testing::Test {
protected:
    Log() { LogSetContext(&context_); }
    ~Log() override { LogSetContext(nullptr); }

    // Notes each message in `seen`, behind the tag.
    LogTextCallback Collector(const std::string& tag, int result) {
        return [=, this](int /*level*/, std::string_view text) {
            seen.push_back(tag + std::string{text});
            return result;
        };
    }

    Texts seen;
    ScratchFolder scratch;

private:
    LogContext context_{.level = kLogRuntime, .timePicture = "'now'", .task = "tester"};
};

TEST_F(Log, MessagesWithinTheLevelReachTheSecondaryDeviceAndThenThePrimary) {
    LogSetDevice(LogDeviceType::TextCallback, Collector("1:", 11));
    LogSetDevice2(LogDeviceType::TextCallback, Collector("2:", -1));
    EXPECT_EQ(LogPrintf(kLogRuntime, "a%d", 1), 11);
    EXPECT_EQ(LogPrintf(kLogInfo, "dropped"), 0);
    EXPECT_EQ(LogPrintTo(LogTarget::Secondary, kLogStart, "b"), -1);
    EXPECT_EQ(seen, (Texts{"2:a1", "1:a1", "2:b"}));

    EXPECT_EQ(LogSetLevel(-5), kLogRuntime);
    EXPECT_EQ(LogSetLevel(40), 0);
    EXPECT_EQ(LogGetLevel(), kLogMaxLevel);
}

TEST_F(Log, LongMessagesAreCutToTheirDevice) {
    LogRecord record;
    LogSetDevice(LogDeviceType::TextCallback, Collector("", 0));
    LogSetDevice2(LogDeviceType::RecordCallback, [&](const LogRecord& written) {
        record = written;
        return 0;
    });
    LogPrintf(kLogError, "%s", std::string(2000, 'x'));
    EXPECT_EQ(seen, Texts{std::string(1023, 'x')});
    EXPECT_EQ(record.text.View(), std::string(255, 'x'));
    EXPECT_EQ(record.task.View(), "tester");
}

TEST_F(Log, BadArgumentsLeaveTheDevicesInPlace) {
    LogSetDevice(LogDeviceType::TextCallback, Collector("", 0));
    EXPECT_EQ(LogSetDevice(LogDeviceType{5}), -1);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kENODEV));
    EXPECT_EQ(LogSetDevice(LogDeviceType::File), -1);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kEINVAL));
    EXPECT_EQ(LogReplaceDevice(LogTarget::Primary, nullptr, nullptr), -1);
    EXPECT_EQ(LogPrintTo(LogTarget{3}, kLogError, "x"), -1);
    EXPECT_EQ(LogUnlock(nullptr), -1);
    EXPECT_EQ(LogException(kLogError, nullptr), 0);
    LogPrint(kLogError, "still here");
    EXPECT_EQ(seen, Texts{"still here"});
}

TEST_F(Log, FileHoldsOneLineAMessageAndIsOpenedOnceItCanBe) {
    const auto path = scratch / "later/task.log";
    LogSetDevice(LogDeviceType::File, path);
    EXPECT_EQ(LogPrint(kLogError, "lost\n"), -1);
    SysMakeDirectory(path.parent_path());
    LogSetFormat(LogFormat::Full);
    LogPrint(kLogError, "да\r\n\r\nb\n"_cp);

    LogSetDevice(LogDeviceType::File, path);
    LogSetFormat(LogFormat::TimeAndText);
    LogPrint(kLogError, std::string(600, 'x'));
    EXPECT_EQ(SysReadTextFile(path), "now tester        4 да b\r\n\r\nnow - "_cp + std::string(503, 'x') + "\r\n");
}

TEST_F(Log, FilesRotateAndTheOldestOfNineIsDropped) {
    LogFile file{.sizeLimit = 4};
    ASSERT_EQ(LogFileCreate(scratch / "task.log", file), 0);
    for (int line = 1; line <= 11; ++line) ASSERT_EQ(LogFileWrite(file, StrPrintf("%03d\n", line)), 4);
    for (int number = 1; number <= 9; ++number) {
        EXPECT_EQ(SysReadTextFile(scratch / StrPrintf("task.%d", number)), StrPrintf("%03d\r\n", number + 1));
    }
    EXPECT_EQ(SysReadTextFile(scratch / "task.log"), "011\r\n");
}

TEST_F(Log, DescriptorDeviceServesARemoteTerminal) {
    const Pty terminal;
    const Descriptor line = OpenFile(terminal.Path(), FileAccess::Update);
    LogSetDevice(LogDeviceType::Descriptor, line.Fd());
    EXPECT_EQ(LogPrint(kLogError, "a\r\r\n\rb\nc"), 3);
    EXPECT_EQ(terminal.ReadText(7), "a\r\nb\r\nc");

    EXPECT_EQ(LogKbHit(), 0);
    terminal.Write("q");
    ASSERT_TRUE(WaitUntil(LogKbHit));
    EXPECT_EQ(LogGetCh(), 'q');
}

TEST_F(Log, ConsoleSpeaksUtf8BothWays) {
    const ChildProcess child = ChildProcess::Fork([] {
        LogSetDevice(LogDeviceType::Console);
        LogSetFormat(LogFormat::Full);
        return LogPrintf(kLogError, "%c\n", LogGetCh());
    });
    child.WriteInput(ToUtf8("я"_cp));
    EXPECT_EQ(child.Wait(), 1);
    EXPECT_TRUE(child.Output().ends_with(ToUtf8("now  4       tester я\n"_cp))) << child.Output();
}

class FatalSignal : public Log {
protected:
    static ChildProcess CrashAfter(const std::function<void()>& prepare) {
        return ChildProcess::Fork([&] {
            prctl(PR_SET_DUMPABLE, 0);
            LogSetDevice(LogDeviceType::Console);
            LogInstallExceptionFilter();
            prepare();
            return std::raise(SIGSEGV);
        });
    }
};

TEST_F(FatalSignal, IsLoggedAndThenEndsTheProcess) {
    const ChildProcess child = CrashAfter([] {});
    EXPECT_EQ(child.Wait(), kSignalExitBase + SIGSEGV);
    EXPECT_TRUE(child.WaitForOutput("Exception 0000000B at address 0x"));
    EXPECT_TRUE(child.WaitForOutput(" in module libc.so"));
}

TEST_F(FatalSignal, EndsTheProcessEvenWhenTheLogIsStuck) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer holds back a signal that comes while a signal handler runs";
#endif
    const ChildProcess lockedOut = CrashAfter([] {
        LogContext* locked = nullptr;
        std::thread{[&] { LogLock(locked); }}.join();
    });
    const ChildProcess hanging =
        CrashAfter([] { LogSetDevice(LogDeviceType::TextCallback, [](int, std::string_view) { return pause(); }); });
    EXPECT_EQ(lockedOut.Wait(), kSignalExitBase + SIGSEGV);
    EXPECT_TRUE(lockedOut.Errors().starts_with("Exception 0000000B"));
    EXPECT_EQ(hanging.Wait(), kSignalExitBase + SIGSEGV);
}

}  // namespace
}  // namespace velmora
