#include "desktop/iec/model/language/messages.h"

#include <algorithm>

#include "platform/base/format.h"
#include "platform/base/ini_file.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

using enum TCompileMessageKind;

constexpr std::size_t kMaxTextLength = 255;
constexpr std::size_t kMaxTokenLength = 35;
constexpr std::size_t kMaxElementNameLength = 80;

constexpr std::string_view kSection = "IecCompiler";
constexpr std::string_view kShowWarningsKey = "ShowWarnings";
constexpr std::string_view kShowHintsKey = "ShowHints";

std::vector<TCompileMessage> messages;
std::function<std::string()> locationSource;

bool PassesFilter(TCompileMessageKind kind) {
    const TCompilerMessageFilter& filter = CompilerMessageFilter();
    return kind == Error || (kind == Warning ? filter.showWarnings : filter.showHints);
}

void Cut(std::string& text, std::size_t length) {
    text.resize(std::min(text.size(), length));
}

std::string_view KindWord(TCompileMessageKind kind) {
    if (kind == Error) return "ОШИБКА"_cp;
    if (kind == Warning) return "ПРЕДУПРЕЖДЕНИЕ"_cp;
    return "Подсказка"_cp;
}

void AddPlain(TCompileMessageKind kind, std::string_view text, TMessageSourceKind source = TMessageSourceKind::None) {
    AddCompilerMessage({.text = std::string{text}, .kind = kind, .sourceKind = source});
}

TCompileMessage Located(TCompileMessageKind kind, std::string_view text, TMessageSourceKind source) {
    return {.text = std::string{text},
            .location = locationSource ? locationSource() : std::string{},
            .kind = kind,
            .hasPosition = true,
            .sourceKind = source};
}

void AddAtToken(TCompileMessageKind kind, std::string_view text, std::string_view token, int column, int line,
                int tokenLength) {
    TCompileMessage message = Located(kind, text, TMessageSourceKind::St);
    message.column = column;
    message.line = line;
    message.tokenLength = tokenLength;
    message.token = token;
    AddCompilerMessage(std::move(message));
}

void AddAtElement(TCompileMessageKind kind, std::string_view text, std::string_view elementName) {
    TCompileMessage message = Located(kind, text, TMessageSourceKind::Fbd);
    message.elementName = elementName;
    AddCompilerMessage(std::move(message));
}

}  // namespace

void TCompilerMessageFilter::Load(const TCustomIniFile& settings) {
    showWarnings = settings.ReadBool(kSection, kShowWarningsKey, showWarnings);
    showHints = settings.ReadBool(kSection, kShowHintsKey, showHints);
}

void TCompilerMessageFilter::Save(TCustomIniFile& settings) const {
    settings.WriteBool(kSection, kShowWarningsKey, showWarnings);
    settings.WriteBool(kSection, kShowHintsKey, showHints);
}

TCompilerMessageFilter& CompilerMessageFilter() {
    static TCompilerMessageFilter filter;
    return filter;
}

void SetMessageLocationSource(std::function<std::string()> currentUnitName) {
    locationSource = std::move(currentUnitName);
}

const std::vector<TCompileMessage>& GetCompilerMessages() {
    return messages;
}

void ClearCompilerMessages() {
    messages.clear();
}

bool HasCompilerMessages(EnumSet<TCompileMessageKind> kinds) {
    return std::ranges::any_of(messages, [&](const TCompileMessage& message) { return kinds.Has(message.kind); });
}

bool HasCompilerErrors() {
    return HasCompilerMessages({Error});
}

std::string CompilerMessageToStr(const TCompileMessage& message, std::string_view prefix) {
    const std::string_view kind = KindWord(message.kind);
    if (!message.hasPosition) return Format("%s%s: %s", prefix, kind, message.text);
    if (message.sourceKind != TMessageSourceKind::St) {
        return Format("%s%s: %s - %s", prefix, kind, message.location, message.text);
    }
    return Format("%s%s: %s (\"%s\" на стр: %d, кол: %d) - %s"_cp, prefix, kind, message.location, message.token,
                  message.line, message.column, message.text);
}

void AddCompilerMessage(TCompileMessage message) {
    if (!PassesFilter(message.kind)) return;
    Cut(message.text, kMaxTextLength);
    Cut(message.location, kMaxTextLength);
    Cut(message.token, kMaxTokenLength);
    Cut(message.elementName, kMaxElementNameLength);
    messages.push_back(std::move(message));
}

void AddErrorMessage(std::string_view text) {
    AddPlain(Error, text);
}

void AddWarningMessage(std::string_view text) {
    AddPlain(Warning, text);
}

void AddHintMessage(std::string_view text) {
    AddPlain(Hint, text);
}

int AddStErrorMessage(std::string_view text) {
    AddPlain(Error, text, TMessageSourceKind::St);
    return static_cast<int>(messages.size()) - 1;
}

void AddStErrorAt(std::string_view text, std::string_view token, int column, int line, int tokenLength) {
    AddAtToken(Error, text, token, column, line, tokenLength);
}

void AddStWarningAt(std::string_view text, std::string_view token, int column, int line, int tokenLength) {
    AddAtToken(Warning, text, token, column, line, tokenLength);
}

void AddStHintAt(std::string_view text, std::string_view token, int column, int line, int tokenLength) {
    AddAtToken(Hint, text, token, column, line, tokenLength);
}

void AddFbdErrorMessage(std::string_view text) {
    AddPlain(Error, text, TMessageSourceKind::Fbd);
}

void AddFbdErrorAt(std::string_view text, std::string_view elementName) {
    AddAtElement(Error, text, elementName);
}

void AddFbdWarningAt(std::string_view text, std::string_view elementName) {
    AddAtElement(Warning, text, elementName);
}

void AddFbdHintAt(std::string_view text, std::string_view elementName) {
    AddAtElement(Hint, text, elementName);
}

void FailWithError(std::string_view text, bool& ok) {
    AddErrorMessage(text);
    ok = false;
}

void FailWithStError(std::string_view text, bool& ok) {
    AddStErrorMessage(text);
    ok = false;
}

void FailWithStErrorAt(std::string_view text, std::string_view token, int column, int line, int tokenLength, bool& ok) {
    AddStErrorAt(text, token, column, line, tokenLength);
    ok = false;
}

void FailWithFbdError(std::string_view text, bool& ok) {
    AddFbdErrorMessage(text);
    ok = false;
}

void FailWithFbdErrorAt(std::string_view text, std::string_view elementName, bool& ok) {
    AddFbdErrorAt(text, elementName);
    ok = false;
}

}  // namespace velmora
