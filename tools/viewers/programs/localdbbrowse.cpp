// localdbbrowse: the runtime's saved configuration and retained values, read from their files.
#include "platform/os/files.h"
#include "tools/viewers/localdb/local_database.h"

namespace velmora {

int LocalDbBrowseMain(Words words) {
    const LocalDbOptions options = ReadLocalDbOptions(words);
    const std::optional<std::string> content = ReadWholeFile(options.file);
    if (!content) {
        SetErrorFromErrno();
        QuitWithError("Unable to open file \"%s\". Error code %d. %s.\n", options.file);
    }
    return BrowseLocalDatabase(AsBytes(*content), options);
}

}  // namespace velmora
