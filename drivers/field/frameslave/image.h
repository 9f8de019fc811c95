// The image of a line, in a named section: a ring of changes for each data class, and the last value of every
// configured point. The task's thread writes it and the line's thread reads it, each under Lock().
#pragma once

#include <optional>
#include <vector>

#include "core/ring/ring_buffer.h"
#include "drivers/field/frameslave/frameslave.h"

namespace velmora::ft3 {

inline constexpr std::int32_t kImageTag = 402;
inline constexpr double kNoKey = -1;

// Offsets count from its start.
struct FrameslaveImage {
    std::int32_t size = 0;
    std::int32_t tag = kImageTag;
    std::int32_t updateCount = 0;
    std::int32_t lineType = kFrameslaveSerialLine;
    std::int32_t lineIndex = 0;
    std::int32_t address = 0;
    std::int32_t hasData = 0;
    std::int32_t configuredCount = 0;
    ByDataClass<std::int32_t> classCounts{};
    std::int32_t capacity = 0;
    ByDataClass<std::int32_t> ringOffsets{};
    std::int32_t lastValuesOffset = 0;
    std::int32_t lastValueIndexOffset = 0;
    std::int32_t parametersOffset = 0;
};
static_assert(sizeof(FrameslaveImage) == 72 && offsetof(FrameslaveImage, ringOffsets) == 48);

struct [[gnu::packed]] KeyedRecord {
    FrameslavePointUpdate record{};
    double key = kNoKey;  // in the ring of its class; none before the first update
};
static_assert(sizeof(KeyedRecord) == 40);

// The base name of the section and the mutex.
std::string ImageName(int owner, std::string_view lineName);
int OpenImage(int owner, std::string_view lineName, FrameslaveMapping& mapping);

// A `dataClass` is an index, from 0.
class Image {
public:
    // Null, with the error code set, when it cannot be made.
    static std::unique_ptr<Image> Create(int owner, std::string_view lineName, int lineIndex,
                                         const FrameslaveLineOptions& options);

    // These two take the lock themselves.
    int Configure(int address, std::span<const int> points, std::span<const int> parameters, ByDataClass<int> counts);
    int Update(std::span<const FrameslavePointUpdate> records, std::span<const std::int8_t> classes);

    // Throws std::system_error when the mutex is broken.
    [[nodiscard]] std::unique_lock<const Image> Lock() const { return std::unique_lock{*this}; }
    void lock() const;
    void unlock() const { IpcUnlockMutex(mapping_.mutex); }

    const FrameslaveImage& Header() const { return *At<FrameslaveImage>(0); }
    const RbHeader& Ring(int dataClass) const { return *At<RbHeader>(Header().ringOffsets[dataClass]); }
    std::span<const KeyedRecord> LastValues(int dataClass) const;
    // Of any configured point.
    const FrameslavePointUpdate& LastValueOf(int pointNo) const { return Entries()[Places()[pointNo]].record; }
    int ParameterOf(int pointNo) const { return Parameters()[pointNo]; }

private:
    template <class T>
    T* At(std::int32_t offset) const {
        return reinterpret_cast<T*>(mapping_.section.data + offset);
    }

    template <class T>
    std::span<T> TableAt(std::int32_t offset) const {
        return {At<T>(offset), static_cast<std::size_t>(Header().capacity)};
    }

    std::span<KeyedRecord> Entries() const { return TableAt<KeyedRecord>(Header().lastValuesOffset); }
    std::span<std::int32_t> Places() const { return TableAt<std::int32_t>(Header().lastValueIndexOffset); }
    std::span<std::int32_t> Parameters() const { return TableAt<std::int32_t>(Header().parametersOffset); }

    void Format(const FrameslaveImage& header, const FrameslaveLineOptions& options);
    void ForgetPoints();
    KeyedRecord CarriedEntry(int pointNo, int dataClass) const;
    bool Append(const FrameslavePointUpdate& record, int classNumber);

    std::string lineName_;
    FrameslaveMapping mapping_;
};

}  // namespace velmora::ft3
