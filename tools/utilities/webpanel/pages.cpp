#include "tools/utilities/webpanel/pages.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <mutex>

#include "core/files/files.h"
#include "core/format/formats.h"
#include "core/install/folders.h"
#include "core/log/device.h"
#include "core/log/log.h"
#include "core/records/root_segment.h"
#include "core/shm/segment.h"
#include "core/system/processes.h"
#include "core/text/ini.h"
#include "core/text/printf.h"
#include "core/time/date_time.h"
#include "core/time/time_zone.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "runtime/admin/autostartcli/autostart.h"
#include "runtime/admin/common/startup_list.h"
#include "runtime/admin/forceupdate/force_update.h"
#include "tools/utilities/log/log_main.h"
#include "tools/utilities/webpanel/text_fill.h"

namespace velmora::webpanel {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUpdate = "4.0.27";
constexpr std::string_view kBuild = "Velmora-4 Runtime for Linux x86-64, version 4.0.27, build Dec 28 2021 - 08:58:52";

void Line(std::string& data, std::string_view key, std::string_view value) {
    data += key;
    data += '=';
    data += value;
    data += "\r\n";
}

std::string Join(std::span<const std::string> items) {
    std::string joined;
    for (const std::string& item : items) joined += (joined.empty() && &item == items.data() ? "" : ";") + item;
    return joined;
}

std::vector<NetworkAdapter> Adapters() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return {};
    std::vector<NetworkAdapter> adapters = NetworkAdapters(list);
    ::freeifaddrs(list);
    return adapters;
}

std::string Gateway(std::string_view adapter) {
    std::ifstream routes{"/proc/net/route"};
    std::string name, destination, gateway, rest;
    std::getline(routes, rest);
    while (routes >> name >> destination >> gateway && std::getline(routes, rest)) {
        if (name == adapter && destination == "00000000") {
            in_addr address{static_cast<in_addr_t>(std::stoul(gateway, nullptr, 16))};
            return ::inet_ntoa(address);
        }
    }
    return {};
}

std::string Mac(const std::string& adapter) {
    const std::optional<std::string> text = SysReadTextFile("/sys/class/net/" + adapter + "/address");
    std::string mac;
    for (const char c : text.value_or("")) {
        if (c == ':')
            mac += '-';
        else if (c != '\n')
            mac += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return mac;
}

void NetworkLines(std::string& data) {
    const std::vector<NetworkAdapter> adapters = Adapters();
    if (adapters.empty()) return;
    Line(data, "szMAC", Mac(adapters[0].name));
    Line(data, "szIP", adapters[0].ip);
    Line(data, "szNetMask", adapters[0].mask);
    Line(data, "szGateway", Gateway(adapters[0].name));
    Line(data, "szIPAlias1", adapters.size() > 1 ? adapters[1].ip : "");
}

std::string CpuType() {
    std::ifstream info{"/proc/cpuinfo"};
    for (std::string line; std::getline(info, line);) {
        if (line.starts_with("model name")) {
            const std::size_t colon = line.find(':');
            return line.substr(std::min(line.size(), colon + 2), 127);
        }
    }
    return {};
}

int SerialPorts() {
    int count = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator{"/sys/class/tty", error}) {
        if (!fs::exists(entry.path() / "device", error)) continue;
        const std::optional<std::string> type = SysReadTextFile(entry.path() / "type");
        if (type && std::atoi(type->c_str()) == 0) continue;  // a UART slot without a port
        ++count;
    }
    return count;
}

void FormattingLines(std::string& data) {
    const FmtLocaleInfo f = FmtGetLocaleInfo();
    data += StrPrintf("cDecimal=%c\r\ncDate=%c\r\ncTime=%c\r\ncSpace=%c\r\n", f.decimalSeparator, f.dateSeparator,
                      f.timeSeparator, f.dateTimeSeparator);
    Line(data, "szShortDate", f.shortDatePicture);
    Line(data, "szLongDate", f.longDatePicture);
    Line(data, "szTimeAM", f.amText);
    Line(data, "szTimePM", f.pmText);
    Line(data, "szShortTime", f.shortTimePicture);
    Line(data, "szLongTime", f.longTimePicture);
    Line(data, "szTimeInterval", f.durationPicture);
    Line(data, "szMonthAbbrev", Join(f.shortMonthNames));
    Line(data, "szMonthName", Join(f.longMonthNames));
    Line(data, "szDayAbbrev", Join(f.shortDayNames));
    Line(data, "szDayName", Join(f.longDayNames));
}

