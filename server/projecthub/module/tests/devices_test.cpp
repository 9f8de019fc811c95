// The rule of devices, through the real server.
#include "platform/firebird/statement.h"
#include "tests/support/project/test_project.h"

namespace velmora {
namespace {

using testing::ElementsAre;

class Devices : public testing::Test {
protected:
    Columns Device(std::int32_t parent, const Columns& columns) const {
        Columns device{{"NODE_ID", node}, {"PARENT_ID", parent}, {"IE_TYPE", 1}, {"HW_TYPE", 7}, {"HW_NAME", "kind"}};
        for (const auto& [name, value] : columns.Items()) device.Set(name, value);
        return device;
    }

    Columns Numbered(std::int32_t parent, int autoIndex, int start, int width = 1, int ioType = 1) const {
        return Device(parent, {{"INDEX_TYPE", 1},
                               {"F_AUTOINDEX", autoIndex},
                               {"N_INDEX", start},
                               {"N_INDEX_SIZE", width},
                               {"IO_TYPE", ioType}});
    }

    Columns Named(std::int32_t parent, int autoIndex, const std::string& start) const {
        return Device(parent, {{"INDEX_TYPE", 2}, {"F_AUTOINDEX", autoIndex}, {"S_INDEX", start}});
    }

    std::int32_t Add(std::int32_t parent, const Columns& columns = {}) {
        return project.Insert("CFG_DEVICES", Device(parent, columns));
    }

    std::vector<std::string> Children(std::int32_t parent, const std::string& columns) {
        return Lines(project, "SELECT " + columns +
                                  " FROM CFG_DEVICES WHERE CONFIG_ID = 1 AND COALESCE(PARENT_ID, 0) = " +
                                  std::to_string(parent) + " ORDER BY DEVICE_ID");
    }

    // A register written past the server, as another client's connection would.
    void InsertOutside(SqlTransaction& writing, std::int32_t parent, int address) const {
        ExecuteSql(writing,
                   "INSERT INTO CFG_DEVICES (CONFIG_ID, NODE_ID, DEVICE_ID, DEVICE_NO, PARENT_ID, IE_TYPE, HW_TYPE, "
                   "INDEX_TYPE, N_INDEX, IO_TYPE) VALUES (1, ?, 900, 900, ?, 1, 7, 1, ?, 1)",
                   {node, parent, address});
    }

