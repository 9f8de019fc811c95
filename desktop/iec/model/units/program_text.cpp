#include "desktop/iec/model/units/program_text.h"

#include <algorithm>

#include "desktop/iec/model/language/source_format.h"
#include "desktop/iec/model/language/tokens.h"
#include "platform/base/format.h"
#include "platform/base/strings.h"
#include "platform/components/component_text.h"

namespace velmora {
namespace {

constexpr std::string_view kEmptyProgram = "PROGRAM %S\r\n\r\nEND_PROGRAM;\r\n";
constexpr std::string_view kEmptyDiagram =
    "object FbdProgram: TFbdContainer\r\n  Options = [dfoShowGrid, dfoSnapToGrid]\r\nend\r\n";

struct Comment {
    std::string_view open;
    std::string_view close;
};

constexpr Comment kComments[] = {{"(*", "*)"}, {"//", "\n"}, {"{", "}"}};

bool SkipComment(std::string_view& text) {
    for (const Comment& comment : kComments) {
        if (!text.starts_with(comment.open)) continue;
        const std::size_t close = text.find(comment.close, comment.open.size());
        text.remove_prefix(close == std::string_view::npos ? text.size() : close + comment.close.size());
        return true;
    }
    return false;
}

// The next word, or the next single character; empty at the end. It views the same text.
std::string_view TakeToken(std::string_view& text) {
    do {
        text = TrimLeft(text);
    } while (SkipComment(text));
    const std::size_t wordLength = std::ranges::find_if_not(text, IsIdentChar) - text.begin();
    const std::string_view token = text.substr(0, std::max<std::size_t>(wordLength, 1));
    text.remove_prefix(token.size());
    return token;
}

void RequireSupported(IecLangType language) {
    if (language == IecLangType::St || language == IecLangType::Fbd) return;
    throw Exception{Format("Язык программирования %d не поддерживается в данной версии программы"_cp, language)};
}

}  // namespace

std::string UnitToText(TCustomUnitContainer& unit) {
    return ComponentToText(unit);
}

TProgram& ProgramFromText(TProgram& program, std::string_view text) {
    TextToComponent(text, program);
    return program;
}

std::string GetProgramComponentName(IecLangType language) {
    RequireSupported(language);
    return LangTypeToStr(language) + "_Program";
}

std::string NewProgramText(IecLangType language, std::string_view name) {
    RequireSupported(language);
    const auto program = NewOwned<TProgram>();
    // A new diagram needs no conversion, and would not load where no diagram code is installed.
    program->SourceFormatVersion = kCurrentSourceFormatVersion;
    program->SetLangType(language);
    program->SetProgramName(name);
    program->SetStSourceText(Format(kEmptyProgram, name));
    program->SetFbdSourceText(kEmptyDiagram);
    return UnitToText(*program);
}

int ReplaceUnitNameInSource(TStringList& lines, std::string_view keyword, std::string_view name) {
    std::string source = lines.Text();
    std::string_view rest = source;
    std::string_view header = TakeToken(rest);
    while (!header.empty() && !EqualsNoCaseAscii(header, keyword)) header = TakeToken(rest);
    if (header.empty()) return -1;

    const std::string_view oldName = TakeToken(rest);
    const bool hasName = !oldName.empty() && IsIdentChar(oldName.front()) && !GetDictionary().IsReservedWord(oldName);
    const std::size_t position = (hasName ? oldName.data() : header.data() + header.size()) - source.data();
    source.replace(position, hasName ? oldName.size() : 0, hasName ? std::string{name} : ' ' + std::string{name});
    lines.SetText(source);
    return static_cast<int>(std::count(source.begin(), source.begin() + position, '\n'));
}

}  // namespace velmora
