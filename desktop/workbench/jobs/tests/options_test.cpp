// The options of the unattended backup: short and long forms, the last of one meaning, and what ends the scan.
#include <gmock/gmock.h>

#include "desktop/workbench/jobs/command_line_backup.h"

namespace velmora {
namespace {

CommandLineBackup Parse(std::vector<std::string> words) {
    words.insert(words.begin(), "workbench");
    return ParseBackupOptions(words);
}

TEST(BackupOptions, ShortAndLongFormsMeanTheSameAndTheLastOneWins) {
    const CommandLineBackup shortForm =
        Parse({"-bp", "-s", "first", "-s", "127.0.0.1", "-p{G}", "-o", "/srv/backups", "-U", "op", "-m"});
    const CommandLineBackup longForm = Parse({"--backup-project", "--server-name=127.0.0.1", "--project-guid={G}",
                                              "--output-dir=/srv/backups", "--user-name=op", "--minimized"});
    for (const CommandLineBackup& options : {shortForm, longForm}) {
        EXPECT_EQ(options.mode, 'p');
        EXPECT_EQ(options.serverName, "127.0.0.1");
        EXPECT_EQ(options.projectGuid, "{G}");
        EXPECT_EQ(options.outputDir, "/srv/backups");
        EXPECT_EQ(options.userName, "op");
        EXPECT_TRUE(options.minimized);
        EXPECT_FALSE(options.password);
    }
    EXPECT_EQ(Parse({"-P", ""}).password, "");
}

TEST(BackupOptions, ArchiveIdsUsageAndTheEndOfTheScan) {
    struct Case {
        std::vector<std::string> words;
        char mode;
        bool usage;
        std::int32_t archiveId;
        std::string server;
    };
    const Case cases[] = {
        {{"-ba", "-a", "12"}, 'a', false, 12, ""},
        {{"-ba", "--archive-id=x"}, 'a', false, -1, ""},
        {{"-bx", "-s", "h"}, 'x', false, -1, "h"},  // any other letter: a windowed start
        {{"-b?", "-s", "h"}, '?', false, -1, ""},   // ends silently, and reads no further
        {{"-?", "-s", "h"}, '?', true, -1, ""},     // the usage, and nothing after it
        {{"-bp", "--help", "-s", "h"}, '?', true, -1, ""},
        {{"-bp", "--Server-Name=h"}, 'p', false, -1, ""},         // long options are case-sensitive
        {{"-bp", "project.vlp", "-s", "h"}, 'p', false, -1, ""},  // the first word that is no option ends the scan
        {{"-bp", "/srv", "-s", "h"}, 'p', false, -1, ""},         // only "-" starts an option
        {{"-bp", "/?", "-s", "h"}, '?', true, -1, ""},            // but "/?" asks for the usage too
    };
    for (const Case& c : cases) {
        const CommandLineBackup options = Parse(c.words);
        EXPECT_EQ(options.mode, c.mode) << c.words.front();
        EXPECT_EQ(options.usage, c.usage) << c.words.front();
        EXPECT_EQ(options.archiveId, c.archiveId) << c.words.front();
        EXPECT_EQ(options.serverName, c.server) << c.words.front();
    }
}

TEST(BackupOptions, OnlyFifteenWordsAfterTheProgramAreRead) {
    const auto serverAfter = [](std::size_t fillers) {
        std::vector<std::string> words(fillers, "-m");
        words.insert(words.end(), {"-s", "h"});
        return Parse(words).serverName;
    };
    EXPECT_EQ(serverAfter(13), "h");
    EXPECT_EQ(serverAfter(14), "");  // its argument would be the sixteenth word
}

}  // namespace
}  // namespace velmora
