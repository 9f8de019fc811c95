// The real webpanel on loopback, asked with curl, with a PAM policy of the test's own.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "core/files/files.h"
#include "core/install/folders.h"
#include "core/shm/segment.h"
#include "platform/os/cp1251.h"
#include "runtime/admin/common/startup_list.h"
#include "tests/support/child_process.h"
#include "tests/support/node/row_server.h"
#include "tests/support/node/test_node.h"
#include "tools/utilities/webpanel/console.h"
#include "tools/utilities/webpanel/pages.h"

namespace velmora::webpanel {
namespace {

namespace fs = std::filesystem;

int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

void Write(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream{path, std::ios::binary} << text;
}

class Console : public ::testing::Test {
protected:
    void StartPanel(bool withPolicy, std::string_view settings = {}) {
        const fs::path etc = VelGetSpecialDir(SpecialDir::CommonEtc);
        Write(etc / "webpanel.cfg",
              "[Server]\nHost=127.0.0.1\nPort=" + std::to_string(port_) + "\n" + std::string{settings});
        fs::remove_all(etc / "pam.d");
        if (withPolicy) {
            const fs::path check = etc / "check-password";
            // The password has an ampersand, blanks and quotes, which must arrive as typed.
            Write(check,
                  "#!/bin/sh\npw=$(tr -d '\\000')\n[ \"$PAM_USER\" = operator ] && [ \"$pw\" = ' p&ss \"1\" ' ]\n");
            fs::permissions(check, fs::perms::owner_all);
            Write(etc / "pam.d" / "webpanel", "auth required pam_exec.so expose_authtok quiet " + check.string() +
                                                  "\naccount required pam_permit.so\n");
        }
        panel_.emplace(std::vector<std::string>{"webpanel", "-g", "10"});
        ASSERT_TRUE(panel_->WaitForOutput("I/O lines are initialized"));
        ASSERT_TRUE(WaitUntil([&] { return Accepts(port_); }));
    }

