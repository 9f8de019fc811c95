#include <cstring>

#include "drivers/common/line_table.h"
#include "drivers/common/serial_options.h"
#include "drivers/field/http/http_line.h"

namespace velmora {

using namespace http;

namespace {

Callback<HttpAnswProc> procedure;
LineTable<HttpLine> lines;

}  // namespace

int HttpCheckLineOptions(const char* /*name*/, TcpServerLineOptions* options) {
    if (options == nullptr) return Fail(kEINVAL);
    DefaultUnlessPositive(options->port, 80);
    if (options->writeTimeout == 0) options->writeTimeout = 1000;
    if (options->keepAliveTimeout == 0) options->keepAliveTimeout = 120000;
    return 0;
}

int HttpCreateLine(int owner, const char* name, const TcpServerLineOptions* options) {
    if (name == nullptr || options == nullptr) return Fail(kEINVAL);
    const std::string_view cut = CutLineName(name);
    const std::optional<IpAddress> local = IpAddress::Parse(cut);
    if (!local) return Fail(kEINVAL);
    return lines.Create(
        [&](const HttpLine& line) { return line.Name() == cut; },
        [&](int index) { return std::make_shared<HttpLine>(owner, index, cut, *local, *options, procedure); });
}

int HttpDeleteLine(int line) {
    return lines.Delete(line);
}

int HttpSetLineOptions(int line, const TcpServerLineOptions* options) {
    if (options == nullptr) return Fail(kEINVAL);
    return lines.With(line, [&](HttpLine& found) { found.SetOptions(*options); });
}

int HttpGetLineState(int line) {
    return lines.With(line, [](HttpLine& found) { return found.State(); });
}

const char* HttpGetLineName(int line, int client) {
    thread_local std::string name;
    if (lines.With(line, [&](HttpLine& found) { name = found.ClientName(client); }) < 0) return nullptr;
    return name.c_str();
}

const char* HttpGetLineAddr(int line) {
    const char* record = nullptr;
    lines.With(line, [&](HttpLine& found) { record = found.Record().name; });
    return record;
}

void HttpSetAnswProc(HttpAnswProc answer, void* user) {
    procedure.Set(answer, user);
}

VELMORA_DEFINE_LOG_EXPORTS(Http)

}  // namespace velmora
