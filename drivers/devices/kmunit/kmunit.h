// The bus unit driver: up to 15 bus units on a serial line (or on two, the second a spare path to the same units),
// each with up to 15 I/O cards. A line's thread polls every unit that has a user and keeps what it learns in a port
// image in named shared memory, under a named mutex, so that the task and the probe of one runtime see one bus.
// A process that finds the image worked by a live process only attaches to it. The card model is exported too.
// Calls come from one thread of the caller; a failure gives -1 with the thread's error code, EINVAL unless said.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/ipc/ipc.h"
#include "drivers/common/log_exports.h"
#include "drivers/devices/common/cards/bus_cards.h"
#include "platform/os/ipc/named_mutex.h"

namespace velmora {

inline constexpr int kKmunitUnits = 15;
inline constexpr int kKmunitCards = 15;
inline constexpr int kKmunitImageVersion = 402;
inline constexpr int kKmunitMostCardsOnPipe = 15;  // a wider frame would not fit the unit's buffers

#pragma pack(push, 1)

struct KmunitLineOptions {
    std::int32_t baudRate = 0;
    std::uint8_t dataBits = 0;
    char parity = 0;  // N, E, O, M or S
    std::uint8_t stopBits = 0;
    std::uint8_t reserved[13] = {};
    std::int32_t cardsOnPipe = 0;  // cards served side by side in one frame; 0 picks by the speed
    std::int32_t deviceDelay = 0;  // ms after each unit number of a cycle
    std::int32_t scanDelay = 0;    // ms between two cycles
    std::int32_t lineWait = 0;     // ms before each READ and WRITE
};

struct KmunitCardSlot {
    std::int32_t type;  // 0: no card
    std::int32_t readRegisters;
    std::int32_t writeRegisters;
};

struct KmunitWriteRequest {
    std::int32_t type;  // that the requester wrote for
    std::int32_t reserved;
    std::int32_t registers;
};

enum KmunitTransactionKind { kKmunitGetId, kKmunitRead, kKmunitWrite, kKmunitTransactionKinds };

// Durations are milliseconds; -1 where there is none yet.
struct KmunitDeviceRecord {
    std::int32_t reserved;
    std::int32_t deviceIndex;      // unit number - 1
    std::int32_t state;            // BusLineStatus
    std::int32_t incompleteInRow;  // 3 once the unit is down
    std::int32_t workLine;         // 1 or 2: the port of its last answer; 0 offline
    std::int32_t cardsFound;       // by the last GET ID
    std::int32_t transactions;     // total
    std::int32_t incomplete;       // total
    std::int32_t lastTime[kKmunitTransactionKinds];
    std::int32_t shortestTime[kKmunitTransactionKinds];
    std::int32_t longestTime[kKmunitTransactionKinds];
    KmunitCardSlot slots[kKmunitCards];
    KmunitWriteRequest writeRequests[kKmunitCards];
    std::int32_t idFailuresInRow[kKmunitCards];
    cards::KmunitCardImage reads[kKmunitCards];
    cards::KmunitCardImage writes[kKmunitCards];
};

struct KmunitPortImage {
    std::int32_t size;
    std::int32_t version;
    std::int32_t line;           // of the process that works the image; -1 while none does
    std::int32_t administrator;  // of that process; -1 likewise
    std::int32_t baudRate;
    std::int32_t cardsPerGroup;  // -1 while no line works the image
    std::int32_t deviceDelay;
    std::int32_t scanDelay;
    std::int32_t lineWait;
    double timeoutFactor;  // of the reply time-out, in character times
    std::int32_t users[kKmunitUnits];
    std::int32_t lastCycle;  // ms, -1 before the first
    std::int32_t shortestCycle;
    std::int32_t longestCycle;
    KmunitDeviceRecord devices[kKmunitUnits];
};

#pragma pack(pop)

static_assert(sizeof(KmunitLineOptions) == 36 && offsetof(KmunitLineOptions, cardsOnPipe) == 20);
static_assert(sizeof(KmunitDeviceRecord) == 2528 && offsetof(KmunitDeviceRecord, slots) == 68);
static_assert(offsetof(KmunitDeviceRecord, writeRequests) == 248 && offsetof(KmunitDeviceRecord, reads) == 488);
static_assert(offsetof(KmunitDeviceRecord, writes) == 1508);
static_assert(sizeof(KmunitPortImage) == 38036 && offsetof(KmunitPortImage, users) == 44);
static_assert(offsetof(KmunitPortImage, devices) == 116);

// A process's hold on a port image: the mapping and the mutex that guards it.
struct KmunitPortHandle {
    IpcShmRecord section;
    NamedMutex mutex;

