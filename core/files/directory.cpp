#include "core/files/directory.h"

#include <dirent.h>
#include <fnmatch.h>

#include <clocale>
#include <memory>

#include "platform/os/last_error.h"

namespace velmora {

std::optional<DirectoryListing> opendir(const std::filesystem::path& folder) {
    const std::unique_ptr<DIR, int (*)(DIR*)> stream{::opendir(folder.c_str()), ::closedir};
    if (!stream) {
        SetErrorFromErrno(folder.empty() ? EINVAL : errno);
        return std::nullopt;
    }
    DirectoryListing listing{.folder = folder};
    while (const dirent* entry = ::readdir(stream.get())) listing.names.emplace_back(entry->d_name);
    return listing;
}

std::optional<std::string> readdir(DirectoryListing& listing) {
    if (listing.next >= listing.names.size()) return std::nullopt;
    return listing.names[listing.next++];
}

void rewinddir(DirectoryListing& listing) {
    listing = opendir(listing.folder).value_or(DirectoryListing{.folder = listing.folder});
}

int closedir(std::optional<DirectoryListing>& listing) {
    if (!listing) return FailWith(kErrorInvalidHandle);
    listing.reset();
    return 1;
}

int fnmatch(std::string_view pattern, std::string_view name, int flags) {
    const int libcFlags = (flags & kMatchPathName ? FNM_PATHNAME : 0) | (flags & kMatchPeriod ? FNM_PERIOD : 0) |
                          (flags & kMatchNoEscape ? FNM_NOESCAPE : 0);
    // A desktop program runs in the user's locale, where libc would read the bytes as UTF-8 and collate ranges.
    static const locale_t kPlainLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    const locale_t previous = uselocale(kPlainLocale);
    const int result = ::fnmatch(std::string{pattern}.c_str(), std::string{name}.c_str(), libcFlags);
    uselocale(previous);
    return result == 0 ? 0 : 1;
}

}  // namespace velmora
