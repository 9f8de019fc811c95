#include "tests/support/group_guard.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>

namespace velmora {
namespace {

constexpr int kNoGuard = -1;
constexpr int kMaxGroups = 4096;

std::mutex guardLock;
int guardRequests = kNoGuard;  // the test's end; a request is a group ID, negative to take it off the list

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

// The copy shares the test's mappings of files, and a mapping keeps its file open, and with it the lock by which a
// named object shows its holder alive: a test's administrator would outlive its end for as long as the guard lives.
// The ranges are read first and unmapped after, as unmapping changes the list being read.
void UnmapShared() {
    struct Range {
        unsigned long start, end;
    };
    constexpr int kMaxRanges = 16384;
    static Range ranges[kMaxRanges];
    int count = 0;

    const long fd = ::syscall(SYS_openat, AT_FDCWD, "/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    Range range{};
    int field = 0;  // start, end, access, the rest
    int accessIndex = 0;
    bool shared = false;
    char buffer[4096];
    while (true) {
        const long got = ::syscall(SYS_read, fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        for (long i = 0; i < got; ++i) {
            const char c = buffer[i];
            if (c == '\n') {
                if (shared && count < kMaxRanges) ranges[count++] = range;
                range = {};
                field = accessIndex = 0;
                shared = false;
            } else if (field < 2) {
                unsigned long& bound = field == 0 ? range.start : range.end;
                if (c == (field == 0 ? '-' : ' ')) {
                    ++field;
                } else {
                    bound = bound * 16 + static_cast<unsigned long>(HexValue(c));
                }
            } else if (field == 2) {
                if (c == ' ') {
                    ++field;
                } else if (accessIndex++ == 3) {
                    shared = c == 's';
                }
            }
        }
    }
    ::syscall(SYS_close, fd);
    for (int i = 0; i < count; ++i) ::syscall(SYS_munmap, ranges[i].start, ranges[i].end - ranges[i].start);
}

// Bare system calls and tables of fixed size: the test may have had threads when it was copied, and a sanitizer's
// wrappers would find their state as those threads left it.
[[noreturn]] void RunGuard(int requests) {
    ::syscall(SYS_setpgid, 0, 0);  // out of the test's group, which a Ctrl-C at the terminal reaches
    ::syscall(SYS_dup2, requests, STDIN_FILENO);
    // The test's descriptors would keep its named objects, sockets and pipes alive for as long as the guard lives.
    ::syscall(SYS_close_range, STDIN_FILENO + 1, ~0U, 0);
    UnmapShared();
    const char ready = 0;
    while (::syscall(SYS_write, STDIN_FILENO, &ready, sizeof ready) < 0 && errno == EINTR) continue;

    static pid_t groups[kMaxGroups];
    int count = 0;
    pid_t request = 0;
    while (true) {
        const long got = ::syscall(SYS_recvfrom, STDIN_FILENO, &request, sizeof request, MSG_WAITALL, nullptr, nullptr);
        if (got < 0 && errno == EINTR) continue;
        if (got != sizeof request) break;  // the test has gone
        if (request > 1 && count < kMaxGroups) {
            groups[count++] = request;
        } else if (request < 0) {
            for (int i = 0; i < count; ++i) {
                if (groups[i] != -request) continue;
                groups[i] = groups[--count];
                break;
            }
        }
    }
    for (int i = 0; i < count; ++i) ::syscall(SYS_kill, -groups[i], SIGKILL);
    ::syscall(SYS_exit_group, 0);
    __builtin_unreachable();
}

// A copy made by fork would hold the test's end open for as long as it lives, and the guard would never hear of the
// test's end; the copy starts a guard of its own if it needs one.
void LockBeforeFork() {
    guardLock.lock();
}

void UnlockAfterFork() {
    guardLock.unlock();
}

void ForgetGuardInCopy() {
    if (guardRequests != kNoGuard) ::close(guardRequests);
    guardRequests = kNoGuard;
    guardLock.unlock();
}

// Without a guard the test still clears up after itself in every ordinary end.
void StartGuard() {
    static const bool watchingForks = ::pthread_atfork(LockBeforeFork, UnlockAfterFork, ForgetGuardInCopy) == 0;
    int ends[2] = {};
    if (!watchingForks || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
    // The bare system call, as the handlers above take the lock that this thread holds now.
    const auto pid = static_cast<pid_t>(::syscall(SYS_clone, SIGCHLD, nullptr, nullptr, nullptr, nullptr));
    if (pid == 0) {
        ::close(ends[0]);
        RunGuard(ends[1]);
    }
    ::close(ends[1]);
    // Until the guard has let go of its copies of our descriptors and mappings, a listener or a named object that the
    // test closes would stay open in the guard: a server started next on the same port would find it taken.
    char ready = 0;
    ssize_t got = -1;
    while (pid > 0 && (got = ::recv(ends[0], &ready, sizeof ready, MSG_WAITALL)) < 0 && errno == EINTR) continue;
    if (got != sizeof ready) {
        ::close(ends[0]);
        return;
    }
    guardRequests = ends[0];
}

void Send(pid_t request) {
    const std::lock_guard lock{guardLock};
    if (guardRequests == kNoGuard && request > 0) StartGuard();
    if (guardRequests != kNoGuard) ::send(guardRequests, &request, sizeof request, MSG_NOSIGNAL);
}

}  // namespace

void GuardGroup(pid_t group) {
    if (group > 1) Send(group);
}

void ReleaseGroup(pid_t group) {
    if (group > 1) Send(-group);
}

}  // namespace velmora