std::string UpperName(std::string name) {
    name = name.substr(0, 8);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::string ZoneText() {
    TzRecord zone;
    TzGetSystemTimeZone(zone);
    zone.standardName = UpperName(zone.standardName);
    zone.daylightName = UpperName(zone.daylightName);
    return TzTimeZoneToStr(zone);
}

void ProjectLines(std::string& data) {
    const std::optional<std::string> text = SysReadTextFile(StartupListPath());
    if (!text) return;
    Line(data, "szProjecthub", IniReadString(*text, "Project1", "ProjectServer"));
    Line(data, "szPrjName", IniReadString(*text, "Project1", "ProjectName"));
    Line(data, "szNodeName", IniReadString(*text, "Project1", "NodeName"));
}

bool Has(std::string_view text, std::string_view word) {
    return text.find(word) != std::string_view::npos;
}

int Journal(const Exchange& exchange, int level, std::string_view text) {
    return LogPrintf(level, "%s: User \"%s\" %s\n", exchange.client, exchange.user, text);
}

// A list "a;b;c" into at most `count` items of `fields`, each cut to `keep` characters; an empty item ends it.
template <std::size_t N>
void ReadList(std::string_view lines, std::string_view key, std::array<std::string, N>& fields, std::size_t keep) {
    const std::string text = FieldOf(lines, key, 255);
    std::size_t at = 0;
    for (std::size_t i = 0; i < N && at <= text.size(); ++i) {
        std::size_t end = text.find(';', at);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(at, end - at);
        if (item.empty()) break;
        fields[i] = item.substr(0, std::min<std::size_t>(31, keep));
        at = end + 1;
    }
}

int ClockPost(std::string_view form) {
    const FmtLocaleInfo settings = FmtGetLocaleInfo();
    DtRecord now = DtDecodeDateTime(DtGetLocalTime());
    const std::string date = FieldOf(form, "szDate", 47);
    const std::string time = FieldOf(form, "szTime", 47);
    int error = 0;
    if (!date.empty()) {
        const DtRecord parsed = DtDecodeDateTime(DtStrToDateTimeEx(date, &error, settings));
        if (error != 0) return -1;
        now.year = parsed.year;
        now.month = parsed.month;
        now.day = parsed.day;
    }
    if (!time.empty()) {
        const DtRecord parsed = DtDecodeDateTime(TmStrToTimeEx(time, &error, settings) / 86400000.0);
        if (error != 0) return -1;
        now.hour = parsed.hour;
        now.minute = parsed.minute;
        now.second = parsed.second;
        now.millisecond = parsed.millisecond;
    }
    return DtSetLocalTime(DtEncodeDateTime(now));
}

int ForceUpdate() {
    const std::string words[] = {"forceupdate.exe"};
    return ForceUpdateMain(words);
}

// The tasks that the administrator has left stopped, after trying in vain to bring them back.
std::string FailedTasks(const ShmHandle& shm) {
    std::string names;
    const auto add = [&](std::span<const TaskRecord> records, std::span<const TaskRuntime> runtimes) {
        for (std::size_t index = 1; index < std::min(records.size(), runtimes.size()); ++index) {
            if (!runtimes[index].flags.Has(TaskFlags::Failed)) continue;
            names += (names.empty() ? "" : ", ") + records[index].taskName.Str();
        }
    };
    add(shm.root->tasks, shm.root->taskRuntime);
    add(shm.tasks, shm.taskRuntime);
    return names.empty() ? "нет"_cp : names;
}

}  // namespace

