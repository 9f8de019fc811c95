#include "desktop/iec/fbd/user_order.h"

#include <vector>

#include "desktop/iec/fbd/fbd_container.h"
#include "platform/base/collation.h"
#include "platform/os/bytes.h"

namespace velmora {

void SaveUserOrder(TFbdContainer& diagram, TVelDesignerUndoData& data) {
    if (diagram.ExecIndexes().ExecKind() != TFbdExecKind::feUser) return;
    const std::vector<TIecExecElement*> elements = diagram.CollectExecElements(true);
    if (elements.empty()) return;
    std::string text;
    for (const TIecExecElement* const element : elements) text += element->Name() + "\r\n";
    text.push_back('\0');
    data.SetBlock2(kUserOrderTag, AsBytes(text));
}

void RestoreUserOrder(TFbdContainer& diagram, const TVelDesignerUndoData& data) {
    if (diagram.ExecIndexes().ExecKind() != TFbdExecKind::feUser || data.Block2Tag() != kUserOrderTag) return;
    std::string_view text = AsText(data.Block2());
    text = text.substr(0, text.find('\0'));
    CaselessMap<int> places;
    int place = 0;
    while (!text.empty()) {
        const std::size_t end = text.find("\r\n");
        const std::string_view name = text.substr(0, end);
        places.try_emplace(std::string{name}, place++);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 2);
    }
    bool changed = false;
    std::vector<TIecExecElement*> added;
    for (TIecExecElement* const element : diagram.CollectExecElements(false)) {
        const auto found = places.find(element->Name());
        if (found == places.end()) {
            added.push_back(element);
            continue;
        }
        changed |= element->ExecIndex() != found->second + 1;
        element->SetExecIndex(found->second + 1);
    }
    if (!added.empty()) diagram.UpdateExecOrder(&added);
    if (changed) diagram.SetModified(true);
}

}  // namespace velmora
