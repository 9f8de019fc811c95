// The voter driver: a UCR-2 redundancy voter on a serial line, which decides whether controller A or B is master.
// One line per process, handle 0. Its thread sends a request on each strobe and each change of the switch lock, and
// keeps the voter's last answer in a 4-byte status. Any thread may call; a failure gives -1 and EINVAL.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "drivers/common/log_exports.h"
#include "drivers/common/serial_options.h"

namespace velmora {

// Status byte 0.
inline constexpr std::uint8_t kVoterMasterA = 0x01;
inline constexpr std::uint8_t kVoterMasterB = 0x02;
inline constexpr std::uint8_t kVoterErrorA = 0x08;
inline constexpr std::uint8_t kVoterErrorB = 0x10;
inline constexpr std::uint8_t kVoterOnline = 0x80;
// Status byte 1.
inline constexpr std::uint8_t kVoterManual = 0x01;
inline constexpr std::uint8_t kVoterReserve = 0x02;
inline constexpr std::uint8_t kVoterNoSwitch = 0x04;
// Status byte 3, as VoterCtrl takes it.
inline constexpr std::uint8_t kVoterStrobe = 0x01;
inline constexpr std::uint8_t kVoterSwitchLock = 0x02;

inline constexpr int kVoterStatusSize = 4;

// The type must be 1. A line open on the same port gives 0 with EEXIST, on another port -1 with ENOMEM.
VELMORA_API int VoterOpen(int owner, int type, std::string_view port, const SerialLineOptions& options);
VELMORA_API int VoterClose(int handle);
VELMORA_API int VoterCheckOptions(int unused, SerialLineOptions& options);
VELMORA_API int VoterSetOptions(int handle, const SerialLineOptions& options);
// 1 while the thread runs and the port is open, else 0.
VELMORA_API int VoterGetState(int handle);
// The collision count sent with the next request.
VELMORA_API int VoterWrite(int handle, std::int32_t collisions);
// Copies up to 4 bytes of the status: state, mode, collisions, control. Gives the count.
VELMORA_API int VoterRead(int handle, std::span<std::byte> buffer);
// Sets the control byte. The falling edge of the strobe and a change of the switch lock send a request, and the call
// returns once it has left.
VELMORA_API int VoterCtrl(int handle, std::int32_t control);

// VoterSetLogLevel, VoterGetLogLevel, VoterSetLogProc and VoterSetLogContext.
VELMORA_DECLARE_LOG_EXPORTS(Voter);

}  // namespace velmora