std::string BuildRuntimeLines() {
    std::string data;
    int admId = 0;
    const int running = ShmEnumRoot(kShmVersion, [&](const RootEntry& entry) {
        if (!entry.flags.Has(RootEntryFlags::Ready)) return true;
        admId = entry.admId;
        Line(data, "szRuntimeProjecthub", entry.projectServers.View());
        Line(data, "szRuntimePrjName", entry.projectName.View());
        Line(data, "szRuntimeNodeName", entry.nodeName.View());
        return false;
    });
    // A node that runs without its configuration yet is starting, not stopped.
    ShmHandle shm;
    if (admId == 0 || ShmOpen(admId, kShmVersion, {}, shm) != 0) {
        return StrPrintf("%sszStatus=%s\r\nszWorkCycle=0\r\nszPrevCycle=0.000\r\n", data,
                         std::string_view{running > 0 ? "START" : "STOP"});
    }
    const SegmentHeader& header = *shm.header;
    Line(data, "szStatus", "RUN");
    Line(data, "szUptime", FmtTimeToStr("d \"days\" hh:mm:ss", header.upTime));
    data += StrPrintf("szWorkCycle=%d\r\nszPrevCycle=%.3f\r\n", header.cycleSize, double{header.lastCycleTime});
    Line(data, "szFailedTasks", FailedTasks(shm));
    ShmClose(shm);
    return data;
}

std::string BuildPageData(const WebPanelState& state) {
    std::string data;
    utsname system{};
    ::uname(&system);
    Line(data, "szBoardType", kPlatform);
    Line(data, "szUname", std::string{system.sysname} + " " + system.release);
    Line(data, "szVelPlatform", kPlatform);
    Line(data, "szVelUpdate", kUpdate);
    Line(data, "szVelBuild", kBuild);
    Line(data, "szReboot", "");
    data += BuildRuntimeLines();
    ProjectLines(data);
    const double local = DtGetLocalTime();
    Line(data, "szDateTime", DtDateTimeToStr(local));
    Line(data, "szDate", FmtDateTimeToStr("ddddd", local));
    Line(data, "szTime", FmtDateTimeToStr("tt", local));
    Line(data, "szTZ", ZoneText());
    FormattingLines(data);
    NetworkLines(data);
    Line(data, "szSntpServer", "");
    Line(data, "szSntpSyncInterval", "0");
    Line(data, "szSntpAuto", "0");
    Line(data, "szWiFiStatus", "");
    if (const std::string cpu = CpuType(); !cpu.empty()) Line(data, "szCpuType", cpu);
    struct sysinfo memory {};
    const long long megabyte = 1024 * 1024;
    Line(data, "szSDRAM", std::to_string(::sysinfo(&memory) == 0 ? memory.totalram * memory.mem_unit / megabyte : 0));
    struct statvfs disk {};
    Line(data, "szHDD", std::to_string(::statvfs("/", &disk) == 0 ? disk.f_blocks * disk.f_frsize / megabyte : 0));
    Line(data, "szNVRAM", "");
    Line(data, "szSDCARD", "");
    Line(data, "szEth", std::to_string(Adapters().size()));
    Line(data, "szRs232", std::to_string(SerialPorts()));
    Line(data, "szRs485", "");
    (void)state;
    return data;
}

std::optional<std::string> ReadPage(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    return SysReadTextFile(path);
}

int AnswerText(Exchange& exchange, const std::optional<std::string>& page) {
    if (!page) return kHttpNotFound;
    HttpRequest& request = exchange.request;
    char* grown = static_cast<char*>(std::realloc(request.answer, page->size() + 1));
    if (grown == nullptr) {
        LogPrint(kLogError, "Not enougth memory to store HTTP page\n");
        return kHttpNotFound;
    }
    request.answer = grown;
    std::memcpy(request.answer, page->c_str(), page->size() + 1);
    request.contentLength = static_cast<std::int32_t>(page->size());
    std::strcpy(request.contentType, "text/html");
    return kHttpSendText;
}

int TemplatePage(Exchange& exchange, const fs::path& file) {
    const std::optional<std::string> page = ReadPage(file);
    if (!page) return kHttpNotFound;
    return AnswerText(exchange, FillTemplate(*page, BuildPageData(exchange.state),
                                             {exchange.sid, exchange.prefix, exchange.state.platform}));
}

int ReplyPage(Exchange& exchange, std::string_view name, std::string_view message) {
    const std::optional<std::string> page = ReadPage(ResolvePage(exchange.state, name));
    if (!page) return kHttpNotFound;
    const std::string sid = HtmlEscape(exchange.sid);
    const std::string text = HtmlEscape(message);
    const std::string platform = HtmlEscape(exchange.state.platform);
    std::string network;
    NetworkLines(network);
    const std::string ip = HtmlEscape(FieldOf(network, "szIP", 127));
    return AnswerText(exchange, FillOnly(*page, {{"%szSidPrefix%", exchange.prefix},
                                                 {"%szSid%", sid},
                                                 {"%szMessage%", text, true},
                                                 {"%szVelPlatform%", platform, true},
                                                 {"%szIP%", ip, true}}));
}

