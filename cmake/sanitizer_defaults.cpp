// Linked into every program of a build with the address or the thread sanitizer, so that child processes get the same
// settings.
#include "platform/os/export.h"

#if defined(__SANITIZE_ADDRESS__)

// The leak checker crashes on the thread-local blocks of a plug-in that Firebird has unloaded.
extern "C" VELMORA_API const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}

// Firebird never frees its character converters or its login's group numbers, nor fontconfig its configuration, nor
// the sound server's client what it took for a connection that never came about, nor the message bus's client what
// Qt's X11 platform asked of it.
extern "C" VELMORA_API const char* __lsan_default_suppressions() {
    return "leak:iconv_open\nleak:libicuuc.so\nleak:libicui18n.so\nleak:libtommath.so\nleak:libfontconfig.so\nleak:"
           "libpulse.so\nleak:libdbus-1.so\n";
}

extern "C" VELMORA_API const char* __lsan_default_options() {
    return "print_suppressions=0";
}
#endif

#if defined(__SANITIZE_THREAD__)
// The embedded Firebird engine is not instrumented: its own locking and the threads that its client leaves are not
// ours to judge, and it holds more locks at once than the lock-order checker can follow. A named mutex is shared
// between processes and answers an unlock by a thread that does not own it with an error, which the callers expect.
// The sanitizer does not see a lock taken with a deadline, so it takes the unlock after the crash handler's bounded
// wait for the log for a fault.
extern "C" VELMORA_API const char* __tsan_default_options() {
    return "detect_deadlocks=0";
}

extern "C" VELMORA_API const char* __tsan_default_suppressions() {
    return "race:libEngine12.so\n"
           "thread:libfbclient.so\n"
           "mutex:velmora::NamedMutex::Mapping::Unlock\n"
           "mutex:velmora::LogException\n";
}
#endif
