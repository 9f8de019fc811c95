#include "core/files/paths.h"

#include <algorithm>

namespace velmora {
namespace {

// Where the extension's dot stands, or the length of a text without one. A leading dot does not count.
std::size_t ExtensionStart(std::string_view text) {
    const std::size_t dot = text.rfind('.');
    return dot == 0 ? text.size() : std::min(dot, text.size());
}

}  // namespace

std::filesystem::path StrMakePath(const std::filesystem::path& folder, const std::filesystem::path& name) {
    const bool needsSeparator = !folder.empty() && !folder.native().ends_with('/');
    return folder.native() + (needsSeparator ? "/" : "") + name.native();
}

std::filesystem::path StrExtractFileDir(const std::filesystem::path& path) {
    const std::size_t separator = path.native().rfind('/');
    if (separator == std::string::npos) return {};
    // The root keeps its slash: an empty folder would mean the current one.
    return path.native().substr(0, std::max<std::size_t>(separator, 1));
}

std::string StrExtractFileName(const std::filesystem::path& path, bool withExtension) {
    std::string name = path.native().substr(path.native().rfind('/') + 1);
    if (!withExtension) name.resize(ExtensionStart(name));
    return name;
}

std::string StrExtractFileExt(const std::filesystem::path& path, bool withDot) {
    const std::string extension = path.native().substr(ExtensionStart(path.native()));
    return withDot || extension.empty() ? extension : extension.substr(1);
}

std::filesystem::path StrChangeFileExt(const std::filesystem::path& path, std::string_view extension) {
    return path.native().substr(0, ExtensionStart(path.native())).append(extension);
}

}  // namespace velmora