    // curl's answer: the header lines and the body.
    std::string Curl(std::vector<std::string> arguments) {
        std::vector<std::string> words{"curl", "-s", "-i", "--max-time", "30"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        const ProgramResult result = RunProgram(words);
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        return result.output;
    }
    std::string Url(std::string_view path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + std::string{path};
    }

    std::string LogOn() {
        const std::string answer = Curl({"--data-urlencode", "szUser=operator", "--data-urlencode",
                                         "szPassword= p&ss \"1\" ", "-d", "bSubmit=1", Url("logon.htm")});
        std::smatch match;
        if (!std::regex_search(answer, match, std::regex{"Location: index.htm\\?sid=([0-9a-f]{32})"})) return {};
        return match[1];
    }

    const int port_ = FreePort();
    std::optional<ChildProcess> panel_;
};

TEST_F(Console, WithoutAPolicyNobodyGetsInAndNothingShows) {
    StartPanel(false);
    EXPECT_NE(Curl({Url("")}).find("Location: logon.htm"), std::string::npos);
    EXPECT_NE(Curl({Url("index.htm")}).find("303 See Other\nServer: Velmora-4\nLocation: logon.htm"),
              std::string::npos);
    EXPECT_NE(Curl({"-d", "bApply=1&szDate=1", Url("time.htm")}).find("Location: logon.htm"), std::string::npos);
    const std::string refusal = Curl({"-d", "szUser=operator&szPassword=x&bSubmit=1", Url("logon.htm")});
    EXPECT_NE(refusal.find("Неверное имя пользователя или пароль."_cp), std::string::npos);
    const std::string logon = Curl({Url("logon.htm")});
    EXPECT_NE(logon.find("szPassword"), std::string::npos);
    for (const std::string& page : {refusal, logon}) {
        EXPECT_EQ(page.find("127.0.0.1"), std::string::npos);
        EXPECT_EQ(page.find("szStatus"), std::string::npos);
    }
    EXPECT_NE(Curl({Url("style.css")}).find("Content-type: text/css"), std::string::npos);
}

TEST_F(Console, ALoggedOnUserSeesPagesThatStayInsideTheirFolder) {
    StartPanel(true);
    const std::string sid = LogOn();
    ASSERT_EQ(sid.size(), 32u);
    const std::string withSid = "?sid=" + sid;
    const std::string index = Curl({Url("index.htm" + withSid)});
    EXPECT_NE(index.find("STOP"), std::string::npos);
    EXPECT_NE(index.find("log.htm" + withSid), std::string::npos);
    // Without a node the journal page tells why it is empty, and the console keeps serving.
    EXPECT_NE(Curl({Url("log.htm" + withSid)}).find("class=\"journal\""), std::string::npos);
    EXPECT_NE(Curl({Url("index.htm" + withSid)}).find("STOP"), std::string::npos);
    for (const std::string path : {"../webpanel.cfg", "..%2fwebpanel.cfg", "a/../../x", "%2e%2e/x"}) {
        EXPECT_EQ(Curl({"--path-as-is", Url(path + withSid)}).find("200 OK"), std::string::npos) << path;
    }
    // A session ID that names a placeholder shows nothing of the page data.
    const std::string trick = Curl({Url("logon.htm?sid=%25szIP%25")});
    EXPECT_EQ(trick.find("127.0.0.1"), std::string::npos);
    // The SID never reaches the journal.
    EXPECT_EQ(panel_->Output().find(sid), std::string::npos);
    // The reply to a post names the session in its links.
    const std::string reply = Curl({"-d", "bApply=1", Url("passwd.htm" + withSid)});
    EXPECT_NE(reply.find("Ошибка изменения пароля."_cp), std::string::npos);
    EXPECT_NE(reply.find("index.htm" + withSid), std::string::npos);
    // A logon from a browser that keeps cookies sets one that no other site's request carries and no script reads.
    const std::string cookie = Curl({"-b", "x=1", "--data-urlencode", "szUser=operator", "--data-urlencode",
                                     "szPassword= p&ss \"1\" ", "-d", "bSubmit=1", Url("logon.htm")});
    EXPECT_TRUE(std::regex_search(cookie, std::regex{"\nSet-cookie: sid=[0-9a-f]{32}; SameSite=Strict; HttpOnly\n"}))
        << cookie;
    // "Back" leaves the session behind; the reply pages' own post keeps it.
    EXPECT_NE(Curl({"-d", "bBack=1", Url("reboot.htm" + withSid)}).find("\nLocation: index.htm\n"), std::string::npos);
    EXPECT_NE(Curl({"-d", "bBack=1", Url("ok.htm" + withSid)}).find("\nLocation: index.htm" + withSid + "\n"),
              std::string::npos);
}

// Wrong logons sent at once are checked one after the other, each after the wait that one connection's would have had;
// the user is then locked, and the right password is refused too.
TEST_F(Console, ParallelWrongLogonsWaitTheirTurnsAndLockTheUser) {
    StartPanel(true, "[Logon]\nLockFailures=5\n");
    constexpr int kLogons = 30;
    const auto start = std::chrono::steady_clock::now();
    std::vector<double> seconds(kLogons);
    std::vector<std::string> answers(kLogons);
    {
        std::vector<std::jthread> logons;
        for (int n = 0; n < kLogons; ++n) {
            logons.emplace_back([&, n] {
                answers[n] = Curl({"-d", "szUser=operator&szPassword=wrong&bSubmit=1", Url("logon.htm")});
                seconds[n] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            });
        }
    }
    for (const std::string& answer : answers) {
        EXPECT_NE(answer.find("Неверное имя пользователя или пароль."_cp), std::string::npos) << answer;
    }
    std::ranges::sort(seconds);
    // Three are free, then 0.25 s and 0.5 s more before the fourth and the fifth, after which the user is locked.
    EXPECT_GE(seconds[3], 0.25);
    EXPECT_GE(seconds[4], 0.75);
    EXPECT_TRUE(panel_->WaitForOutput("User \"operator\" is locked for 15 min after 5 failed logons in a row"));
    EXPECT_EQ(LogOn(), "");
    EXPECT_TRUE(panel_->WaitForOutput("User \"operator\" is locked, logon refused"));
}

TEST_F(Console, SettingsExportAndImport) {
    StartPanel(true);
    const std::string sid = LogOn();
    const std::string exported = Curl({"-d", "bSave=1", Url("settings.htm?sid=" + sid)});
    EXPECT_NE(exported.find("filename=settings.ini"), std::string::npos);
    EXPECT_NE(exported.find("FileType=wwwconf"), std::string::npos);

    const fs::path file = VelGetSpecialDir(SpecialDir::LocalData) / "upload.ini";
    Write(file, "[Main]\r\nFileType=WWWCONF\r\n\r\n[Settings]\r\ncDecimal=,\r\n");
    const std::string refused = Curl({"-F", "eFile=@" + file.string(), Url("settings.htm?sid=" + sid)});
    EXPECT_NE(refused.find("Файл не является правильным файлом конфигурации"_cp), std::string::npos);
    // The names are longer than a string keeps in place, so a list read from a freed copy would show.
    const std::string months = "January;February;March;April;May;June;July;August;September;October;November;December";
    Write(file, "[Main]\r\nFileType=wwwconf\r\n\r\n[Settings]\r\ncDecimal=,\r\nszMonthName=" + months + "\r\n");
    const std::string applied = Curl({"-F", "eFile=@" + file.string(), Url("settings.htm?sid=" + sid)});
    EXPECT_NE(applied.find("Настройки применены."_cp), std::string::npos);
    const std::string locale = Curl({Url("locale.htm?sid=" + sid)});
    EXPECT_NE(locale.find("name=\"cDecimal\" value=\",\""), std::string::npos);
    const std::string again = Curl({"-d", "bSave=1", Url("settings.htm?sid=" + sid)});
    EXPECT_NE(again.find("szMonthName=" + months + "\r\n"), std::string::npos);
}

// Each download reads the file that its export wrote; a second export at the same time must not cut it short.
TEST_F(Console, ExportsAtTheSameTimeEachGetAWholeFile) {
    StartPanel(true);
    const std::string sid = LogOn();
    constexpr int kExports = 12;
    for (int round = 0; round < 5; ++round) {
        std::vector<ChildProcess> exports;
        for (int i = 0; i < kExports; ++i) {
            exports.emplace_back(std::vector<std::string>{"curl", "-s", "--max-time", "30", "-d", "bSave=1",
                                                          Url("settings.htm?sid=" + sid)});
        }
        for (ChildProcess& child : exports) {
            EXPECT_EQ(child.Wait(), 0);
            const std::string file = child.Output();
            EXPECT_TRUE(file.starts_with("[Main]\r\n") && file.ends_with("szWiFiStatus=\r\n")) << file;
        }
    }
}

TEST(NetworkAdapters, CountsAnAdapterWithTwoAddressesOnceAndLeavesOutLoopbackAndIpv6) {
    const auto ipv4 = [](const char* text) {
        sockaddr_in address{.sin_family = AF_INET};
        ::inet_pton(AF_INET, text, &address.sin_addr);
        return address;
    };
    sockaddr_in addresses[] = {ipv4("127.0.0.1"), ipv4("10.0.0.5"), ipv4("10.0.0.6"), ipv4("10.0.0.7"),
                               ipv4("192.168.1.2")};
    sockaddr_in mask = ipv4("255.255.255.0");
    sockaddr_in6 ipv6{.sin6_family = AF_INET6};
    const auto entry = [&](const char* name, sockaddr* address, unsigned flags) {
        return ifaddrs{.ifa_name = const_cast<char*>(name),
                       .ifa_flags = flags,
                       .ifa_addr = address,
                       .ifa_netmask = reinterpret_cast<sockaddr*>(&mask)};
    };
    const auto as = [](auto& address) { return reinterpret_cast<sockaddr*>(&address); };
    ifaddrs list[] = {entry("lo", as(addresses[0]), IFF_LOOPBACK),
                      entry("eth0", as(addresses[1]), 0),
                      entry("eth0", as(ipv6), 0),
                      entry("eth0", as(addresses[2]), 0),
                      entry("eth0:1", as(addresses[3]), 0),
                      entry("wlan0", as(addresses[4]), 0)};
    for (std::size_t i = 0; i + 1 < std::size(list); ++i) list[i].ifa_next = &list[i + 1];

    const std::vector<NetworkAdapter> adapters = NetworkAdapters(list);
    ASSERT_EQ(adapters.size(), 2u);
    EXPECT_EQ(std::tie(adapters[0].name, adapters[0].ip, adapters[0].mask),
              std::tuple("eth0", "10.0.0.5", "255.255.255.0"));
    EXPECT_EQ(std::tie(adapters[1].name, adapters[1].ip), std::tuple("wlan0", "192.168.1.2"));
}

// A project server that knows one project with one node.
Bytes AnswerWithLists(ConfCommand command, std::string_view /*sql*/) {
    const std::string text = command == ConfCommand::Projects ? "{A}=Plant\r\n" : "1=Boiler\r\n";
    const ConfFrame head{.command = command, .length = static_cast<std::int32_t>(text.size() + 1)};
    const std::string frame = std::string{AsText(BytesOf(head))}.append(text) + '\0';
    return {AsBytes(frame).begin(), AsBytes(frame).end()};
}

TEST_F(Console, ShowsARunningNodeAndChangesItsStartupProject) {
    NodeConfig config;
    TestNode node{config};
    const RowServer server{"127.0.0.1", AnswerWithLists};
    StartPanel(true);
    const std::string sid = LogOn();
    const std::string index = Curl({Url("index.htm?sid=" + sid)});
    EXPECT_NE(index.find("<td>RUN</td>"), std::string::npos);
    EXPECT_NE(index.find("<td>Node1</td>"), std::string::npos) << index;
    EXPECT_NE(index.find("<td>нет</td>"_cp), std::string::npos) << "no task has failed";
    node.Task(9).flags.Set(TaskFlags::Failed);  // as the administrator leaves a task that it could not bring back
    EXPECT_NE(Curl({Url("status.htm?sid=" + sid)}).find("<td>configloader</td>"), std::string::npos);
    node.Task(9).flags.Clear(TaskFlags::Failed);
    EXPECT_EQ(RunProgram({"log", "-a", "<script>alert(1)</script> & \"x\""}).exitCode, 0);
    const std::string journal = Curl({Url("log.htm?sid=" + sid)});
    EXPECT_NE(journal.find("runtimeadmin"), std::string::npos) << journal;
    EXPECT_NE(journal.find("&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;x&quot;"), std::string::npos) << journal;
    EXPECT_EQ(journal.find("<script>"), std::string::npos);
    EXPECT_EQ(journal.find("%szLog%"), std::string::npos);

    const std::string changed = Curl(
        {"-d", "szProjecthub=127.0.0.1&szPrjName=Plant&szNodeName=Boiler&bApply=1", Url("project.htm?sid=" + sid)});
    EXPECT_NE(changed.find("Рабочий проект изменен."_cp), std::string::npos) << changed;
    EXPECT_NE(SysReadTextFile(StartupListPath()).value_or("").find("ProjectName=Plant"), std::string::npos);
    const std::string refused =
        Curl({"-d", "szProjecthub=127.0.0.1&szPrjName=Mill&szNodeName=1&bApply=1", Url("project.htm?sid=" + sid)});
    EXPECT_NE(refused.find("Ошибка изменения рабочего проекта."_cp), std::string::npos);

    // An imported file whose project cannot be set is not reported as applied.
    const fs::path file = VelGetSpecialDir(SpecialDir::LocalData) / "upload.ini";
    Write(file,
          "[Main]\r\nFileType=wwwconf\r\n\r\n[Settings]\r\nszProjecthub=127.0.0.1\r\nszPrjName=Mill\r\n"
          "szNodeName=1\r\n");
    const std::string imported = Curl({"-F", "eFile=@" + file.string(), Url("settings.htm?sid=" + sid)});
    EXPECT_NE(imported.find("Ошибка применения настроек."_cp), std::string::npos) << imported;
    EXPECT_NE(SysReadTextFile(StartupListPath()).value_or("").find("ProjectName=Plant"), std::string::npos);
}

TEST_F(Console, ANodeStillWithoutItsConfigurationShowsAsStarting) {
    NodeConfig config;
    TestNode node{config, {.servers = "127.0.0.1:9", .start = false}};
    node.Launch();
    ASSERT_TRUE(WaitUntil([] { return ShmEnumRoot(kShmVersion, nullptr) > 0; }));
    StartPanel(true);
    const std::string index = Curl({Url("index.htm?sid=" + LogOn())});
    EXPECT_NE(index.find("<td>START</td>"), std::string::npos) << index;
    EXPECT_EQ(index.find("<td>Node</td>"), std::string::npos);
}

TEST(ReplyPage, FillsItsOwnFewPlaceholdersOnce) {
    const fs::path root = VelGetSpecialDir(SpecialDir::LocalData) / "replies";
    Write(root / "ok.htm", "%szMessage%|%szMessage%|%szIP%|%szIP%|%szVelPlatform%|%szSid%|%szStatus%");
    WebPanelState state;
    state.pagesRoot = root;
    state.platform = "a<b";
    HttpRequest request{};
    Exchange exchange{state, request, "client", "<s>", "?sid="};
    ASSERT_EQ(ReplyPage(exchange, "ok.htm", "x & y"), kHttpSendText);
    const std::string page{request.answer, std::size_t(request.contentLength)};
    std::free(request.answer);
    const std::size_t ip = page.find('|', page.find('|') + 1) + 1;
    EXPECT_TRUE(page.starts_with("x &amp; y|%szMessage%|")) << page;
    EXPECT_FALSE(page.substr(ip).starts_with("%szIP%|%szIP%")) << page;
    EXPECT_TRUE(page.ends_with("|%szIP%|a&lt;b|&lt;s&gt;|%szStatus%")) << page;
}

TEST(ResolvePage, TakesTheNearestFolderThatHasThePageAndNeverLeavesTheRoot) {
    const fs::path root = VelGetSpecialDir(SpecialDir::LocalData) / "lookup";
    Write(root / "a" / "mid.htm", "");
    Write(root / "a" / "b" / "deep.htm", "");
    WebPanelState state;
    state.pagesRoot = root;
    const struct {
        std::string_view directory, page;
        fs::path expected;
    } kCases[] = {
        {"a/b", "deep.htm", root / "a" / "b" / "deep.htm"},
        {"a/b", "mid.htm", root / "a" / "mid.htm"},
        {"a/b", "none.htm", root / "none.htm"},
        // a directory written from the top of the disk is still taken below the root
        {"/a/b", "mid.htm", root / "a" / "mid.htm"},
        {"/", "none.htm", root / "none.htm"},
    };
    for (const auto& c : kCases) {
        state.pagesDir = c.directory;
        EXPECT_EQ(ResolvePage(state, c.page), c.expected) << c.directory << " " << c.page;
    }
}

TEST(Sessions, ExpireWhenIdleAndGiveWayInTheirRing) {
    Sessions sessions;
    const std::string first = sessions.Create("a");
    EXPECT_EQ(sessions.Check(first), "a");
    sessions.Age(first, kSessionSeconds - 1);
    EXPECT_EQ(sessions.Check(first), "a");  // and renewed
    sessions.Age(first, kSessionSeconds - 1);
    EXPECT_TRUE(sessions.Check(first));
    sessions.Age(first, kSessionSeconds);
    EXPECT_FALSE(sessions.Check(first));

    const std::string kept = sessions.Create("b");
    for (int i = 0; i < kSessionCount - 1; ++i) sessions.Create("c");
    EXPECT_TRUE(sessions.Check(kept));
    sessions.Create("d");
    EXPECT_FALSE(sessions.Check(kept));
    EXPECT_FALSE(sessions.Check(""));
}

}  // namespace
}  // namespace velmora::webpanel
