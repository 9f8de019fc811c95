// Rules for file names, paths and command lines as text, and the few file operations that go with them.
// An operation that fails answers false, 0 or an empty path and leaves the reason in the thread's last error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace velmora {

// One name in CP1251, never a path. The rule is stricter than Linux needs, so that files can be carried elsewhere.
bool IsValidFileName(std::string_view name);
std::string MakeValidFileName(std::string_view name, char replacement);

// For display: drops folders, those nearest the file first, and marks the place with "...". Takes either separator.
std::string ShortenPath(std::string_view path, int maxLength);

// These four look only at "/" and ".", so they serve CP1251 and UTF-8 alike.
std::string ExtractFileNameEx(std::string_view path, bool keepExtension);
std::string ExtractFileExtEx(std::string_view path, bool withDot);
std::string ExtractParentPath(std::string_view path);  // with its final "/"
std::string GetBackupFileName(std::string_view path);  // "report.xlsx" gives "report.~xlsx"

// Whether a text such as "/srv/x" or "C:\x" names no computer, as "server:x" and "\\server\x" do.
bool IsLocalDrivePath(std::string_view text);

struct ComputerPath {
    std::string computer;
    std::string path;
};
ComputerPath SplitComputerPath(std::string_view text);
std::string ExtractComputerNameDef(std::string_view text, std::string_view fallback);
std::string ExtractLocalPath(std::string_view text);

// The program, which may be in double quotes, and the rest of the line as it is.
void SplitCommandLine(std::string_view line, std::string& program, std::string& parameters);

// A folder that we may not look at counts as present.
bool ForceDirectoriesEx(const std::filesystem::path& folder);
std::int64_t GetFileSize64(const std::filesystem::path& file);
// Replaces an older backup. True also when there is no such file.
bool RenameToBackup(const std::filesystem::path& file);
// Creates a new empty file that only the user can read.
std::filesystem::path CreateTempFileName(const std::filesystem::path& folder, std::string_view prefix);

}  // namespace velmora
