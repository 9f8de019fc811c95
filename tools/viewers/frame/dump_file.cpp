#include "tools/viewers/frame/dump_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/os/files.h"
#include "tools/viewers/frame/tool.h"

namespace velmora {

void WriteDumpFile(const std::filesystem::path& path, ByteView content, DumpReaders readers) {
    const mode_t mode = readers == DumpReaders::Owner ? S_IRUSR : S_IRUSR | S_IRGRP | S_IROTH;
    const Descriptor file{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode)};
    if (!file) {
        SetErrorFromErrno();
        QuitWithError("Unable to create file \"%s\". Error code %d. %s.\n", path);
    }
    if (!WriteToFile(file.Fd(), content)) {
        SetErrorFromErrno();
        QuitWithError("Unable to write file \"%s\". Error code %d. %s.\n", path);
    }
}

}  // namespace velmora
