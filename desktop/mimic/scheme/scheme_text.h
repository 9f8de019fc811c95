// A scheme as stored text: whole, or as its differences from its template. Reading a difference first builds the
// template, then applies the text; components are matched by name.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "desktop/mimic/scheme/scheme.h"
#include "platform/components/reader.h"

namespace velmora {

enum class TSchemeLoadFlag : unsigned {
    MarkInherited = 0x1,  // update components of the same name instead of making new ones
    CreateMissing = 0x2,  // make the template components that the text names and the scheme lacks
    ReportMissing = 0x4,  // ask whether to list the template components that no longer exist
};
using TSchemeLoadFlags = unsigned;
constexpr TSchemeLoadFlags operator|(TSchemeLoadFlag a, TSchemeLoadFlag b) {
    return static_cast<unsigned>(a) | static_cast<unsigned>(b);
}

std::string SchemeToText(TCustomScheme& scheme, TCustomScheme* ancestor = nullptr);
void SchemeToStream(TCustomScheme& scheme, TCustomScheme* ancestor, std::ostream& stream);
// Into the given scheme, or into a new TScheme. Broken text throws EParserError; a root of another class throws
// EInvalidCast; what cannot be read inside is skipped.
void TextToScheme(TCustomScheme& root, std::string_view text, TSchemeLoadFlags flags = 0);
Owned<TScheme> TextToScheme(std::string_view text, TSchemeLoadFlags flags = 0);
// From the stream's position to its end.
void StreamToScheme(TCustomScheme& root, std::istream& stream, TSchemeLoadFlags flags = 0);
Owned<TScheme> StreamToScheme(std::istream& stream, TSchemeLoadFlags flags = 0);

// The stored columns of a scheme.
struct TSchemeColumns {
    std::string src;
    std::string completeSrc;
    std::uint32_t srcCrc32 = 0;
    std::uint32_t completeCrc32 = 0;
    std::int32_t templateBuild = 0;
};
TSchemeColumns MakeSchemeColumns(TCustomScheme& scheme, TCustomScheme* templateScheme, std::int32_t templateBuild);

class TInheritsReader : public TReader {
public:
    TInheritsReader(TCustomScheme* root, TSchemeLoadFlags flags) : root_{root}, flags_{flags} {}

    bool MissingTemplateComponents() const { return !missing_.empty(); }
    // "Name: Class" of each.
    const std::vector<std::string>& Missing() const { return missing_; }

protected:
    bool Error(const std::string& message) override;
    TComponent* FindAncestorComponent(const std::string& name, const ClassInfo& componentClass) override;
    void SetName(TComponent& component, const std::string& name) override;
    void ReadPrefix(TObjectPrefix& prefix) override;

private:
    TCustomScheme* root_;
    TSchemeLoadFlags flags_;
    std::vector<std::string> missing_;
};

}  // namespace velmora
