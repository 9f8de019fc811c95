// A node of a project on the real project server: started, given applied changes, and stopped by the loader.
#include "core/digest/password.h"
#include "core/install/task_kinds.h"
#include "core/ipc/ipc.h"
#include "core/shm/table_lookups.h"
#include "core/time/date_time.h"
#include "platform/os/ipc/object_folder.h"
#include "runtime/admin/tests/stub_tasks.h"
#include "tests/support/project/test_project.h"

namespace velmora {
namespace {

constexpr int kInputStub = 44;
constexpr int kCalcStub = 20;
constexpr int kOutputStub = 19;
constexpr int kHard = 1;

class ServedNode : public testing::Test {
protected:
    ServedNode() {
        // The paired link tasks that a new node comes with would need programs of their own.
        for (const int pairedKind : {55, 56, 86, 87})
            project.Delete("CFG_TASKS", {{"NODE_ID", nodeId}, {"TASK_ID", pairedKind}});
        AddStub(kOutputStub, TaskGroup::Output);
        AddStub(kCalcStub, TaskGroup::Calc);
        AddStub(kInputStub, TaskGroup::Input);
        project.Apply();

        NodeConfig config{nodeId};
        config.projectGuid = project.Guid();
        TestNodeOptions options{.servers = "127.0.0.1", .start = false};
        for (const std::string& line : Lines(project, StrPrintf("SELECT TASK_ID FROM CFG_TASKS WHERE CONFIG_ID = 0 "
                                                                "AND NODE_ID = %d",
                                                                nodeId))) {
            const int kind = std::stoi(line);
            options.taskCommands[kind] = StrPrintf("iostub -A$(ADM_ID) -t%d", kind);
        }
        node.emplace(config, options);
        node->Launch();
        EXPECT_TRUE(node->WaitUntilRunning()) << node->Administrator().Errors();
        // Once subscribed, the watch has the node load what was applied since its first load and switch it in; a
        // task stopped or killed before that switch-in would hold it up.
        EXPECT_TRUE(WaitUntil([&] {
            const std::string journal = node->Journal();
            const std::size_t watching =
                journal.find("Watching project changes, asking for those applied since the load");
            return watching != std::string::npos &&
                   journal.find("runtimeadmin: Configuration is loaded", watching) != std::string::npos &&
                   node->Task(kTaskKindAdministrator).status == TaskStatus::Ready;
        })) << node->Journal();
    }

    void AddStub(int kind, TaskGroup group) {
        project.AddTask(nodeId, kind,
                        {{"GROUP_ID", static_cast<std::int32_t>(group)}, {"WAIT_MODE", kHard}, {"WAIT_TIME", 5}});
    }

    // Applied without telling the nodes.
    std::string ApplyQuietly() {
        std::string applyGuid = CreateGUIDText();
        project.Database().AS_Execute("PROC_CFG_APPLY", {.params = {{"APPLY_GUID", applyGuid},
                                                                    {"APPLY_TIME", DtGetUtcTime()},
                                                                    {"APPLY_USER", project.Database().UserName()},
                                                                    {"APPLY_COMMENT", std::string{}}}});
        return applyGuid;
    }

    [[nodiscard]] bool WaitForSwitchIn(const std::string& applyGuid) {
        return WaitUntil([&] {
            return node->Shm().header->lastApplyGuid.View() == applyGuid &&
                   node->Task(kTaskKindAdministrator).status == TaskStatus::Ready;
        });
    }

