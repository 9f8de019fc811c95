#include "desktop/workbench/mimic_designer/dialogs/animation_tree.h"

#include <algorithm>

#include "desktop/mimic/values/point_vocabulary.h"
#include "desktop/workbench/mimic_designer/dialogs/condition_checks.h"
#include "platform/base/format.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::size_t kCaptionShown = 35;
constexpr std::size_t kCaptionCut = 32;

bool IsItem(const TAniSelection* selected) {
    return selected != nullptr && selected->frame < 0;
}

bool ValidSelection(const TMsAnimationItems& items, const TAniSelection* selected) {
    if (selected == nullptr || selected->item < 0 || selected->item >= items.Count()) return false;
    return selected->frame < items[selected->item].Frames().Count();
}

TMsAniFrame& AddNewFrame(TMsAnimationItem& item) {
    return item.Frames().Add();
}

}  // namespace

std::string AniValueText(const TMsAnimationItem& item) {
    static constexpr const char* kSymbols[] = {"", "=", "<>", "<", "<=", ">", ">="};
    const auto type = static_cast<int>(item.ValueCompareType());
    if (item.ValueCompareType() == TValueCompareType::vctAny) return "Любое"_cp;
    if (item.ValueCompareType() == TValueCompareType::vctInterval) return item.ValueStr1() + " - " + item.ValueStr2();
    return std::string{kSymbols[type]} + " " + item.ValueStr1();
}

std::string AniStatusText(const TMsAnimationItem& item) {
    static const std::string kKinds[] = {"Любой"_cp, "Любой из"_cp, "Любой кроме"_cp, "Все из"_cp, "Все кроме"_cp};
    const auto type = static_cast<int>(item.StatusCompareType());
    if (item.StatusCompareType() == TStatusCompareType::sctAny) return kKinds[0];
    return kKinds[type] + " " + StatusesToStr(item.Statuses());
}

std::string AniItemNodeText(const TMsAnimationItem& item, int index) {
    if (item.DefaultItem()) return Format("По умолчанию. Значение: %s | Статус: %s"_cp, "Любое"_cp, "Любой"_cp);
    return Format("%d. Значение: %s | Статус: %s"_cp, index + 1, AniValueText(item), AniStatusText(item));
}

std::string AniFrameNodeText(const TMsAniFrame& frame, int index) {
    if (frame.CaptionKind() == TAniFrameCaptionKind::fckCurrentValue)
        return Format("%d. Текст: %s"_cp, index + 1, "<Значение>"_cp);
    std::string caption;
    const std::string& text = frame.Caption();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            caption += "\\n";
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            caption += text[i];
        }
    }
    if (caption.size() > kCaptionShown) {
        caption.resize(kCaptionCut);
        caption.append(3, '.');
    }
    return Format("%d. Текст: \"%s\""_cp, index + 1, caption);
}

bool AniCommandEnabled(TAniTreeCommand command, const TMsAnimationItems& items, const TAniSelection* selected) {
    if (command == TAniTreeCommand::AddCondition) return true;
    if (!ValidSelection(items, selected)) return false;
    const TMsAnimationItem& item = items[selected->item];
    const int frames = item.Frames().Count();
    switch (command) {
        case TAniTreeCommand::AddFrame: return true;
        case TAniTreeCommand::Delete: return IsItem(selected) ? !item.DefaultItem() : frames > 1;
        case TAniTreeCommand::DeleteAllConditions: return items.Count() > 1;
        case TAniTreeCommand::DeleteAllFrames: return frames > 0;
        case TAniTreeCommand::Duplicate: return !IsItem(selected) || !item.DefaultItem();
        case TAniTreeCommand::Up:
            return IsItem(selected) ? selected->item > 0 && !item.DefaultItem() : selected->frame > 0;
        case TAniTreeCommand::Down:
            return IsItem(selected) ? selected->item < items.Count() - 2 : selected->frame < frames - 1;
        case TAniTreeCommand::AddCondition: break;
    }
    return true;
}

TAniSelection RunAniCommand(TAniTreeCommand command, TMsAnimationItems& items, const TAniSelection* selected) {
    const TAniSelection none{};
    if (!AniCommandEnabled(command, items, selected)) return selected != nullptr ? *selected : none;
    const int beforeDefault = std::max(items.Count() - 1, 0);
    switch (command) {
        case TAniTreeCommand::AddCondition: {
            TMsAnimationItem& item = items.Insert(beforeDefault);
            AddNewFrame(item);
            return {item.Index(), -1};
        }
        case TAniTreeCommand::AddFrame: {
            TMsAnimationItem& item = items[selected->item];
            AddNewFrame(item);
            return {selected->item, item.Frames().Count() - 1};
        }
        case TAniTreeCommand::Delete: {
            if (IsItem(selected)) {
                items.DeleteItem(selected->item);
                return {std::min(selected->item, items.Count() - 1), -1};
            }
            TMsAniFrames& frames = items[selected->item].Frames();
            frames.Delete(selected->frame);
            return {selected->item, std::min(selected->frame, frames.Count() - 1)};
        }
        case TAniTreeCommand::DeleteAllConditions:
            items.BeginUpdate();
            for (int index = items.Count() - 1; index >= 0; --index) items.DeleteItem(index);
            items.EndUpdate();
            return {0, -1};
        case TAniTreeCommand::DeleteAllFrames: {
            TMsAniFrames& frames = items[selected->item].Frames();
            frames.BeginUpdate();
            frames.Clear();
            AddNewFrame(items[selected->item]);
            frames.EndUpdate();
            return {selected->item, -1};
        }
        case TAniTreeCommand::Duplicate: {
            if (IsItem(selected)) {
                TMsAnimationItem& copy = items.Insert(beforeDefault);
                copy.Assign(items[selected->item < beforeDefault ? selected->item : selected->item + 1]);
                return {copy.Index(), -1};
            }
            TMsAniFrames& frames = items[selected->item].Frames();
            TMsAniFrame& copy = frames.Add();
            copy.Assign(frames[selected->frame]);
            return {selected->item, copy.Index()};
        }
        case TAniTreeCommand::Up:
        case TAniTreeCommand::Down: {
            const int by = command == TAniTreeCommand::Up ? -1 : 1;
            if (IsItem(selected)) {
                items[selected->item].SetIndex(selected->item + by);
                return {selected->item + by, -1};
            }
            items[selected->item].Frames()[selected->frame].SetIndex(selected->frame + by);
            return {selected->item, selected->frame + by};
        }
    }
    return none;
}

bool ParseAniValue(TBasicType type, std::string_view text, TBasicValue& value, std::string& message) {
    TBasicParse parsed = TryStrToBasicValue(type, Trim(text));
    if (parsed.value) {
        value = *parsed.value;
        return true;
    }
    message = parsed.message.empty() ? Format("%s - недопустимое значение"_cp, text) : parsed.message;
    if (message.empty() || message.back() != '.') message += '.';
    return false;
}

bool ParseAniMask(std::string_view text, std::uint32_t& mask, std::string& message) {
    std::int32_t number = 0;
    if (TextToInt32(text, number)) {
        mask = static_cast<std::uint32_t>(number);
        return true;
    }
    message = Format("%s не является допустимым представлением целого числа."_cp, text);
    return false;
}

std::string AniMaskText(std::uint32_t mask) {
    return Format("0x%.8X", mask);
}

}  // namespace velmora
