// A node's data file, read record by record. A fault of its content is EDataFile; any other is another Exception.
#pragma once

#include <filesystem>
#include <functional>

#include "platform/base/exception.h"
#include "platform/os/descriptor.h"
#include "server/projecthub/archive/data_records.h"

namespace velmora {

class EDataFile : public Exception {
public:
    using Exception::Exception;
};

class DataFile {
public:
    // Refuses a file that is still being written, or that does not hold whole records.
    DataFile(const std::filesystem::path& path, const RecordLayout& layout);

    std::size_t Size() const { return size_; }
    std::size_t RecordCount() const { return size_ / layout_.Size(); }
    double TimeOfRecord(std::size_t index) const;
    void ForEachRecord(const std::function<void(std::string_view record)>& visit) const;

private:
    std::string ReadRecords(std::size_t first, std::size_t count) const;

    const RecordLayout& layout_;
    Descriptor file_;
    std::size_t size_ = 0;
};

}  // namespace velmora