    ProjectBuilder project{FreshProject()};
    const std::int32_t nodeId = project.AddNode("plc");
    std::optional<TestNode> node;
};

TEST_F(ServedNode, TasksGetWorkInGroupOrderAndASecondStartIsRefused) {
    const std::string journal = node->Journal();
    EXPECT_TRUE(Contains(journal, StrPrintf("Validating node ID %d\n", nodeId))) << journal;
    EXPECT_TRUE(Contains(journal, "configloader: Configuration is loaded")) << journal;
    HeldProcess frozen{ProcessOf(*node, kCalcStub).Id()};
    ASSERT_TRUE(frozen);
    ASSERT_TRUE(WaitUntil([&] { return node->Task(kCalcStub).hintTime > 100; }));
    const int turns = node->Task(kCalcStub).cycleCount;
    EXPECT_EQ(node->Task(kInputStub).cycleCount, turns);
    EXPECT_EQ(node->Task(kOutputStub).cycleCount, turns - 1);
    ASSERT_TRUE(frozen.Continue());

    const ProgramResult second =
        RunProgram({"runtimeadmin", "-S127.0.0.1", "-P" + project.Guid(), "-TCopy", StrPrintf("-N%d", nodeId)});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(Contains(second.errors, "already running.\n")) << second.errors;
    node->WaitCycles();
}

TEST_F(ServedNode, AnnouncedChangesAreSwitchedInAndTheLoaderStopsItWithoutATrace) {
    const Process untouched = ProcessOf(*node, kInputStub);
    const Process killed = ProcessOf(*node, kOutputStub);
    killed.Kill();
    ASSERT_TRUE(killed.WaitForEnd(kPatience));
    EXPECT_TRUE(WaitUntil([&] { return ProcessOf(*node, kOutputStub).IsRunning(); })) << "a dead task comes back";

    project.AddPoint("Announced", {{"NODE_ID", nodeId}, {"START_VALUE", 5}});
    const std::string announced = ApplyQuietly();
    // The node's watch registers soon after its start; a notice sent before that would be lost.
    ASSERT_TRUE(WaitUntil([&] { return !project.Database().Forceupdate().empty(); })) << node->Journal();
    ASSERT_TRUE(WaitForSwitchIn(announced)) << node->Journal();
    EXPECT_EQ(node->Value("Announced"), 5);
    EXPECT_EQ(node->Task(kInputStub).processId, untouched.Id());
    EXPECT_TRUE(ProcessOf(*node, kOutputStub).IsRunning());

    project.AddPoint("Forced", {{"NODE_ID", nodeId}, {"START_VALUE", 7}});
    const std::string quiet = ApplyQuietly();
    node->WaitCycles(3);
    EXPECT_NE(node->Shm().header->lastApplyGuid.View(), quiet);
    ASSERT_EQ(RunProgram({"forceupdate", node->AdmOption()}).exitCode, 0);
    ASSERT_TRUE(WaitForSwitchIn(quiet)) << node->Journal();
    EXPECT_EQ(node->Value("Forced"), 7);
    EXPECT_EQ(node->Task(kInputStub).processId, untouched.Id());

    std::vector<Process> processes;
    processes.push_back(Process::Open(node->Administrator().Id()));
    for (const int kind : {kInputStub, kCalcStub, kOutputStub, kTaskKindConfigLoader, kTaskKindDebugJournal}) {
        processes.push_back(ProcessOf(*node, kind));
    }
    const std::string ownObjects = VelGetObjectName(node->AdmId(), "");
    EXPECT_EQ(RunProgram({"velmora", "-K", node->AdmOption()}).exitCode, 0);
    for (const Process& process : processes) EXPECT_TRUE(process.WaitForEnd(kPatience));
    for (const auto& object : std::filesystem::directory_iterator{ObjectFolder()}) {
        EXPECT_FALSE(object.path().filename().string().starts_with(ownObjects)) << object.path();
    }
}

TEST_F(ServedNode, LoadsItsUsersPasswordsOfTheNewFormAndTheOld) {
    constexpr std::int32_t kAnyHour = 0xFFFFFF;
    const std::string older = PasswdToStr(PasswdInit(kPasswdSaltedMd5, PasswordDigest("old"), NewSalt()));
    project.Insert(
        "CFG_USERS",
        {{"USER_NAME", "anna"}, {"USER_TYPE", 1}, {"PASSWD", StoredPassword("new")}, {"TIME_MASK", kAnyHour}});
    project.Insert("CFG_USERS", {{"USER_NAME", "boris"}, {"USER_TYPE", 1}, {"PASSWD", older}, {"TIME_MASK", kAnyHour}});
    const std::string applied = ApplyQuietly();
    ASSERT_TRUE(WaitUntil([&] { return !project.Database().Forceupdate().empty(); })) << node->Journal();
    ASSERT_TRUE(WaitForSwitchIn(applied)) << node->Journal();

    const std::span<const UserRecord> users = node->Shm().users;
    EXPECT_GT(ShmFindUser(users, "anna", PasswordDigest("new")), 0);
    EXPECT_GT(ShmFindUser(users, "boris", PasswordDigest("old")), 0);
    EXPECT_EQ(ShmFindUser(users, "anna", PasswordDigest("old")), kLogonRefused);
}

}  // namespace
}  // namespace velmora
