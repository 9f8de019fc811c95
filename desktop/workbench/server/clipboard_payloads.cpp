// Object payloads on the clipboard: under the format of their kind and as plain text, recognised by either.
#include "desktop/workbench/server/server_module.h"
#include "platform/base/string_list.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::size_t kHeaderLookAhead = 510;  // characters of plain text that may hold the header
constexpr std::string_view kProductLabel = "Велмора-САУ"_cp;

// Events travel as plain text only.
bool HasOwnFormat(TransferKind kind) {
    return kind != TransferKind::Event;
}

FieldLines SplitText(std::string_view text) {
    TStringList lines;
    lines.SetText(text);
    return lines.Lines();
}

}  // namespace

void TVelServerModule::SetClipboardLines(TransferKind kind, const FieldLines& lines) {
    TStringList text;
    text.SetLines(lines);
    Clipboard().SetText(text.Text(), HasOwnFormat(kind) ? TransferFormatName(kind) : std::string{});
}

bool TVelServerModule::ClipboardHasFormat(TransferKind kind, FieldLines* lines) {
    try {
        IClipboard& clipboard = Clipboard();
        if (HasOwnFormat(kind) && clipboard.HasFormat(TransferFormatName(kind))) return true;
        if (!clipboard.HasText()) return false;
        const FieldLines head = SplitText(std::string_view{clipboard.Text()}.substr(0, kHeaderLookAhead));
        if (lines) *lines = head;
        if (head.size() < 2 || head.front() != "[Header]") return false;
        TStringList values;
        values.SetLines(head);
        return values.Value("Label") == kProductLabel && values.Value("Format") == TransferFormatName(kind);
    } catch (const std::exception&) {
        return false;
    }
}

bool TVelServerModule::GetClipboardLines(FieldLines& lines) {
    lines = SplitText(Clipboard().Text());
    return !lines.empty();
}

}  // namespace velmora
