// Linked into every program of a build with the address sanitizer, so that child processes get the same settings.
#include "platform/os/export.h"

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
