// The object transfer text that carries design objects between editors, on the clipboard and in export files: a
// header of "name=value" lines, an empty line, and the objects as stored text. Plain functions that keep no state.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/components/component.h"

namespace velmora {

class TStringList;
struct TUnresolvedReference;

// The kinds of objects, each also the clipboard format that marks it.
namespace transfer_format {
inline constexpr std::string_view kMnemoElement = "VelMnemoElement_2";
inline constexpr std::string_view kMnemoVar = "VelMnemoVar_2";
inline constexpr std::string_view kIecProgram = "VelIecProgram_2";  // export files only
inline constexpr std::string_view kIecFunction = "VelIecFunction_2";
inline constexpr std::string_view kIecBlock = "VelIecBlock_2";
inline constexpr std::string_view kIecVar = "VelIecVar_2";
inline constexpr std::string_view kIecConst = "VelIecConst_2";
inline constexpr std::string_view kIecType = "VelIecType_2";
inline constexpr std::string_view kFbdElement = "VelFbdElement_2";
}  // namespace transfer_format

inline constexpr std::string_view kTransferLabel = "Velmora-4";
// The empty line that ends the header starts within this many bytes, which is all that the clipboard probe reads.
inline constexpr std::size_t kTransferHeaderLimit = 1024;

// With the empty line that closes it. The time is now, in UTC.
std::string MakeTransferHeader(std::string_view projectGuid, std::string_view serverName, std::string_view format,
                               int objectCount);
std::string MakeTransferHeaderAt(std::string_view projectGuid, std::string_view serverName, std::string_view format,
                                 int objectCount, double utcDateTime);

// Header and objects onto the clipboard, marked with the format. An object that cannot be written throws.
bool CopyObjectsToClipboard(std::string_view header, std::string_view format, std::span<TComponent* const> objects);
bool SetClipboardTransferText(std::string_view format, std::string_view text);
bool SaveTextToFile(std::string_view text, const std::filesystem::path& fileName);
bool ClipboardHasFormat(std::string_view format);
// At most maxLength bytes when that is above 0. False for no text.
bool ReadClipboardText(std::string& text, std::size_t maxLength = 0);
// Looks at the first 1024 bytes only.
bool ClipboardHasObjects(std::string_view format);
// References that the objects make to others than themselves are handed on through `unresolved`, when given.
bool PasteObjectsFromClipboard(std::vector<Owned<TComponent>>& objects, std::string& projectGuid,
                               std::vector<TUnresolvedReference>* unresolved = nullptr);

// The header parses, its Label is ours and its Format is that one; letter case aside.
bool IsTransferText(std::string_view text, std::string_view format);
// False only when reading an object failed; those read before stay in the list. A text whose header fails a check
// gives true and reads nothing, so ask IsTransferText first. The Format is not checked.
bool ReadTransferText(std::string_view text, std::vector<Owned<TComponent>>& objects, std::string& projectGuid,
                      std::vector<TUnresolvedReference>* unresolved = nullptr);
// The header lines, and the offset of the body after them.
bool ParseTransferHeader(std::string_view text, TStringList& lines, std::size_t& bodyOffset);
bool GetTransferHeaderValue(const TStringList& lines, std::string_view name, std::string& value);
std::optional<int> GetTransferHeaderInt(const TStringList& lines, std::string_view name);
bool TransferHeaderValueIs(const TStringList& lines, std::string_view name, std::string_view expected);

}  // namespace velmora