int JournalPage(Exchange& exchange) {
    const std::optional<std::string> page = ReadPage(ResolvePage(exchange.state, "log.htm"));
    if (!page) return kHttpNotFound;
    std::string lines;
    {
        const std::scoped_lock lock{exchange.state.journalLock};
        std::shared_ptr<LogDevice> capture;
        LogCreateDevice(LogDeviceType::TextCallback, LogTextCallback{[&](int, std::string_view text) {
                            lines += HtmlEscape(text);
                            return 0;
                        }},
                        capture);
        std::shared_ptr<LogDevice> previous;
        LogReplaceDevice(LogTarget::Primary, capture, &previous);
        const std::string words[] = {"log", "-e200"};
        LogMain(words);
        LogReplaceDevice(LogTarget::Primary, previous, nullptr);
        LogCloseDevice(capture);
    }
    const std::string sid = HtmlEscape(exchange.sid);
    return AnswerText(
        exchange, FillOnly(*page, {{"%szLog%", lines, true}, {"%szSidPrefix%", exchange.prefix}, {"%szSid%", sid}}));
}

int VcomPage(Exchange& exchange) {
    const std::optional<std::string> row = ReadPage(ResolvePage(exchange.state, "vcomrow.htm"));
    const std::optional<std::string> page = ReadPage(ResolvePage(exchange.state, "vcom.htm"));
    if (!row || !page) return kHttpNotFound;
    // This platform keeps no virtual COM ports.
    const std::string rows = "<tr><td colspan=\"3\">Нет виртуальных COM-портов</td></tr>"_cp;
    const std::string sid = HtmlEscape(exchange.sid);
    return AnswerText(
        exchange,
        FillOnly(*page, {{"%szVComTable%", rows, true}, {"%szSidPrefix%", exchange.prefix}, {"%szSid%", sid}}));
}

int SetStartupProject(std::string_view lines) {
    const std::string words[] = {"autostartcli.exe", "set", FieldOf(lines, "szProjecthub", 127),
                                 FieldOf(lines, "szPrjName", 31), FieldOf(lines, "szNodeName", 31)};
    return AutostartMain(words);
}

int SetFormatting(std::string_view lines) {
    FmtLocaleInfo f = FmtGetSystemLocaleInfo();
    const auto character = [&](std::string_view key, char& field) {
        field = static_cast<char>(IniReadChar(lines, "", key, static_cast<unsigned char>(field)));
    };
    character("cDecimal", f.decimalSeparator);
    character("cDate", f.dateSeparator);
    character("cTime", f.timeSeparator);
    character("cSpace", f.dateTimeSeparator);
    const auto text = [&](std::string_view key, std::string& field, std::size_t max) {
        if (const std::optional<std::string_view> value = IniFindValue(lines, "", key)) {
            field = std::string{value->substr(0, max)};
        }
    };
    text("szShortDate", f.shortDatePicture, 31);
    text("szLongDate", f.longDatePicture, 31);
    text("szTimeAM", f.amText, 31);
    text("szTimePM", f.pmText, 31);
    text("szShortTime", f.shortTimePicture, 15);
    text("szLongTime", f.longTimePicture, 15);
    text("szTimeInterval", f.durationPicture, 31);
    ReadList(lines, "szMonthAbbrev", f.shortMonthNames, 3);
    ReadList(lines, "szMonthName", f.longMonthNames, 15);
    ReadList(lines, "szDayAbbrev", f.shortDayNames, 3);
    ReadList(lines, "szDayName", f.longDayNames, 15);
    FmtSetLocaleInfo(f);
    return FmtSetSystemLocaleInfo(f);
}

