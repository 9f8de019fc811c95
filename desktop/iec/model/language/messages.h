// The one list into which the declaration checks and every stage of the compiler report. Main thread only.
// The messages stay until the next compilation clears them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/enum_set.h"

namespace velmora {

class TCustomIniFile;

enum class TCompileMessageKind : std::uint8_t { Hint, Warning, Error };
enum class TMessageSourceKind : std::int32_t { None = 0, St = 3, Fbd = 5 };

struct TCompileMessage {
    std::string text;
    std::string location;  // the unit's name, if the message has a position
    TCompileMessageKind kind = TCompileMessageKind::Error;
    bool hasPosition = false;
    TMessageSourceKind sourceKind = TMessageSourceKind::None;
    int column = 0;  // these four in Structured Text; lines and columns count from 1
    int line = 0;
    int tokenLength = 0;
    std::string token;
    std::string elementName;  // in a diagram
};

// It acts when a message is reported. Errors always pass.
struct TCompilerMessageFilter {
    bool showWarnings = true;
    bool showHints = true;

    void Load(const TCustomIniFile& settings);
    void Save(TCustomIniFile& settings) const;
};
TCompilerMessageFilter& CompilerMessageFilter();

// The compiler installs what names the unit it is working on; messages with a position take it as their location.
void SetMessageLocationSource(std::function<std::string()> currentUnitName);

const std::vector<TCompileMessage>& GetCompilerMessages();
void ClearCompilerMessages();
bool HasCompilerMessages(EnumSet<TCompileMessageKind> kinds);
bool HasCompilerErrors();

// The line of an output window.
std::string CompilerMessageToStr(const TCompileMessage& message, std::string_view prefix = {});

// Cuts the texts to their widths, and drops what the filter refuses.
void AddCompilerMessage(TCompileMessage message);

void AddErrorMessage(std::string_view text);
void AddWarningMessage(std::string_view text);
void AddHintMessage(std::string_view text);

int AddStErrorMessage(std::string_view text);  // gives its index
void AddStErrorAt(std::string_view text, std::string_view token, int column, int line, int tokenLength);
void AddStWarningAt(std::string_view text, std::string_view token, int column, int line, int tokenLength);
void AddStHintAt(std::string_view text, std::string_view token, int column, int line, int tokenLength);

void AddFbdErrorMessage(std::string_view text);
void AddFbdErrorAt(std::string_view text, std::string_view elementName);
void AddFbdWarningAt(std::string_view text, std::string_view elementName);
void AddFbdHintAt(std::string_view text, std::string_view elementName);

// These also clear the caller's flag.
void FailWithError(std::string_view text, bool& ok);
void FailWithStError(std::string_view text, bool& ok);
void FailWithStErrorAt(std::string_view text, std::string_view token, int column, int line, int tokenLength, bool& ok);
void FailWithFbdError(std::string_view text, bool& ok);
void FailWithFbdErrorAt(std::string_view text, std::string_view elementName, bool& ok);

}  // namespace velmora
