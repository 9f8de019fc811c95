// The pages of the web console: their data, the replies to forms, the settings file, the journal and the virtual
// COM ports.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/utilities/webpanel/console.h"

struct ifaddrs;

namespace velmora::webpanel {

// What one request knows of itself, for building its answer.
struct Exchange {
    WebPanelState& state;
    HttpRequest& request;
    std::string client;  // the connection's name, for the journal
    std::string sid;
    std::string prefix = "?sid=";
    std::string user;
};

// The lines "name=value\r\n" that template pages show.
std::string BuildPageData(const WebPanelState& state);
// The runtime's lines alone (szRuntimeProjecthub to szPrevCycle).
std::string BuildRuntimeLines();

std::optional<std::string> ReadPage(const std::filesystem::path& path);

// Answers with the page's text (kind 3), or 404 when there is none.
int AnswerText(Exchange& exchange, const std::optional<std::string>& page);

int TemplatePage(Exchange& exchange, const std::filesystem::path& file);
// "ok.htm" or "okboot.htm" with a message in code page 1251.
int ReplyPage(Exchange& exchange, std::string_view page, std::string_view message);
int JournalPage(Exchange& exchange);
int VcomPage(Exchange& exchange);

// A POST with a valid session; `form` is the decoded content. 0 (404) for a path without a handler.
int PostForm(Exchange& exchange, std::string_view path, std::string_view form);
// The return of an upload.
int UploadReturn(Exchange& exchange);

// A network adapter, with the first IPv4 address that the system lists for it.
struct NetworkAdapter {
    std::string name;
    std::string ip;
    std::string mask;
};

// The adapters with an IPv4 address, loopback left out, in the order of the list, each once.
std::vector<NetworkAdapter> NetworkAdapters(const ifaddrs* list);

// The startup project from form or settings lines; the configurator's result.
int SetStartupProject(std::string_view lines);
// The formatting settings from form or settings lines; the result of handing them to the system.
int SetFormatting(std::string_view lines);
// Reads and removes an uploaded settings file and applies it: 0, -1 when unreadable or the project could not be
// set, -2 for a file of another kind.
int ImportSettings(const std::filesystem::path& file);

}  // namespace velmora::webpanel
