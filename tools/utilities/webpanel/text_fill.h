// The texts of the web console that need no server: filling a page template from its page data, escaping, the
// decoding of forms and the finding of a session ID. Page texts are CP1251.
#pragma once

#include <string>
#include <string_view>

namespace velmora::webpanel {

// Markup characters as entities, so that a value shows as text.
std::string HtmlEscape(std::string_view text);

// "+" as a blank and "%41" as its byte, up to the end or the first zero byte.
std::string UrlDecode(std::string_view text);

// The session ID after the first "sid=", up to a blank, ";", CR or "&"; empty when the text has none.
std::string ExtractSid(std::string_view text);

// The text with the value of every "sid=" and of the password fields written as asterisks, for the journal.
std::string HideSecrets(std::string_view text);

// The value of a field of page data or of a form ("name=value" lines), empty when absent.
std::string FieldOf(std::string_view lines, std::string_view name, std::size_t maxLength = 127);

// True for a path that would leave the pages folder: absolute, with a drive, or with a ".." segment.
bool LeavesRoot(std::string_view path);

// What every template page gets besides its page data.
struct PageValues {
    std::string_view sid;
    std::string_view sidPrefix;  // "?sid=" or empty
    std::string_view platform;   // the first %szVelPlatform%
};

// Replaces every placeholder "%name%" in one pass from the start: the value of the name in the page data, escaped;
// an unknown name gives the empty text; inserted text is never scanned again. Then marks the chosen option of every
// choice list.
std::string FillTemplate(std::string_view page, std::string_view pageData, const PageValues& values);

// The page with only the named placeholders filled, each with its value as given (already escaped or markup).
struct Fill {
    std::string_view name;  // "%szMessage%"
    std::string_view value;
    bool firstOnly = false;
};
std::string FillOnly(std::string_view page, std::initializer_list<Fill> fills);

}  // namespace velmora::webpanel
