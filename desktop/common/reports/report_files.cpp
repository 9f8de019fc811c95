#include "desktop/common/reports/report_files.h"

#include <cerrno>
#include <system_error>

#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/base/system_info.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/os/last_error.h"
#include "platform/zip/zip_file.h"

namespace velmora {
namespace {

// The file calls leave their cause in errno, not in the thread's system error.
[[noreturn]] void CannotCreate(const std::string& fileName) {
    const int cause = errno;
    throw Exception{
        Format("Не удается создать файл \"%s\". %s"_cp, fileName, GetErrorText(SystemErrorFromErrno(cause)))};
}

// Removed with everything in it when the export is done.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::filesystem::path& beside) {
        std::error_code error;
        const std::filesystem::path parent = std::filesystem::temp_directory_path(error);
        path_ = CreateUniqueFolder(error ? beside.parent_path() : parent, "report").value_or(std::filesystem::path{});
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace

std::filesystem::path ReportPath(const std::string& fileName) {
    return std::filesystem::path{ToUtf8(fileName)};
}

void WriteReportFile(const std::string& fileName, std::string_view bytes) {
    if (!ReplaceFile(ReportPath(fileName), bytes)) CannotCreate(fileName);
}

void WritePackage(const std::string& fileName, const PackageParts& parts) {
    const ScratchFolder scratch{ReportPath(fileName)};
    if (scratch.Path().empty()) CannotCreate(fileName);
    TZipWriter writer{scratch.Path()};
    for (const auto& [name, content] : parts) {
        const std::filesystem::path part = scratch.Path() / name;
        if (!EnsureFolder(part.parent_path()) || !ReplaceFile(part, content)) CannotCreate(fileName);
        writer.Add(part);
    }
    try {
        writer.Save(ReportPath(fileName));
    } catch (const EZipError& error) {
        throw Exception{Format("Не удается создать файл \"%s\". %s"_cp, fileName, error.what())};
    }
}

std::string XmlText(std::string_view cp1251) {
    std::string text;
    text.reserve(cp1251.size());
    for (const char c : cp1251) {
        switch (c) {
            case '&': text += "&amp;"; break;
            case '<': text += "&lt;"; break;
            case '>': text += "&gt;"; break;
            case '"': text += "&quot;"; break;
            case '\'': text += "&apos;"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') continue;
                text += c;
        }
    }
    return ToUtf8(text);
}

}  // namespace velmora