int ImportSettings(const fs::path& file) {
    const std::optional<std::string> text = SysReadTextFile(file);
    std::error_code error;
    fs::remove(file, error);
    if (!text) return -1;
    const std::size_t settings = text->find("[Settings]");
    if (text->empty() || IniReadString(*text, "Main", "FileType", "unknown").substr(0, 32) != "wwwconf" ||
        settings == std::string::npos) {
        return -2;
    }
    const std::string_view lines = std::string_view{*text}.substr(settings + 10);
    const bool namesProject = !FieldOf(lines, "szPrjName").empty() || !FieldOf(lines, "szProjecthub").empty();
    const int project = namesProject ? SetStartupProject(lines) : 0;
    SetFormatting(lines);
    return project == 0 ? 0 : -1;
}

namespace {

int ExportSettings(Exchange& exchange) {
    const std::string data = BuildPageData(exchange.state);
    std::string text = StrPrintf(
        "[Main]\r\nGenerator=%s.exe\r\nVersion=%s\r\nDateTime=%s\r\nComputerName=%s\r\nFileType=wwwconf\r\n\r\n"
        "[Settings]\r\n",
        kProgram, kVersion, DtDateTimeToStr(DtGetUtcTime()), SysGetCompName());
    constexpr std::string_view kKeys[] = {
        "szVelPlatform",  "szVelUpdate",   "szVelBuild",  "szReboot",    "szProjecthub", "szPrjName",
        "szNodeName",     "szTZ",          "cDecimal",    "cDate",       "cTime",        "cSpace",
        "szShortDate",    "szLongDate",    "szTimeAM",    "szTimePM",    "szShortTime",  "szLongTime",
        "szTimeInterval", "szMonthAbbrev", "szMonthName", "szDayAbbrev", "szDayName",    "szMAC",
        "szIP",           "szNetMask",     "szGateway",   "szIPAlias1",  "szSntpServer", "szSntpSyncInterval",
        "szSntpAuto",     "szWiFiStatus"};
    for (const std::string_view key : kKeys) {
        if (data.find(std::string{key} + "=") == std::string::npos) continue;
        Line(text, key, FieldOf(data, key, 1024));
    }
    std::error_code error;
    const fs::path folder = VelGetSpecialDir(SpecialDir::Temp);
    fs::create_directories(folder, error);
    const fs::path file = folder / "settings.ini";
    // A download in progress reads the file that it opened; the next export puts a whole new one in its place.
    static std::mutex exporting;
    const std::scoped_lock lock{exporting};
    if (file.string().size() >= sizeof exchange.request.location || !ReplaceFile(file, text)) return kHttpNotFound;
    std::strcpy(exchange.request.contentType, "application/octet-stream");
    std::strcpy(exchange.request.location, file.c_str());
    return kHttpDownload;
}

struct Post {
    std::string_view page;
    int (*handle)(Exchange&, std::string_view form);
};

int Reply(Exchange& e, std::string_view message) {
    return ReplyPage(e, "ok.htm", message);
}

int BackToIndex(Exchange& e, bool withSid) {
    const std::string target = withSid ? "index.htm" + e.prefix + (e.prefix.empty() ? "" : e.sid) : "index.htm";
    std::snprintf(e.request.location, sizeof e.request.location, "%s", target.c_str());
    return kHttpRedirect;
}

const Post kPosts[] = {
    {"time.htm",
     [](Exchange& e, std::string_view f) {
         if (f.size() >= 7 && (Has(f, "bApply1") || Has(f, "bApply")) && ClockPost(f) == 0) {
             Journal(e, kLogRuntime, "has changed system date and time");
             return Reply(e, "Дата и время изменены."_cp);
         }
         return Reply(e, "Ошибка изменения даты и времени."_cp);
     }},
    {"tz.htm", [](Exchange& e, std::string_view) { return Reply(e, "Ошибка изменения часового пояса."_cp); }},
    {"lan.htm", [](Exchange& e, std::string_view) { return Reply(e, "Ошибка изменения настроек сети."_cp); }},
    {"ntp.htm",
     [](Exchange& e, std::string_view f) {
         if (f.size() >= 7 && Has(f, "bSyncNow") && !Has(f, "bApply")) {
             return Reply(e, "Ошибка синхронизации времени."_cp);
         }
         return Reply(e, "Ошибка изменения настроек синхронизации времени."_cp);
     }},
    {"modbusgateway.htm",
     [](Exchange& e, std::string_view) { return Reply(e, "Ошибка изменения настроек шлюза Modbus."_cp); }},
    {"wifi.htm", [](Exchange& e, std::string_view) { return Reply(e, "Ошибка изменения настроек Wi-Fi."_cp); }},
    {"locale.htm",
     [](Exchange& e, std::string_view f) {
         if (f.size() >= 7 && Has(f, "bApply")) SetFormatting(f);
         return Reply(e, "Ошибка изменения региональных параметров."_cp);
     }},
    {"project.htm",
     [](Exchange& e, std::string_view f) {
         if (f.size() >= 7 && Has(f, "bApply") && SetStartupProject(f) == 0) {
             Journal(e, kLogRuntime, "has changed runtime project");
             return ReplyPage(e, "okboot.htm",
                              "Рабочий проект изменен. Изменения вступят в силу после перезагрузки контроллера."_cp);
         }
         return Reply(e, "Ошибка изменения рабочего проекта."_cp);
     }},
    {"config.htm",
     [](Exchange& e, std::string_view f) {
         if (f.size() < 7 || !Has(f, "bApply") || SetStartupProject(f) != 0) {
             return Reply(e, "Ошибка загрузки конфигурации."_cp);
         }
         const std::string running = BuildRuntimeLines();
         const bool same = FieldOf(f, "szProjecthub") == FieldOf(running, "szRuntimeProjecthub") &&
                           FieldOf(f, "szPrjName") == FieldOf(running, "szRuntimePrjName") &&
                           FieldOf(f, "szNodeName") == FieldOf(running, "szRuntimeNodeName");
         if (!same) {
             Journal(e, kLogRuntime, "has changed runtime project");
             return ReplyPage(e, "okboot.htm",
                              "Рабочий проект изменен. Изменения вступят в силу после перезагрузки контроллера."_cp);
         }
         if (ForceUpdate() != 0) return Reply(e, "Ошибка загрузки конфигурации."_cp);
         LogPrintf(kLogRuntime, "%s: User '%s' has started configuration update\n", e.client, e.user);
         return Reply(e, "Конфигурация загружается."_cp);
     }},
    {"vcom.htm", [](Exchange& e,
                    std::string_view) { return Reply(e, "Ошибка изменения конфигурации виртуальных COM-портов."_cp); }},
    {"kmbus.htm",
     [](Exchange& e, std::string_view) { return Reply(e, "Ошибка включения режима проверки каналов."_cp); }},
    {"kmbus0b.htm",
     [](Exchange& e, std::string_view) { return Reply(e, "Ошибка включения режима проверки каналов."_cp); }},
    {"log.htm", [](Exchange& e, std::string_view) { return JournalPage(e); }},
    {"settings.htm",
     [](Exchange& e, std::string_view f) {
         if (f.size() < 5) return int{kHttpNotFound};
         if (f.size() >= 6 && Has(f, "bSave")) return ExportSettings(e);
         if (f.size() >= 7 && Has(f, "eFile")) {
             std::strcpy(e.request.location, "settings.ini");
             Journal(e, kLogRuntime, "has started uploading settings");
             return int{kHttpStoreUpload};
         }
         return int{kHttpNotFound};
     }},
    {"firmware.htm",
     [](Exchange& e, std::string_view f) {
         if (f.size() >= 8 && Has(f, "bSave")) {
             std::strcpy(e.request.contentType, "application/octet-stream");
             std::strcpy(e.request.location, "/boot/vel.bin");
             return int{kHttpDownload};
         }
         if (f.size() >= 7 && Has(f, "eFile")) {
             std::strcpy(e.request.location, "vel.bin");
             Journal(e, kLogRuntime, "has started uploading firmware");
             return int{kHttpStoreUpload};
         }
         return int{kHttpNotFound};
     }},
    {"forceupdate.htm",
     [](Exchange& e, std::string_view f) {
         if (f.size() >= 8 && Has(f, "bForceupdate") && ForceUpdate() == 0) {
             LogPrintf(kLogRuntime, "%s: User '%s' has started configuration update\n", e.client, e.user);
             return Reply(e, "Конфигурация загружается."_cp);
         }
         return Reply(e, "Ошибка загрузки конфигурации."_cp);
     }},
    {"reboot.htm",
     [](Exchange& e, std::string_view f) {
         if (f.size() >= 8 && Has(f, "bReboot")) {
             return ReplyPage(e, "okboot.htm", "Вы уверены, что хотите перезагрузить контроллер?"_cp);
         }
         if (f.size() >= 6 && Has(f, "bBack")) return BackToIndex(e, false);
         return Reply(e, "Ошибка перезагрузки контроллера."_cp);
     }},
    {"factory_preset.htm",
     [](Exchange& e, std::string_view f) {
         if (f.size() >= 8 && Has(f, "bPreset")) {
             Journal(e, kLogWarning, "has initiated reset to factory settings");
         } else if (f.size() >= 6 && Has(f, "bBack")) {
             return BackToIndex(e, false);
         }
         return Reply(e, "Ошибка возврата к заводским установкам."_cp);
     }},
    {"okboot.htm",
     [](Exchange& e, std::string_view f) {
         if (f.size() >= 8 && Has(f, "bReboot")) return Reply(e, "Ошибка перезагрузки контроллера."_cp);
         return BackToIndex(e, true);
     }},
    {"ok.htm",
     [](Exchange& e, std::string_view f) {
         if (f.size() >= 8 && Has(f, "bReboot")) return Reply(e, "Ошибка перезагрузки контроллера."_cp);
         return BackToIndex(e, true);
     }},
    {"history.htm",
     [](Exchange& e, std::string_view f) {
         if (f.size() >= 7 && Has(f, "bApply")) return Reply(e, "Этот контроллер не ведет оперативных архивов."_cp);
         return Reply(e, "Ошибка выгрузки архивов на внешний USB-накопитель."_cp);
     }},
    {"passwd.htm", [](Exchange& e, std::string_view) { return Reply(e, "Ошибка изменения пароля."_cp); }},
};

}  // namespace