    KmunitPortImage* Image() const { return reinterpret_cast<KmunitPortImage*>(section.data); }
};

// The line's index; an existing line of the same list gives its index with EEXIST, a full table ENOMEM.
VELMORA_API int KmunitCreateLine(int administrator, std::string_view ports, const KmunitLineOptions& options);
VELMORA_API void KmunitDeleteLine(int line);
// 1 while the image is polled and a port is open, else 0.
VELMORA_API int KmunitGetLineState(int line);
VELMORA_API int KmunitSetLineOptions(int line, const KmunitLineOptions& options);
// Fills the defaults in place.
VELMORA_API int KmunitCheckLineOptions(int reserved, KmunitLineOptions& options);
// A unit is polled while it has users.
VELMORA_API int KmunitCreateDevice(int line, int device);
VELMORA_API void KmunitDeleteDevice(int line, int device);
// The port number (1 or 2) through which the working unit answers; 0 otherwise.
VELMORA_API int KmunitGetDeviceState(int line, int device);
// Copies a card's read (0) or write (1) image; `waitMs` -1 waits without limit. The port number when the image is
// good, else 0; ENOENT when the unit has no user or nobody works the image.
VELMORA_API int KmunitGetCardData(int line, int device, int card, std::span<std::byte> buffer, int image, int waitMs);
// Takes the image's data for a card of the same type; the write image also becomes a standing write request.
// The port number, 0 while the unit is offline; ENOENT also for another card type.
VELMORA_API int KmunitSetCardData(int line, int device, int card, std::span<const std::byte> buffer, int image,
                                  int waitMs);
// The image of the line in this process; null for a bad line.
VELMORA_API KmunitPortImage* KmunitGetPortShm(int line);
// Create or open the image of a port (one of a list's names) and initialise it; 1 or -1.
VELMORA_API int KmunitCreatePort(int administrator, std::string_view port, int line, KmunitPortHandle& handle);
// Open an existing image; EACCES for another version.
VELMORA_API int KmunitOpenPort(int administrator, std::string_view port, KmunitPortHandle& handle);
VELMORA_API int KmunitClosePort(KmunitPortHandle& handle, int reset);

// KmunitSetLogLevel, KmunitGetLogLevel, KmunitSetLogProc and KmunitSetLogContext.
VELMORA_DECLARE_LOG_EXPORTS(Kmunit);

// The card model, as in drivers/devices/common/cards/bus_cards.h.
VELMORA_API int KmbusGetCardRegCounts(std::uint32_t type, int& readRegisters, int& writeRegisters);
VELMORA_API int KmbusGetCardChannelCounts(std::uint32_t type, int& inputs, int& outputs);
VELMORA_API int KmbusGetCardChannelValue(std::uint32_t type, int channel, const std::uint8_t* readData, double& value);
VELMORA_API int KmbusGetCardOutChannelValue(std::uint32_t type, int channel, const std::uint8_t* writeData,
                                            double& value);
VELMORA_API int KmbusSetCardChannelValue(std::uint32_t type, int channel, std::uint8_t* writeData, double value);
VELMORA_API char* KmbusGetCardString(std::uint32_t type, char* buffer, int length);
VELMORA_API const char* KmbusGetCardStatusString(int code);
VELMORA_API const char* KmbusGetLineStatusString(int state);

}  // namespace velmora
