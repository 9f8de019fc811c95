// The Contact ID driver: an alarm receiver on a serial line. A thread per line takes the receiver's messages, checks
// and acknowledges them and buffers their event numbers until the caller takes them. Any thread may call; a failure
// gives -1 and EINVAL.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "drivers/common/log_exports.h"
#include "drivers/common/serial_options.h"

namespace velmora {

inline constexpr int kAlarmcidEventBuffer = 128;

// The only message format that is decoded; with another one the line reads and ignores what comes.
inline constexpr int kAlarmcidFormatContactId = 1;

// Only the speed, the format and the two time-outs are used. FirstByteTimeout is the longest silence of an online
// receiver.
VELMORA_API int AlarmcidCheckLineOptions(int owner, int type, SerialLineOptions& options);
// The type must be 1. A port in use gives its index with EEXIST; with 256 lines the code is ENOMEM.
VELMORA_API int AlarmcidCreateLine(int owner, int type, int format, std::string_view port,
                                   const SerialLineOptions& options);
VELMORA_API int AlarmcidDeleteLine(int line);
VELMORA_API int AlarmcidSetLineOptions(int line, const SerialLineOptions& options);
// 1 while the thread runs and the port is open, else 0.
VELMORA_API int AlarmcidGetLineState(int line);
// Moves up to events.size() of the oldest event numbers out of the buffer and gives their count. An empty buffer
// gives 0 while the receiver is online on an open port, else -1.
VELMORA_API int AlarmcidGetLineData(int line, std::span<std::int32_t> events);
// Splits the nine digits T EEE GG ZZZ of an event number; gives 0.
VELMORA_API int AlarmcidDecodeMsg(std::int32_t number, std::int32_t& type, std::int32_t& code, std::int32_t& group,
                                  std::int32_t& zone);

// AlarmcidSetLogLevel, AlarmcidGetLogLevel, AlarmcidSetLogProc and AlarmcidSetLogContext.
VELMORA_DECLARE_LOG_EXPORTS(Alarmcid);

}  // namespace velmora