int PostForm(Exchange& exchange, std::string_view path, std::string_view form) {
    for (const Post& post : kPosts) {
        if (Has(path, post.page)) return post.handle(exchange, form);
    }
    LogPrintf(kLogDebug, "Unknown request URI \"%s\", ignored\n", HideSecrets(path));
    return kHttpNotFound;
}

int UploadReturn(Exchange& exchange) {
    HttpRequest& request = exchange.request;
    const fs::path file = request.answer ? request.answer : "";
    if (Has(request.location, "settings.ini")) {
        LogPrint(kLogDebug, "Settings upload is complete\n");
        const int result = ImportSettings(file);
        if (result == 0) {
            return ReplyPage(exchange, "okboot.htm",
                             "Настройки применены. Изменения вступят в силу после перезагрузки контроллера."_cp);
        }
        if (result == -1) {
            LogPrint(kLogError, "Unable to apply settings\n");
            return Reply(exchange, "Ошибка применения настроек."_cp);
        }
        LogPrint(kLogError, "Invalid settings file format\n");
        return Reply(exchange, "Файл не является правильным файлом конфигурации или формат не поддерживается."_cp);
    }
    if (Has(request.location, "vel.bin")) {
        LogPrint(kLogDebug, "Firmware upload is complete\n");
        std::error_code error;
        fs::remove(file, error);
        LogPrint(kLogError, "Unable to update firmware\n");
        return Reply(exchange, "Ошибка обновления микропрограммы."_cp);
    }
    std::error_code error;
    fs::remove(file, error);
    LogPrintf(kLogDebug, "Unknown request URI \"%s\", ignored\n", request.location);
    return kHttpNotFound;
}

std::vector<NetworkAdapter> NetworkAdapters(const ifaddrs* list) {
    std::vector<NetworkAdapter> adapters;
    for (const ifaddrs* item = list; item; item = item->ifa_next) {
        if (!item->ifa_addr || item->ifa_addr->sa_family != AF_INET || (item->ifa_flags & IFF_LOOPBACK)) continue;
        // An address with a label, such as "eth0:1", is one more address of the adapter before the colon.
        const std::string_view label = item->ifa_name;
        const std::string name{label.substr(0, label.find(':'))};
        if (std::ranges::find(adapters, name, &NetworkAdapter::name) != adapters.end()) continue;
        char ip[INET_ADDRSTRLEN] = {};
        char mask[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(item->ifa_addr)->sin_addr, ip, sizeof ip);
        if (item->ifa_netmask) {
            ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(item->ifa_netmask)->sin_addr, mask, sizeof mask);
        }
        adapters.push_back({name, ip, mask});
    }
    return adapters;
}

}  // namespace velmora::webpanel
