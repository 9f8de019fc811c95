// The four log functions that every driver library exports under its own prefix; all forward to the core's log.
// A task calls <Prefix>SetLogContext with its own context, and a probe <Prefix>SetLogProc with its printer.
#pragma once

#include <utility>

#include "core/log/log.h"
#include "platform/os/export.h"

#define VELMORA_DECLARE_LOG_EXPORTS(Prefix)                        \
    VELMORA_API int Prefix##SetLogLevel(int level);                \
    VELMORA_API int Prefix##GetLogLevel();                         \
    VELMORA_API int Prefix##SetLogProc(LogTextCallback procedure); \
    VELMORA_API LogContext* Prefix##SetLogContext(LogContext* context)

#define VELMORA_DEFINE_LOG_EXPORTS(Prefix)                                      \
    int Prefix##SetLogLevel(int level) {                                        \
        return LogSetLevel(level);                                              \
    }                                                                           \
    int Prefix##GetLogLevel() {                                                 \
        return LogGetLevel();                                                   \
    }                                                                           \
    int Prefix##SetLogProc(LogTextCallback procedure) {                         \
        return LogSetDevice(LogDeviceType::TextCallback, std::move(procedure)); \
    }                                                                           \
    LogContext* Prefix##SetLogContext(LogContext* context) {                    \
        return LogSetContext(context);                                          \
    }