    ProjectBuilder project{FreshProject()};
    const std::int32_t node = project.AddNode("plc");
};

TEST_F(Devices, TextAddressesAreCountedOn) {
    project.InsertAll("CFG_DEVICES", {Named(kNoParent, 0, "COM3"), Named(kNoParent, 5, "COM1"),
                                      Named(kNoParent, 6, "COM1"), Named(kNoParent, 6, "Dev009"),
                                      Named(kNoParent, 6, "Dev009"), Named(kNoParent, 6, "10.0.0.9:502"),
                                      Named(kNoParent, 6, "10.0.0.9:502"), Named(kNoParent, 6, "10.0.0.9:502")});
    EXPECT_THAT(Children(kNoParent, "S_INDEX"), ElementsAre("COM3", "COM4", "COM1", "Dev009", "Dev0010", "10.0.0.9:502",
                                                            "10.0.0.10:502", "10.0.0.11:502"));
}

TEST_F(Devices, NumbersStepOverTheWidthOfWhatIsInTheWayWhetherInOnePacketOrMany) {
    for (const bool together : {true, false}) {
        const int line = Add(kNoParent);
        const std::vector<Columns> rows{
            Numbered(line, 0, 10, 4), Numbered(line, 2, 11, 2),    Numbered(line, 2, 10, 2),    Numbered(line, 2, 8, 2),
            Numbered(line, 2, 8, 2),  Numbered(line, 4, 10, 1, 2), Numbered(line, 3, 99, 1, 2), Numbered(line, 6, 10)};
        if (together) project.InsertAll("CFG_DEVICES", rows);
        for (std::size_t i = 0; !together && i < rows.size(); ++i) project.Insert("CFG_DEVICES", rows[i]);
        EXPECT_THAT(Children(line, "N_INDEX"), ElementsAre("10", "15", "18", "8", "20", "10", "11", "14"));
    }
}

// The server keeps a parent's children from one packet to the next; what changed them since, from anywhere, counts.
TEST_F(Devices, WhatOtherPacketsDidToTheSiblingsCounts) {
    const int line = Add(kNoParent);
    const int first = project.Insert("CFG_DEVICES", Numbered(line, 0, 10));
    project.Insert("CFG_DEVICES", Numbered(line, 0, 11));
    project.Delete("CFG_DEVICES", {{"DEVICE_ID", first}});
    {
        SqlConnection outside{{.database = project.DatabaseName()}};
        SqlTransaction writing{outside, TransactionMode::ReadWrite};
        InsertOutside(writing, line, 12);
        writing.Commit();
    }
    EXPECT_EQ(RefusalOf([&] {
                  project.InsertAll("CFG_DEVICES", {Numbered(line, 0, 13), Numbered(7777, 0, 1)});
              }),
              kRecordNotFoundText);
    project.InsertAll("CFG_DEVICES", std::vector<Columns>(3, Numbered(line, 2, 10)));
    EXPECT_THAT(Children(line, "N_INDEX"), ElementsAre("11", "10", "13", "14", "12"));
}

// Another client's transaction may commit after this server has gone on with packets of its own: its devices still
// stand in the way of an address found for a new one.
TEST_F(Devices, ASiblingThatAnotherClientCommitsLateIsSeen) {
    const int line = Add(kNoParent);
    project.Insert("CFG_DEVICES", Numbered(line, 2, 10));
    SqlConnection outside{{.database = project.DatabaseName()}};
    SqlTransaction writing{outside, TransactionMode::ReadWrite};
    InsertOutside(writing, line, 11);
    for (int i = 0; i < 4; ++i) project.Insert("CFG_DEVICES", Numbered(line, 2, 20));
    writing.Commit();
    project.Insert("CFG_DEVICES", Numbered(line, 2, 10));
    EXPECT_THAT(Children(line, "N_INDEX"), ElementsAre("10", "20", "21", "22", "23", "12", "11"));
}

TEST_F(Devices, ModbusRegistersAreTypedByTheirAddress) {
    struct Case {
        std::string options;
        int address;
        int given;
        std::string stored;
    };
    const Case cases[] = {{"AddrMode=5", 40001, 3, "4"}, {"AddrMode=5", 40001, 5, "5"}, {"", 10001, 3, "1"},
                          {"", 20001, 3, "3"},           {"AddrMode=7", 30001, 3, "4"}, {"AddrMode=4", 3001, 3, "4"},
                          {"AddrMode=6", 40001, 3, "1"}};
    for (const auto& [options, address, given, stored] : cases) {
        const int group = Add(Add(kNoParent, {{"HW_TYPE", 13}, {"OPTIONS", options}}), {{"HW_TYPE", 1006}});
        Add(group, {{"HW_TYPE", 1100}, {"INDEX_TYPE", 1}, {"N_INDEX", address}, {"DA_TYPE", given}});
        EXPECT_THAT(Children(group, "DA_TYPE"), ElementsAre(stored)) << options << ' ' << address;
    }
}

// A new register counts on within the table of its first digit: after an input register, a holding register starts at
// 40001 and not next to it. Reads and writes of one table share their addresses.
TEST_F(Devices, ARegisterFindsItsFreeAddressInItsOwnTable) {
    struct Case {
        std::string options;
        int coil, discrete, input, holding;  // the first address of each table
    };
    for (const Case& mode : {Case{"", 1, 10001, 30001, 40001}, Case{"AddrMode=6", 1, 100001, 300001, 400001}}) {
        const int unit = Add(kNoParent, {{"HW_TYPE", 13}, {"OPTIONS", mode.options}});
        const std::pair<int, int> made[] = {{mode.input, 1},   {mode.holding, 1}, {mode.holding, 1},
                                            {mode.input, 1},   {mode.coil, 1},    {mode.discrete, 1},
                                            {mode.holding, 2}, {mode.coil, 2},    {mode.holding, 2}};
        for (const auto& [address, ioType] : made) {
            Columns row = Numbered(unit, 3, address, 1, ioType);
            row.Set("HW_TYPE", 1100);
            project.Insert("CFG_DEVICES", row);
        }
        const auto at = [](int first, int step) { return std::to_string(first + step); };
        EXPECT_THAT(Children(unit, "N_INDEX"), ElementsAre(at(mode.input, 0), at(mode.holding, 0), at(mode.holding, 1),
                                                           at(mode.input, 1), at(mode.coil, 0), at(mode.discrete, 0),
                                                           at(mode.holding, 0), at(mode.coil, 0), at(mode.holding, 1)))
            << mode.options;
    }
}

TEST_F(Devices, EachKindOfExclusivenessRefusesATwin) {
    const std::pair<int, std::string> cases[] = {
        {1, "Узел \"plc\" может иметь только одно устройство ввода-вывода \"kind\""_cp},
        {2, "Устройство \"line\" может иметь только одно устройство \"kind\""_cp},
        {3, "Устройство \"line\" может иметь только одно устройство \"kind (5)\""_cp},
        {4, "Устройство \"line\" может иметь только одно устройство вывода с адресом \"5\""_cp},
        {5, "Устройство \"line\" может иметь только одно устройство с номером \"5\""_cp},
    };
    for (const auto& [rule, refusal] : cases) {
        const int line = Add(kNoParent, {{"DEVICE_NAME", "line"}});
        Columns twin{{"F_EXCLUSIVE", rule}, {"INDEX_TYPE", 1}, {"N_INDEX", 5}, {"IO_TYPE", 2}};
        Add(line, twin);
        EXPECT_EQ(RefusalOf([&] { Add(line, twin); }), refusal);
        twin.Set("N_INDEX", 6);
        EXPECT_EQ(RefusalOf([&] { Add(line, twin); }).empty(), rule >= 3) << rule;
    }
}

TEST_F(Devices, MovingAndReaddressingAreCheckedButRenamingIsNot) {
    const Columns single{{"F_EXCLUSIVE", 2}, {"INDEX_TYPE", 1}, {"N_INDEX", 5}};
    const int line = Add(kNoParent, {{"HW_TYPE", 2}});
    const Columns key{{"DEVICE_ID", Add(line, single)}};
    const auto change = [&](const Columns& changes) {
        return RefusalOf([&] { project.Update("CFG_DEVICES", key, changes); });
    };
    Add(kNoParent);
    EXPECT_EQ(change({{"PARENT_ID", Variant::Null()}}), "Узел \"plc\" может иметь только одно устройство \"kind\""_cp);
    EXPECT_EQ(change({{"N_INDEX", 6}}), "");
    EXPECT_THAT(Children(line, "N_INDEX, S_INDEX"), ElementsAre("6 6"));
    EXPECT_EQ(change({{"S_INDEX", "9"}}), "");
    EXPECT_THAT(Children(line, "N_INDEX, S_INDEX"), ElementsAre("6 0"));

    Add(line);
    EXPECT_EQ(change({{"DEVICE_NAME", "renamed"}}), "");
    EXPECT_NE(change({{"N_INDEX", 7}}), "");
}

}  // namespace
}  // namespace velmora
