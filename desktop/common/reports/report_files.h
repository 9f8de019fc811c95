// Where the export filters write: file names are the system's CP1251 texts, and a failed write throws with the
// system's reason, leaving the backup of the old file in place.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

std::filesystem::path ReportPath(const std::string& fileName);
void WriteReportFile(const std::string& fileName, std::string_view bytes);

// The parts of a zipped document, named by their path inside it.
using PackageParts = std::vector<std::pair<std::string, std::string>>;
void WritePackage(const std::string& fileName, const PackageParts& parts);

// Text as XML character data in UTF-8: the five marked characters escaped, control characters dropped.
std::string XmlText(std::string_view cp1251);

}  // namespace velmora
