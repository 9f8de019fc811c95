#include "drivers/field/frameslave/image.h"

#include <filesystem>
#include <numeric>

#include "core/errors/errors.h"
#include "drivers/common/counter.h"
#include "platform/os/bytes.h"

namespace velmora::ft3 {
namespace {

constexpr int kNoTimeLimit = -1;
constexpr int kNoPlace = -1;
constexpr int kRecordSize = sizeof(FrameslavePointUpdate);
constexpr std::size_t kUnusedPerPoint = 36;

std::optional<FrameslaveImage> LayOut(const FrameslaveLineOptions& options) {
    if (options.capacity < 0) return std::nullopt;
    FrameslaveImage header{.capacity = options.capacity};
    std::size_t size = sizeof(header);
    const auto place = [&size](std::size_t bytes) {
        return static_cast<std::int32_t>(std::exchange(size, size + bytes));
    };

    for (int dataClass = 0; dataClass < kFrameslaveClasses; ++dataClass) {
        const int ringSize = RbSize(options.bufferSizes[dataClass], kRecordSize);
        if (ringSize == 0) return std::nullopt;
        header.ringOffsets[dataClass] = place(ringSize);
    }
    header.lastValuesOffset = place(options.capacity * sizeof(KeyedRecord));
    header.lastValueIndexOffset = place(options.capacity * (sizeof(std::int32_t) + kUnusedPerPoint));
    header.parametersOffset = place(options.capacity * sizeof(std::int32_t));
    header.size = static_cast<std::int32_t>(size);
    return std::in_range<std::int32_t>(size) ? std::optional{header} : std::nullopt;
}

bool HoldsImage(const IpcShmRecord& section) {
    return ByteReader{{section.data, static_cast<std::size_t>(section.size)}}.Read<FrameslaveImage>().tag == kImageTag;
}

int ClassAt(int place, const ByDataClass<int>& counts) {
    int dataClass = 0;
    while (dataClass + 1 < kFrameslaveClasses && place >= counts[dataClass]) place -= counts[dataClass++];
    return dataClass;
}

}  // namespace

std::string ImageName(int owner, std::string_view lineName) {
    return VelGetObjectName(owner, "frameslave_" + std::filesystem::path{lineName}.stem().string());
}

int OpenImage(int owner, std::string_view lineName, FrameslaveMapping& mapping) {
    const std::string name = ImageName(owner, lineName);
    FrameslaveMapping opened;
    if (IpcOpenMutex(name, opened.mutex) < 0 || IpcOpenShm(name, 0, opened.section) < 0) return -1;
    if (!HoldsImage(opened.section)) return Fail(kEACCES);
    mapping = std::move(opened);
    return 0;
}

std::unique_ptr<Image> Image::Create(int owner, std::string_view lineName, int lineIndex,
                                     const FrameslaveLineOptions& options) {
    const auto refuse = [](ErrorNumber reason) {
        _winseterrno(reason);
        return nullptr;
    };
    std::optional<FrameslaveImage> header = LayOut(options);
    if (!header) return refuse(kEINVAL);
    header->lineIndex = lineIndex;

    const std::string name = ImageName(owner, lineName);
    auto image = std::make_unique<Image>();
    image->lineName_ = lineName;
    if (IpcCreateMutex(name, 0, image->mapping_.mutex) < 0) return nullptr;

    const auto lock = image->Lock();
    IpcShmRecord& section = image->mapping_.section;
    const int made = IpcCreateShm(name, header->size, 0, section);
    if (made < 0) return nullptr;
    if (made == kIpcExisted && (!HoldsImage(section) || section.size < header->size)) return refuse(kEACCES);
    image->Format(*header, options);
    return image;
}

void Image::Format(const FrameslaveImage& header, const FrameslaveLineOptions& options) {
    *At<FrameslaveImage>(0) = header;
    for (int dataClass = 0; dataClass < kFrameslaveClasses; ++dataClass) {
        const int capacity = options.bufferSizes[dataClass];
        const auto size = static_cast<std::size_t>(RbSize(capacity, kRecordSize));
        RbInit({At<std::byte>(header.ringOffsets[dataClass]), size}, capacity, kRecordSize);
    }
    ForgetPoints();
}

void Image::ForgetPoints() {
    std::ranges::fill(Entries(), KeyedRecord{});
    std::ranges::fill(Places(), kNoPlace);
    std::iota(Parameters().begin(), Parameters().end(), 0);
}

void Image::lock() const {
    if (IpcLockMutex(mapping_.mutex, kNoTimeLimit) < 0) throw std::system_error{errno, std::generic_category()};
}

std::span<const KeyedRecord> Image::LastValues(int dataClass) const {
    const ByDataClass<int>& counts = Header().classCounts;
    return Entries().subspan(std::reduce(counts.begin(), counts.begin() + dataClass), counts[dataClass]);
}

int Image::Configure(int address, std::span<const int> points, std::span<const int> parameters,
                     ByDataClass<int> counts) {
    const auto lock = Lock();
    FrameslaveImage& header = *At<FrameslaveImage>(0);
    const auto fits = [&](int pointNo) {
        return pointNo >= 0 && pointNo < header.capacity && pointNo < std::ssize(parameters);
    };
    if (std::ssize(points) > header.capacity || !std::ranges::all_of(points, fits)) return Fail(kEINVAL);

    std::vector<KeyedRecord> entries;
    for (int place = 0; place < std::ssize(points); ++place) {
        entries.push_back(CarriedEntry(points[place], ClassAt(place, counts)));
    }
    ForgetPoints();
    for (int place = 0; place < std::ssize(points); ++place) {
        Entries()[place] = entries[place];
        Places()[points[place]] = place;
        Parameters()[points[place]] = parameters[points[place]];
    }
    header.classCounts = counts;
    header.configuredCount = static_cast<std::int32_t>(points.size());
    header.address = address;
    header.hasData = 0;
    LogPrintf(kLogDebug, "Device configuration on %s updated, new slave address %d, points %d\n", lineName_, address,
              points.size());
    return 0;
}

// A point that has had no value is invalid, and a key means nothing in the ring of another class.
KeyedRecord Image::CarriedEntry(int pointNo, int dataClass) const {
    const int place = Places()[pointNo];
    if (place == kNoPlace) return {.record = {.pointNo = pointNo, .point = {.status = PointStatus::Invalid}}};
    KeyedRecord entry = Entries()[place];
    if (ClassAt(place, Header().classCounts) != dataClass) entry.key = kNoKey;
    return entry;
}

int Image::Update(std::span<const FrameslavePointUpdate> records, std::span<const std::int8_t> classes) {
    const auto lock = Lock();
    FrameslaveImage& header = *At<FrameslaveImage>(0);
    Increase(header.updateCount);
    header.hasData = 1;
    LogPrintf(kLogDebug, "FRAMESLAVE: %d points to update device on %s\n", records.size(), lineName_);

    for (std::size_t i = 0; i < records.size(); ++i) {
        const int pointNo = records[i].pointNo;
        const int classNumber = classes[i];
        if (pointNo < 0 || pointNo >= header.capacity) {
            LogPrintf(kLogInfo, "FRAMESLAVE: Update point %d ignored. Invalid point number\n", pointNo);
        } else if (classNumber < 1 || classNumber > kFrameslaveClasses) {
            LogPrintf(kLogError, "FRAMESLAVE: Update point %d ignored. Invalid class type %d\n", pointNo, classNumber);
        } else if (!Append(records[i], classNumber)) {
            return Fail(kEINVAL);
        }
    }
    return 0;
}

bool Image::Append(const FrameslavePointUpdate& record, int classNumber) {
    RbHeader& ring = *At<RbHeader>(Header().ringOffsets[classNumber - 1]);
    if (RbSet(ring, BytesOf(record)) == 0) {
        LogPrintf(kLogError, "FRAMESLAVE: Error updating device on %s. Can't RbSet CLASS %d\n", lineName_, classNumber);
        return false;
    }
    const int place = Places()[record.pointNo];
    if (place < 0 || place >= Header().configuredCount) {
        LogPrintf(kLogError, "FRAMESLAVE: Error updating device on %s. Bad nLastValIdx %d\n", lineName_, place);
        return false;
    }
    Entries()[place] = {record, RbLastKey(ring)};
    LogPrintf(kLogDebug, "FRAMESLAVE: Device on %s updated, point %d, class %d, value %0.15g, status 0x%08X\n",
              lineName_, int{record.pointNo}, classNumber, double{record.point.value}, record.point.status.Bits());
    return true;
}

}  // namespace velmora::ft3
