// The files that one client has open in the server's temporary folder; they close with it.
// Counts come from the client, and are checked before they size anything. Failures throw EVelAppServer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>

#include "platform/base/exception.h"
#include "platform/os/bytes.h"
#include "platform/os/descriptor.h"

namespace velmora {

class EVelAppServer : public Exception {
public:
    using Exception::Exception;
};

// A connection keeps a few files open at a time, and all of them together a part of what the process may open, so that
// no client can leave the server without descriptors for its databases and connections.
class ClientFiles {
public:
    ClientFiles() = default;
    ClientFiles(const ClientFiles&) = delete;
    ClientFiles& operator=(const ClientFiles&) = delete;
    ~ClientFiles();

    // Both give the file's number. A file that is being written is open to nobody else.
    std::int32_t Create(const std::filesystem::path& path);
    std::int32_t Open(const std::filesystem::path& path);
    void Close(std::int32_t fileId);

    // The buffer becomes `count` long, with zeros after what was read.
    std::int32_t Read(std::int32_t fileId, Bytes& buffer, std::int32_t count) const;
    void Write(std::int32_t fileId, ByteView buffer, std::int32_t count) const;
    // Both give -1 on failure.
    std::int32_t Seek(std::int32_t fileId, std::int32_t offset, std::int32_t origin) const;
    std::int64_t Size(std::int32_t fileId) const;
    // How long the file would be after a write of `count` bytes, and the file's name.
    std::int64_t SizeAfterWrite(std::int32_t fileId, std::int32_t count) const;
    const std::filesystem::path& Path(std::int32_t fileId) const;

private:
    struct OpenFile {
        Descriptor descriptor;
        std::filesystem::path path;
    };

    // Fails, with `failure` and the path, when another file would be too many.
    void CheckRoom(std::string_view failure, const std::filesystem::path& path) const;
    std::int32_t Keep(Descriptor file, const std::filesystem::path& path);
    const OpenFile& Find(std::int32_t fileId) const;
    int Fd(std::int32_t fileId) const;

    std::map<std::int32_t, OpenFile> files_;
    std::int32_t lastId_ = 0;
};

}  // namespace velmora
