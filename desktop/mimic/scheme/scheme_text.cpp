#include "desktop/mimic/scheme/scheme_text.h"

#include <istream>
#include <iterator>
#include <ostream>

#include "core/digest/crc.h"
#include "platform/base/strings.h"
#include "platform/components/text/parser.h"
#include "platform/components/text/printer.h"
#include "platform/components/writer.h"
#include "platform/controls/services/message_box.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

bool Has(TSchemeLoadFlags flags, TSchemeLoadFlag flag) {
    return (flags & static_cast<unsigned>(flag)) != 0;
}

void ReportMissing(const std::vector<std::string>& missing) {
    const TModalResult answer = ShowMessageBox(
        {.text = "Некоторые элементы не могут быть отображены на мнемосхеме, так как они были удалены из шаблона, на "
                 "основе которого создана мнемосхема.\r\n\r\nОтобразить список удаленных элементов?"_cp,
         .icon = TMessageIcon::Question,
         .buttons = {TModalResult::mrYes, TModalResult::mrNo},
         .defaultButton = TModalResult::mrNo});
    if (answer != TModalResult::mrYes) return;
    ShowMessageBox({.text = Format("Были удалены следующие элементы шаблона:\r\r%s"_cp, JoinTexts(missing, "\r\n")),
                    .icon = TMessageIcon::Information});
}

void Read(TCustomScheme& root, const TObjectNode& node, TSchemeLoadFlags flags) {
    root.PendingNames().clear();
    TInheritsReader reader{&root, flags};
    reader.ReadRootComponent(node, root);
    if (Has(flags, TSchemeLoadFlag::ReportMissing) && reader.MissingTemplateComponents()) {
        ReportMissing(reader.Missing());
    }
}

}  // namespace

std::string SchemeToText(TCustomScheme& scheme, TCustomScheme* ancestor) {
    return PrintObjectText(WriteRootComponent(scheme, ancestor));
}

void SchemeToStream(TCustomScheme& scheme, TCustomScheme* ancestor, std::ostream& stream) {
    stream << SchemeToText(scheme, ancestor);
}

void StreamToScheme(TCustomScheme& root, std::istream& stream, TSchemeLoadFlags flags) {
    TextToScheme(root, std::string{std::istreambuf_iterator<char>{stream}, {}}, flags);
}

Owned<TScheme> StreamToScheme(std::istream& stream, TSchemeLoadFlags flags) {
    return TextToScheme(std::string{std::istreambuf_iterator<char>{stream}, {}}, flags);
}

void TextToScheme(TCustomScheme& root, std::string_view text, TSchemeLoadFlags flags) {
    const TObjectNode node = ParseObjectText(text);
    const ClassInfo& named = FindClass(node.className);
    if (!named.InheritsFrom(TScheme::StaticClass())) throw EInvalidCast{};
    Read(root, node, flags);
}

Owned<TScheme> TextToScheme(std::string_view text, TSchemeLoadFlags flags) {
    const TObjectNode node = ParseObjectText(text);
    const ClassInfo& named = FindClass(node.className);
    if (!named.InheritsFrom(TScheme::StaticClass())) throw EInvalidCast{};
    Owned<TScheme> scheme{static_cast<TScheme*>(named.CreateComponent(nullptr))};
    Read(*scheme, node, flags);
    return scheme;
}

TSchemeColumns MakeSchemeColumns(TCustomScheme& scheme, TCustomScheme* templateScheme, std::int32_t templateBuild) {
    TSchemeColumns columns;
    columns.completeSrc = SchemeToText(scheme);
    columns.src = templateScheme != nullptr ? SchemeToText(scheme, templateScheme) : columns.completeSrc;
    columns.srcCrc32 = Crc32String(columns.src);
    columns.completeCrc32 = Crc32String(columns.completeSrc);
    columns.templateBuild = templateScheme != nullptr ? templateBuild : 0;
    return columns;
}

bool TInheritsReader::Error(const std::string&) {
    return true;
}

void TInheritsReader::ReadPrefix(TObjectPrefix& prefix) {
    if (Has(flags_, TSchemeLoadFlag::MarkInherited)) prefix.inherited = true;
}

TComponent* TInheritsReader::FindAncestorComponent(const std::string& name, const ClassInfo& componentClass) {
    if (TComponent* const nested = Root()->FindNestedComponent(name)) return nested;
    if (Has(flags_, TSchemeLoadFlag::CreateMissing)) {
        Owned<TComponent> made{componentClass.CreateComponent(Owner())};
        made->SetName(name);
        return made.Detach();
    }
    missing_.push_back(name + ": " + std::string{componentClass.Name()});
    return nullptr;
}

void TInheritsReader::SetName(TComponent& component, const std::string& name) {
    if (root_ != nullptr && name.empty()) {
        root_->PendingNames().emplace_back(name, &component);
        return;
    }
    if (root_ != nullptr && Root()->HasNestedComponent(name)) {
        root_->PendingNames().emplace_back(name, &component);
        component.SetName({});
        return;
    }
    component.SetName(name);
}

}  // namespace velmora
