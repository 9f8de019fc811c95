#include "platform/base/strings.h"
#include "platform/zip/zip_file.h"
#include "server/projecthub/tests/hub_test.h"
#include "server/sql/tests/firebird_server.h"
#include "tests/support/wait_until.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

class Backup : public HubTest {
protected:
    using HubTest::HubTest;

    void StartBackup() {
        Database().Connect();
        Database().Backup("before\r\nthe change", zipName, log);
    }

    std::string MakePackage() {
        StartBackup();
        const JobOutcome outcome = client->FinishJob();
        EXPECT_EQ(outcome.state, DB_PROGRESS_COMPLETE) << ToUtf8(outcome.message);
        return client->Download(zipName);
    }

    void StartRestore(std::string_view package) {
        client->Upload("upload.zip", package);
        Database().Restore("", "", "/anywhere/upload.zip", log);
    }

    // The reason for a failure.
    std::string Restore(std::string_view package) {
        StartRestore(package);
        const JobOutcome outcome = client->FinishJob();
        return outcome.state == DB_PROGRESS_COMPLETE ? "" : "failed: " + outcome.message;
    }

    std::string PackageOf(const std::string& description, std::string_view backup) {
        ReplaceFile(folder / "backup.ini", description);
        ReplaceFile(folder / "xx-b.fbk", backup);
        TZipWriter writer{folder.Path()};
        writer.Add(folder / "backup.ini");
        writer.Add(folder / "xx-b.fbk");
        writer.Save(folder / "made.zip");
        return *ReadWholeFile(folder / "made.zip");
    }

    void KillAndComeBack() {
        hub->Kill();
        Restart();
        client->projects->Open(guid);
        client->LogIn();
    }

    int Nodes() const { return Count("CFG_NODES WHERE CONFIG_ID = 1"); }

    std::string zipName;
    std::string log;
};

TEST_F(Backup, BringsTheOldContentBackAndIsReadByOtherTools) {
    MakeProject();
    AddNode(1, "kept");
    const std::string package = MakePackage();
    AddNode(2, "dropped");
    Database().GetVersion("DATABASE");  // leaves an idle connection in the pool

    EXPECT_EQ(Restore(package), "");
    EXPECT_EQ(Nodes(), 1);
    EXPECT_EQ(Count("SYS_EVENT_LOG WHERE EVENT_CATEGORY IN (3, 4)"), 2);
    EXPECT_THAT(client->Download(log), HasSubstr(" * Database restore log\r\n"));

    const fs::path zip = folder / "package.zip";
    ReplaceFile(zip, package);
    EXPECT_EQ(RunProgram({"unzip", "-t", zip}).exitCode, 0);
    EXPECT_THAT(RunProgram({"unzip", "-p", zip, "backup.ini"}).output, HasSubstr("Comment=before the change\r\n"));
    ReplaceFile(folder / "plant.fbk", RunProgram({"unzip", "-p", zip, "plant_*.fbk"}).output);
    const ProgramResult gbak =
        RunProgram({"gbak", "-c", "-user", "VELMORA4", folder / "plant.fbk", folder / "new.fdb"});
    EXPECT_EQ(gbak.exitCode, 0) << gbak.errors;
}

// The package of a project whose name and file hold a blank and Cyrillic letters names its backup file in quotes.
TEST_F(Backup, OfAProjectNamedWithBlanksAndCyrillicComesBack) {
    // Database names travel in the system's own code page, as the workbench gives them.
    const std::string named = FromUtf8((folder / u8"Насосная станция.fdb").native());
    guid = client->CreateProject("Насосная станция"_cp, named);
    client->LogIn();
    RunSql(named,
           "INSERT INTO CFG_NODES (CONFIG_ID, NODE_ID, NODE_NO, NODE_TYPE, NODE_OS, NODE_NAME, GUID) "
           "VALUES (1, 1, 1, 1, 1, 'kept', 'kept')");
    const std::string package = MakePackage();
    RunSql(named, "DELETE FROM CFG_NODES");

    EXPECT_EQ(Restore(package), "");
    EXPECT_EQ(RunSql(named, "SELECT COUNT(*) FROM CFG_NODES")[0][0].AsInteger(), 1);
}

TEST_F(Backup, RestoredAsANewProjectTakesThatProjectsGuid) {
    MakeProject();
    const std::string package = MakePackage();
    std::string name = "Twin";
    std::string twin;
    client->projects->AddNew(kEmbedded, folder / "new/twin.fdb", "", true, name, twin);

    EXPECT_EQ(Restore(package), "");
    EXPECT_EQ(Database().GetVersion("DATABASE_GUID"), twin);
}

// A package in the server's temporary folder is its client's own: another client restores nothing from it, even into
// a project of its own.
TEST_F(Backup, IsRestoredOnlyByItsOwnClient) {
    MakeProject();
    StartBackup();
    ASSERT_EQ(client->FinishJob().state, DB_PROGRESS_COMPLETE);
    HubClient other;
    other.CreateProject("Other", folder / "other.fdb");
    other.LogIn();
    EXPECT_THAT(Refusal([&] { other.database->Restore("", "", zipName, log); }), HasSubstr("Ошибка открытия файла"_cp));
    EXPECT_EQ(other.database->InProgress(), 0);
    EXPECT_NE(client->Download(zipName), "");
}

