#include "server/sql/tests/test_project.h"

namespace velmora {
namespace {

struct Rule {
    std::string statements;
    const char* message;
};

class ProjectRules : public Project {
protected:
    void ExpectRefusals(const std::vector<Rule>& rules) {
        Run(kSmallPlant);
        for (const Rule& rule : rules) {
            Run("SAVEPOINT BEFORE_RULE");
            EXPECT_EQ(Refusal(rule.statements), ToUtf8(rule.message)) << rule.statements;
            Run("ROLLBACK TO BEFORE_RULE");
        }
    }
};

std::string Edit(const std::string& table, const std::string& change, const std::string& condition = "1 = 1") {
    return "UPDATE CFG_" + table + " SET " + change + " WHERE CONFIG_ID = 1 AND " + condition + ";";
}

std::string Renumber(const std::string& table, const std::string& object, int number) {
    return Edit(table, object + "_NO = " + std::to_string(number), object + "_NO = 1");
}

TEST_F(ProjectRules, KeepEveryTableWithinItsLimit) {
    ExpectRefusals({
        {"INSERT INTO CFG_POINTS (CONFIG_ID, POINT_ID, POINT_NO, POINT_NAME, IO_TYPE, DA_TYPE) "
         "VALUES (1, 99, 101, 'p', 1, 1)",
         "Исчерпан лимит точек проекта"_cp},
        {Renumber("POINTS", "POINT", 100), "accepted"},
        {Renumber("NODES", "NODE", 33), "Исчерпан лимит узлов проекта"_cp},
        {Renumber("DEVICES", "DEVICE", 1001), "Исчерпан лимит устройств проекта"_cp},
        {Renumber("TASKS", "TASK", 513), "Исчерпан лимит задач проекта"_cp},
        {Renumber("PROGRAMS", "PROGRAM", 1001), "Исчерпан лимит программ проекта"_cp},
        {Renumber("SCHEMES", "SCHEME", 1001), "Исчерпан лимит мнемосхем проекта"_cp},
        {Renumber("MEDIA", "MEDIA", 1001), "Исчерпан лимит изображений и звуков проекта"_cp},
        {Renumber("AGGRS", "AGGR", 1001), "Исчерпан лимит папок проекта"_cp},
        {Renumber("ARCHIVES", "ARCHIVE", 65), "Исчерпан лимит архивов проекта"_cp},
        {Renumber("USERS", "USER", 101), "Исчерпан лимит пользователей проекта"_cp},
        {Renumber("GROUPS", "GROUP", 11), "Исчерпан лимит групп пользователей проекта"_cp},
        {Renumber("SEVERITY", "SEVERITY", 35), "Исчерпан лимит уровней важности событий проекта"_cp},
        {Renumber("EVENTS", "EVENT", 101), "Исчерпан лимит событий проекта"_cp},
        {Renumber("CONDITIONS", "CONDITION", 501), "Исчерпан лимит условий событий проекта"_cp},
        {Edit("PROGRAMS", "SIC_SIZE = 2097153"), "Исчерпан лимит суммарного размера кода программ проекта"_cp},
        {Edit("SCHEMES", "SRC_SIZE = 1048577"), "Исчерпан лимит суммарного размера кода мнемосхем проекта"_cp},
        {Edit("MEDIA", "FILE_SIZE = 4194304"), "accepted"},
        {Edit("MEDIA", "FILE_SIZE = 4194305"), "Исчерпан лимит суммарного размера изображений и звуков проекта"_cp},
        {"INSERT INTO CFG_CONFIGS (CONFIG_ID, CONFIG_NAME) VALUES (65537, 'c')",
         "Исчерпан лимит точек восстановления проекта"_cp},
        {"DELETE FROM SYS_MAX_ROWS", "Удаление записей из таблицы SYS_MAX_ROWS запрещено"_cp},
        {"UPDATE SYS_MAX_ROWS SET TABLE_ID = -TABLE_ID", "Изменение номеров таблиц запрещено"_cp},
    });
}

TEST_F(ProjectRules, KeepTreesFreeOfLoopsAndConfigurationsInPlace) {
    ExpectRefusals({
        {Edit("DEVICES", "PARENT_ID = DEVICE_ID"), "Устройство не может быть владельцем самого себя"_cp},
        {Edit("DEVICES", "PARENT_ID = 30", "DEVICE_ID = 10"),
         "Устройство не может принадлежать одному из своих дочерних устройств"_cp},
        {Edit("DEVICES", "PARENT_ID = 10", "DEVICE_ID = 30"), "accepted"},
        {Edit("AGGRS", "PARENT_ID = AGGR_ID"), "Папка не может быть владельцем самой себя"_cp},
        {Edit("AGGRS", "PARENT_ID = 20", "AGGR_ID = 10"),
         "Папка не может принадлежать одной из своих дочерних папок"_cp},
        {"DELETE FROM CFG_CONFIGS WHERE CONFIG_ID = 0", "Удаление встроенных конфигураций запрещено"_cp},
        {Edit("CONFIGS", "CONFIG_ID = 5"), "Изменение номера конфигурации запрещено"_cp},
        {"EXECUTE PROCEDURE PROC_CFG_COPY(9, 0, 0)", "Не найдена конфигурация-источник для копирования"_cp},
        {"EXECUTE PROCEDURE PROC_CFG_COPY(0, 9, 0)", "Не найдена конфигурация-назначение для копирования"_cp},
    });
}

TEST_F(ProjectRules, KeepBuiltInAccountsAndOneAdministrator) {
    const std::string disableBuiltIn = Edit("USERS", "F_DISABLED = 1", "USER_NO = 1");
    const std::string handOver = Edit("USERS", "USER_TYPE = 0", "USER_NO = 3") + disableBuiltIn;
    ExpectRefusals({
        {"DELETE FROM CFG_USERS WHERE CONFIG_ID = 1 AND USER_NO = 2",
         "Удаление встроенных учетных записей запрещено"_cp},
        {Edit("USERS", "USER_NAME = 'x'", "USER_NO = 2"), "Изменение встроенных учетных записей запрещено"_cp},
        {Edit("USERS", "DENY_MASK_1 = 1", "USER_NO = 1"),
         "Изменение разрешений учетной записи администратора запрещено"_cp},
        {disableBuiltIn, "Нельзя отключить последнюю активную учетную запись администратора"_cp},
        {handOver, "accepted"},
        {handOver + "DELETE FROM CFG_USERS WHERE CONFIG_ID = 1 AND USER_NO = 3",
         "Нельзя удалить последнюю активную учетную запись администратора"_cp},
        {handOver + Edit("USERS", "USER_TYPE = 1", "USER_NO = 3"),
         "Нельзя сделать обычной последнюю активную учетную запись администратора"_cp},
    });
}

}  // namespace
}  // namespace velmora
