#include "desktop/common/launcher/launcher_entry.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QUrl>
#include <QVariantMap>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/base/exception.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"

namespace velmora {
namespace {

constexpr char kBookmarkNamespace[] = "http://www.freedesktop.org/standards/desktop-bookmarks";
constexpr char kMimeNamespace[] = "http://www.freedesktop.org/standards/shared-mime-info";
constexpr char kDesktopEntryMime[] = "application/x-desktop";

// Only a bus that is there: without an address libdbus would start one of its own for the display.
bool SessionBusExpected() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return true;
    const char* const runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ignored;
    return runtime != nullptr && std::filesystem::exists(std::filesystem::path{runtime} / "bus", ignored);
}

// A word of an Exec key: quoted when it holds anything the desktop's parser treats specially.
std::string ExecWord(const std::string& word) {
    constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string result;
    const bool quoted = word.empty() || word.find_first_of(kReserved) != std::string::npos;
    if (quoted) result += '"';
    for (const char c : word) {
        if (c == '%') {
            result += "%%";  // field codes
            continue;
        }
        if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\')) result += '\\';
        result += c;
    }
    if (quoted) result += '"';
    return result;
}

// A string value of a desktop entry: one line, with its backslashes doubled.
std::string EntryValue(const std::string& text) {
    std::string result;
    for (const char c : text) {
        if (c == '\\') {
            result += "\\\\";
        } else if (c == '\n') {
            result += "\\n";
        } else if (c == '\r') {
            result += "\\r";
        } else if (c == '\t') {
            result += "\\t";
        } else {
            result += c;
        }
    }
    return result;
}

std::string DesktopEntryText(const RecentLauncher& launcher) {
    std::string exec = ExecWord(launcher.program.string());
    for (const std::string& argument : launcher.arguments) exec += ' ' + ExecWord(ToUtf8(argument));
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    text += "Name=" + EntryValue(ToUtf8(launcher.title)) + '\n';
    if (!launcher.description.empty()) text += "Comment=" + EntryValue(ToUtf8(launcher.description)) + '\n';
    text += "Exec=" + EntryValue(exec) + '\n';
    if (!launcher.workingDirectory.empty()) text += "Path=" + EntryValue(launcher.workingDirectory.string()) + '\n';
    text += "Terminal=false\nNoDisplay=true\n";
    return text;
}

// One file per program and arguments, so that a launcher added again replaces its earlier self.
std::string LauncherFileName(const RecentLauncher& launcher) {
    std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
    const auto mix = [&](std::string_view text) {
        for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        hash = (hash ^ 0) * 1099511628211ULL;
    };
    mix(launcher.program.string());
    for (const std::string& argument : launcher.arguments) mix(argument);
    char name[40];
    std::snprintf(name, sizeof name, "recent-%016llx.desktop", static_cast<unsigned long long>(hash));
    return name;
}

void WriteBookmark(QXmlStreamWriter& out, const QString& href, const QString& added, const QString& now,
                   const QString& program) {
    out.writeStartElement("bookmark");
    out.writeAttribute("href", href);
    out.writeAttribute("added", added);
    out.writeAttribute("modified", now);
    out.writeAttribute("visited", now);
    out.writeStartElement("info");
    out.writeStartElement("metadata");
    out.writeAttribute("owner", "http://freedesktop.org");
    out.writeEmptyElement(kMimeNamespace, "mime-type");
    out.writeAttribute("type", kDesktopEntryMime);
    out.writeStartElement(kBookmarkNamespace, "applications");
    out.writeEmptyElement(kBookmarkNamespace, "application");
    out.writeAttribute("name", program);
    out.writeAttribute("exec", "'" + program + " %u'");
    out.writeAttribute("modified", now);
    out.writeAttribute("count", "1");
    out.writeEndElement();  // applications
    out.writeEndElement();  // metadata
    out.writeEndElement();  // info
    out.writeEndElement();  // bookmark
}

// The list with our bookmark in place of an earlier one of the same file; nothing when the list is not readable.
std::optional<QByteArray> WithBookmark(const std::optional<std::string>& old, const QString& href,
                                       const QString& program) {
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    QByteArray result;
    QXmlStreamWriter out{&result};
    out.setAutoFormatting(true);
    if (!old || old->empty()) {
        out.writeStartDocument();
        out.writeNamespace(kBookmarkNamespace, "bookmark");
        out.writeNamespace(kMimeNamespace, "mime");
        out.writeStartElement("xbel");
        out.writeAttribute("version", "1.0");
        WriteBookmark(out, href, now, now, program);
        out.writeEndDocument();
        return result;
    }
    QXmlStreamReader in{QByteArray::fromStdString(*old)};
    QString added = now;
    int depth = 0;
    bool replaced = false;  // the blanks after the bookmark replaced go with it
    while (!in.atEnd()) {
        in.readNext();
        if (std::exchange(replaced, false) && in.isWhitespace()) continue;
        if (in.isStartElement()) {
            ++depth;
            if (depth == 2 && in.name() == u"bookmark" && in.attributes().value("href") == href) {
                if (const auto earlier = in.attributes().value("added"); !earlier.isEmpty()) added = earlier.toString();
                in.skipCurrentElement();
                --depth;
                replaced = true;
                continue;
            }
        } else if (in.isEndElement()) {
            if (depth == 1 && in.name() == u"xbel") WriteBookmark(out, href, added, now, program);
            --depth;
        }
        if (!in.hasError()) out.writeCurrentToken(in);
    }
    if (in.hasError()) return std::nullopt;
    return result;
}

}  // namespace

std::string LauncherEntryUri(const std::string& desktopFileName) {
    const std::string name = desktopFileName.empty() ? RunningProgram().filename().string() : desktopFileName;
    return "application://" + name + ".desktop";
}

bool PublishLauncherProgress(const std::string& entryUri, const LauncherProgress& progress) {
    if (!SessionBusExpected()) return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage update = QDBusMessage::createSignal(kLauncherEntryPath, kLauncherEntryInterface, kLauncherEntrySignal);
    const QVariantMap properties{
        {"progress", progress.fraction}, {"progress-visible", progress.visible}, {"urgent", progress.urgent}};
    update << QString::fromStdString(entryUri) << properties;
    return bus.send(update);
}

std::filesystem::path AddRecentLauncher(const RecentLauncher& launcher, const std::filesystem::path& folder,
                                        const std::filesystem::path& recentFile) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::filesystem::path file = folder / LauncherFileName(launcher);
    if (!ReplaceFile(file, DesktopEntryText(launcher))) {
        throw EInOutError{"Cannot write " + FromUtf8(file.string())};
    }
    const QString href = QString::fromUtf8(QUrl::fromLocalFile(QString::fromStdString(file.string())).toEncoded());
    const QString program = QString::fromStdString(launcher.program.filename().string());
    if (const std::optional<QByteArray> list = WithBookmark(ReadWholeFile(recentFile), href, program)) {
        std::filesystem::create_directories(recentFile.parent_path(), error);
        ReplaceFile(recentFile, std::string_view{list->constData(), static_cast<std::size_t>(list->size())});
    }
    return file;
}

std::filesystem::path RecentlyUsedFile() {
    return UserDataFolder().parent_path() / "recently-used.xbel";
}

std::filesystem::path RecentLaunchersFolder() {
    return UserDataFolder() / "recent";
}

}  // namespace velmora