TEST_F(Backup, ADamagedOrHostilePackageOrAnAttachedUserChangesNothing) {
    MakeProject();
    const std::string package = MakePackage();
    AddNode(1, "kept");
    std::string flipped = package;
    flipped[flipped.size() / 2] ^= 1;
    const std::string description =
        "[Backup]\nBackupGUID=g\nBackupFile=xx-b.fbk\n[Yaffil]\nExtFolders=" + (folder / "made").native() +
        "\n[Database]\nDriverName=Yaffil\nDatabaseType=";
    const std::pair<std::string, const char*> cases[] = {
        {package.substr(0, package.size() - 1), "ZIP-архив поврежден"_cp},
        {flipped, "ZIP-архив"_cp},
        {PackageOf("[Database]\nDriverName=Firebird\nDatabaseType=1", "x"), "не является резервной копией"_cp},
        {PackageOf(description + "2", "x"), "не совместима"_cp},
        {PackageOf(description + "1", "no backup"), "Ошибка службы восстановления"_cp},
        {ReplaceStr(PackageOf(description + "1", "x"), "xx-b.fbk", "../b.fbk"), "ZIP-архив поврежден"_cp},
        {ReplaceStr(PackageOf(description + "1", "x"), "xx-b.fbk", "/x/b.fbk"), "ZIP-архив поврежден"_cp},
    };
    for (const auto& [bad, reason] : cases) EXPECT_THAT(Restore(bad), HasSubstr(reason));
    EXPECT_FALSE(fs::exists(folder / "made"));

    HubClient other;
    other.projects->Open(guid);
    other.database->Connect();
    EXPECT_THAT(Restore(package), HasSubstr("Ошибка блокировки файла базы данных"_cp));
    EXPECT_EQ(Nodes(), 1);
}

TEST_F(Backup, KilledOrCancelledInTheMiddleLeavesTheProjectUsable) {
    MakeProject();
    const std::string package = MakePackage();
    AddNode(1, "first");

    StartBackup();
    client->WaitForProgress(2);
    KillAndComeBack();
    EXPECT_EQ(Nodes(), 1);

    // Should the test be outrun, the job has ended, and the project must be just as usable.
    StartRestore(package);
    client->WaitForProgress(25);
    KillAndComeBack();
    AddNode(2, "second");

    StartBackup();
    Database().Cancel(0);
    if (client->FinishJob().state == DB_PROGRESS_CANCELED) {
        EXPECT_NE(Refusal([&] { client->Download(zipName); }), "");
    }

    // A restore heard to be cancelled leaves the database as it was also once its service has run out, which the
    // next job on the database, this backup, waits for; one heard to have completed has replaced it.
    StartRestore(package);
    client->WaitForProgress(25);
    Database().Cancel(0);
    const int kept = client->FinishJob().state == DB_PROGRESS_COMPLETE ? 0 : 1;
    EXPECT_EQ(Restore(MakePackage()), "");
    EXPECT_EQ(Count("CFG_NODES WHERE NODE_NAME = 'second'"), kept);
}

// A cancelled backup or restore is answered while the database server still works on the database, and the server,
// stopped right after with that service still running, waits for it and ends in order, every time, with the
// database as the client was told: as it was, unless the restore was heard to have completed.
TEST_F(Backup, ACancelledBackupOrRestoreLeavesTheServerToEndInOrder) {
    MakeProject();
    RunSql(file, "CREATE TABLE BULK_ROWS (ID INTEGER NOT NULL, LINE VARCHAR(200))");
    RunSql(file,
           "INSERT INTO BULK_ROWS SELECT FIRST 300000 A.RDB$FIELD_ID * 1000 + B.RDB$FIELD_ID, "
           "'a row of the plant''s long history' FROM RDB$RELATION_FIELDS A CROSS JOIN RDB$RELATION_FIELDS B");
    const int rows = Count("BULK_ROWS");
    const std::string package = MakePackage();
    const auto addRowThePackageLacks = [&] { RunSql(file, "INSERT INTO BULK_ROWS (ID) VALUES (0)"); };
    addRowThePackageLacks();
    constexpr int kRounds = 4;
    for (int round = 0; round < kRounds; ++round) {
        const bool restoring = round % 2 == 1;
        if (restoring) {
            StartRestore(package);
            client->WaitForProgress(25);
        } else {
            StartBackup();
            client->WaitForProgress(2);
        }
        Database().Cancel(0);
        const std::int32_t state = client->FinishJob().state;
        EXPECT_TRUE(state == DB_PROGRESS_CANCELED || state == DB_PROGRESS_COMPLETE) << state << " " << round;
        client.reset();
        ASSERT_EQ(hub->Stop(), 0) << hub->Errors();
        hub.reset();
        Restart();
        client->projects->Open(guid);
        client->LogIn();
        const bool replaced = restoring && state == DB_PROGRESS_COMPLETE;
        EXPECT_EQ(Count("BULK_ROWS"), replaced ? rows : rows + 1) << round;
        if (replaced) addRowThePackageLacks();
    }
}

// In debug mode the server's log shows each job's thread as it starts and as it ends, and whether it was told to stop.
TEST_F(Backup, TheDebugLogTracesAJobsThreadAtItsStartAndItsEnd) {
    MakeProject();
    MakePackage();
    Database().Connect();
    Database().Update("", log);
    client->WaitForProgress(10);
    Database().Cancel(0);
    client->FinishJob();
    const std::string serverLog = ReadWholeFile(client->server->GetLogFileName()).value_or("");
    for (const char* line : {"TVelBackupThreadIB.Create()", "TVelBackupThreadIB.Destroy( Terminated=0 )",
                             "TVelUpdateThreadIB.Create()", "TVelUpdateThreadIB.Destroy( Terminated=1 )"}) {
        EXPECT_THAT(serverLog, testing::HasSubstr(std::string{": "} + line));
    }
}

TEST_F(Backup, ACancelDuringTheLastStepsOfProgressIsReportedAsCancelled) {
    MakeProject();
    Database().Connect();
    std::string log;
    Database().Update("", log);  // nothing to update: the job only walks its progress from 0 to 100
    client->WaitForProgress(10);
    Database().Cancel(0);
    EXPECT_EQ(client->FinishJob().state, DB_PROGRESS_CANCELED);
}

// Every file under the server's temporary folder.
std::vector<std::string> TemporaryFiles() {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry :
         fs::recursive_directory_iterator{VelGetSpecialDir(SpecialDir::Temp) / "projecthub", error}) {
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    }
    return files;
}

// Whatever ends a job, its files do not outlive it: a client's packages, logs and uploads go with the client, and what
// the jobs of a killed server left goes when the next one starts.
TEST_F(Backup, LeavesNoFileOnceItsClientOrItsServerHasGone) {
    MakeProject();
    StartBackup();
    ASSERT_EQ(client->FinishJob().state, DB_PROGRESS_COMPLETE);
    client->Upload("upload.zip", "a package on its way");
    ASSERT_FALSE(TemporaryFiles().empty());
    client.reset();  // as a workbench that is killed before it has fetched the package
    EXPECT_TRUE(WaitUntil([] { return TemporaryFiles().empty(); })) << testing::PrintToString(TemporaryFiles());

    client.emplace();
    client->projects->Open(guid);
    client->LogIn();
    StartBackup();
    client->WaitForProgress(2);
    ASSERT_FALSE(TemporaryFiles().empty());
    KillAndComeBack();
    EXPECT_THAT(TemporaryFiles(), testing::IsEmpty());
}

// A restore builds the new database beside the old one. Cancelled, or cut short by a kill of its server, it leaves
// nothing there once the next server has started.
TEST_F(Backup, LeavesNoUnfinishedDatabaseBesideTheProject) {
    MakeProject();
    const std::string package = MakePackage();
    const auto unfinished = [&] {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator{file.parent_path()}) {
            if (entry.path().filename().native().starts_with("plant.fdb.")) found.push_back(entry.path());
        }
        return found;
    };
    // A small database is restored in a moment, so the kill may come too late. Where it does, the file that a kill
    // would have left is put there by hand, so that the next start is tried on one either way.
    StartRestore(package);
    client->WaitForProgress(25);
    hub->Kill();
    if (unfinished().empty()) fs::copy_file(file, file.string() + ".{6B29FC40-CA47-1067-B31D-00DD010662DA}");
    ASSERT_THAT(unfinished(), testing::SizeIs(1));
    Restart();
    EXPECT_THAT(unfinished(), testing::IsEmpty());
    client->projects->Open(guid);
    client->LogIn();

    // A cancel is answered at once, while the service goes on writing the new database until it ends; the next
    // restore waits for that.
    StartRestore(package);
    client->WaitForProgress(25);
    Database().Cancel(0);
    client->FinishJob();
    EXPECT_EQ(Restore(package), "");
    EXPECT_THAT(unfinished(), testing::IsEmpty());
}

class BackupOnAServer : public Backup {
protected:
    BackupOnAServer() : Backup{"[Firebird]\nPort=13050\nPassword=secret\n"} {}

    FirebirdServer firebird{"secret"};
};

TEST_F(BackupOnAServer, IsRestoredThroughThatServer) {
    guid = client->CreateProject("Plant", file, "Firebird");
    client->LogIn();
    const std::string package = MakePackage();
    Database().SetVersion("PROJECT_GUID", "changed");

    EXPECT_EQ(Restore(package), "");
    EXPECT_EQ(Database().GetVersion("PROJECT_GUID"), "");
    EXPECT_EQ(Database().GetVersion("DATABASE_GUID"), guid);
}

}  // namespace
}  // namespace velmora
