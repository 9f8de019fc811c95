// The configuration check of a project built with known faults writes the text kept beside this test.
#include "desktop/workbench/server/tests/module_fixture.h"
#include "platform/base/format.h"
#include "platform/os/embedded_file.h"

namespace velmora {

std::span<const EmbeddedFile> GoldenTexts();

namespace {

constexpr std::int32_t kController = 1, kOperatorStation = 2, kLinux = 0;
constexpr std::int32_t kLimitEvent = 3, kStateEvent = 4;
constexpr std::int32_t kModbus = 13, kGateway = 19, kGroup = 1006, kRegister = 1100;
constexpr std::int32_t kInput = 1, kOutput = 2, kDint = 2, kInt = 4, kReal = 5;

std::string Golden(std::string_view name) {
    for (const EmbeddedFile& file : GoldenTexts()) {
        if (file.name.ends_with(name)) return std::string{file.contents};
    }
    return {};
}

class Check : public ModuleTest {
protected:
    Check() {
        module.Services.output = [this](const std::string& line) { output += line + "\r\n"; };
        const std::int32_t plc = module.NewNode(kController, kLinux, "plc");
        module.AddNodeTypeTasks(plc, kController);
        const std::int32_t hmi = module.NewNode(kOperatorStation, kLinux, "hmi");
        module.AddNodeTypeTasks(hmi, kOperatorStation);
        const std::int32_t twin = module.NewNode(kController, kLinux, "twin");
        module.AddNodeTypeTasks(twin, kController);
        project.Update("CFG_NODES", {{"NODE_ID", plc}}, {{"ENVIRONMENT", "DataPort=9000"}});
        project.Update("CFG_NODES", {{"NODE_ID", twin}}, {{"ENVIRONMENT", "DataPort=9000"}, {"CYCLE_SIZE", 5}});
        project.Update("CFG_NODES", {{"NODE_ID", hmi}},
                       {{"TCP_A1", ""}, {"TCP_B1", "10.0.0.9"}, {"TCP_B2", "10.0.0.9"}});

        project.AddPoint("Насос A"_cp, {{"NODE_ID", plc}});
        project.AddPoint("upside", {{"EU_MIN", 10}, {"EU_MAX", 0}});
        project.AddPoint("wide", {{"DEADBAND", 150}, {"ZONE_AL", -150}, {"F_AB_MONO", 1}, {"F_AB_REPL", 1}});
        const std::int32_t level = module.NewPoint(1, 3, "level");
        const std::int32_t lonely = module.NewEvent(kStateEvent, "lonely");
        const std::int32_t alarm = module.NewEvent(kLimitEvent, "alarm");
        module.RefreshDataSet(module.DataSet("CFG_CONDITIONS"));
        module.AddDefaultConditions(alarm, kLimitEvent);
        module.SetEventSourcePoint(alarm, level);
        module.SetEventStatePoint(lonely, level);
        module.SetEventStatePoint(alarm, level);
        module.OpenProject();
    }

    std::string output;  // as the output pane receives it, one line after another
};

TEST_F(Check, KnownFaultsGiveTheKeptTextWithItsSummary) {
    ConfigCheckCounts counts;
    EXPECT_FALSE(module.CheckConfiguration(counts));
    EXPECT_EQ(ToUtf8(ReplaceStr(output, "\r\n", "\n")), Golden("config_check.txt"));
    EXPECT_GT(counts.warnings, 0);
}

TEST_F(Check, WithoutWarningsNoneIsWrittenOrCounted) {
    module.Services.showWarnings = false;
    ConfigCheckCounts counts;
    module.CheckConfiguration(counts);
    EXPECT_EQ(counts.warnings, 0);
    EXPECT_THAT(output, testing::Not(testing::HasSubstr("ПРЕДУПРЕЖДЕНИЕ"_cp)));
    EXPECT_THAT(output, testing::HasSubstr("ОШИБКА"_cp));
    EXPECT_THAT(output, testing::HasSubstr(", предупреждений 0, "_cp));
}

// The conditions of an alarm-zone event show the limits of their point: only those the point lacks are missing.
TEST_F(ModuleTest, ZoneConditionsTakeTheLimitsOfTheirPoint) {
    constexpr std::int32_t kZoneEvent = 5;
    std::string output;
    module.Services.output = [&output](const std::string& line) { output += line + "\r\n"; };
    const std::int32_t level =
        project.AddPoint("level", {{"HH_LIMIT", 95}, {"H_LIMIT", 85}, {"L_LIMIT", 15}, {"LL_LIMIT", 5}});
    const std::int32_t alarm = module.NewEvent(kZoneEvent, "alarm");
    module.RefreshDataSet(module.DataSet("CFG_CONDITIONS"));
    module.AddDefaultConditions(alarm, kZoneEvent);
    module.SetEventSourcePoint(alarm, level);
    module.OpenProject();
    ConfigCheckCounts counts;
    module.CheckConfiguration(counts);
    const std::string missing = "Не указано значение предела для условия "_cp;
    std::vector<std::string> named;
    for (std::size_t at = output.find(missing); at != std::string::npos; at = output.find(missing, at + 1)) {
        named.push_back(output.substr(at + missing.size(), output.find('\r', at) - at - missing.size()));
    }
    EXPECT_THAT(named, testing::ElementsAre("\"Предел HHH\""_cp, "\"Предел LLL\""_cp));
}

// Register numbers as the address mode of their Modbus device reads them: a LONG takes two numbers, reads and writes
// are counted apart, a group is looked through to its device, and a unit address of 0 cannot have reads.
TEST_F(ModuleTest, RegistersOfModbusDevicesAreNumberedByTheirAddressMode) {
    std::string output;
    module.Services.output = [&output](const std::string& line) { output += line + "\n"; };
    const std::int32_t node = project.AddNode("plc");
    const auto device = [&](std::int32_t parent, std::int32_t hwType, const std::string& name, std::int32_t index,
                            const std::string& options = {}) {
        return project.AddDevice(node, parent, 1,
                                 {{"DEVICE_NAME", name},
                                  {"HW_TYPE", hwType},
                                  {"IE_TYPE", 1},
                                  {"INDEX_TYPE", 1},
                                  {"N_INDEX", index},
                                  {"OPTIONS", options},
                                  {"DA_TYPE", kInt},
                                  {"IO_TYPE", kInput}});
    };
    const auto register_ = [&](std::int32_t parent, const std::string& name, std::int32_t index,
                               std::int32_t daType = kInt, std::int32_t ioType = kInput) {
        project.AddDevice(node, parent, 1,
                          {{"DEVICE_NAME", name},
                           {"HW_TYPE", kRegister},
                           {"IE_TYPE", 1},
                           {"INDEX_TYPE", 1},
                           {"N_INDEX", index},
                           {"DA_TYPE", daType},
                           {"IO_TYPE", ioType}});
    };
    const std::int32_t plain = device(kNoParent, kModbus, "plain", 1);
    register_(plain, "long", 40001, kDint);
    register_(plain, "after", 40002);
    register_(plain, "written", 40001, kInt, kOutput);  // a write beside a read of the same number
    register_(plain, "coil", 30001, kInt, kOutput);
    const std::int32_t seven = device(kNoParent, kModbus, "seven", 1, "AddrMode=7");
    const std::int32_t group = device(seven, kGroup, "group", 0);
    register_(group, "first", 40001, kDint);
    register_(group, "again", 40002);
    const std::int32_t six = device(kNoParent, kModbus, "six", 1, "AddrMode=6");
    register_(six, "wide", 400001, kDint);
    register_(six, "next", 400002);
    register_(six, "short", 40001);  // mode 6 reads this as 0X, number 40001
    const std::int32_t broadcast = device(kNoParent, kModbus, "broadcast", 0);
    register_(broadcast, "read", 40001);
    const std::int32_t gateway = device(kNoParent, kGateway, "gateway", 0);
    register_(gateway, "read", 40001);
    device(kNoParent, kModbus, "far", 256);
    module.OpenProject();
    ConfigCheckCounts counts;
    module.CheckConfiguration(counts);
    std::vector<std::string> registers;
    for (std::size_t at = 0, end; (end = output.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = output.substr(at, end - at);
        if (line.find("Устройство \"plc\\"_cp) != std::string::npos) registers.push_back(line);
    }
    EXPECT_THAT(registers,
                testing::ElementsAre(
                    "ОШИБКА: Устройство \"plc\\plain\\after\" - Номер регистра \"2\" уже используется другим "
                    "регистром. Пересечение номеров регистров одного типа не допускается."_cp,
                    "ОШИБКА: Устройство \"plc\\plain\\coil\" - Регистр типа \"3X\" не может быть регистром записи."_cp,
                    "ОШИБКА: Устройство \"plc\\seven\\group\\again\" - Номер регистра \"2\" уже используется другим "
                    "регистром. Пересечение номеров регистров одного типа не допускается."_cp,
                    "ОШИБКА: Устройство \"plc\\six\\next\" - Номер регистра \"2\" уже используется другим регистром. "
                    "Пересечение номеров регистров одного типа не допускается."_cp,
                    "ОШИБКА: Устройство \"plc\\broadcast\\read\" - Устройство Modbus с адресом 0 не может иметь "
                    "регистров чтения."_cp,
                    "ОШИБКА: Устройство \"plc\\far\" - Недопустимый адрес устройства \"256\", ожидается адрес от 0 "
                    "до 255."_cp));
}

// A point fed straight from an integer register and left at the new point's range 0 to 100 gets a hint that names
// the range; a range of its own, a conversion or a register of engineering values gets none.
TEST_F(ModuleTest, RawRegisterInTheNewPointRangeGetsAHint) {
    std::string output;
    module.Services.output = [&output](const std::string& line) { output += line + "\n"; };
    const std::int32_t node = project.AddNode("plc");
    const std::int32_t unit = project.AddDevice(
        node, kNoParent, 1, {{"DEVICE_NAME", "unit"}, {"HW_TYPE", kModbus}, {"INDEX_TYPE", 1}, {"N_INDEX", 1}});
    const auto register_ = [&](const std::string& name, std::int32_t index, std::int32_t daType) {
        return project.AddDevice(node, unit, 1,
                                 {{"DEVICE_NAME", name},
                                  {"HW_TYPE", kRegister},
                                  {"IE_TYPE", 1},
                                  {"INDEX_TYPE", 1},
                                  {"N_INDEX", index},
                                  {"DA_TYPE", daType},
                                  {"IO_TYPE", kInput}});
    };
    const std::int32_t counts16 = register_("counts", 40001, kInt);
    const std::int32_t counts32 = register_("long", 40002, kDint);
    const std::int32_t engineering = register_("float", 40004, kReal);
    const auto point = [&](const std::string& name, std::int32_t device, const Columns& changes) {
        Columns columns{{"NODE_ID", node}, {"DEVICE_ID", device}, {"DA_TYPE", kInt}};
        for (const auto& [field, value] : changes.Items()) columns.Set(field, value);
        project.AddPoint(name, columns);
    };
    point("raw", counts16, {});
    point("raw32", counts32, {{"DA_TYPE", kDint}});
    point("ranged", counts16, {{"EU_MAX", 1000}});
    point("scaled", counts16, {{"FUNC_1", 1}});
    point("direct", engineering, {{"DA_TYPE", kReal}});
    module.OpenProject();
    ConfigCheckCounts counts;
    module.CheckConfiguration(counts);
    std::vector<std::string> hinted;
    for (std::size_t at = 0, end; (end = output.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = output.substr(at, end - at);
        if (line.find("диапазон ТЕ точки от 0 до 100"_cp) != std::string::npos) hinted.push_back(line);
    }
    EXPECT_THAT(hinted, testing::ElementsAre(
                            "Подсказка: Точка \"raw\" - Значение регистра \"plc\\unit\\counts\" вводится в точку без "
                            "преобразования АЦП-ТЕ, а диапазон ТЕ точки от 0 до 100 задан по умолчанию. Укажите в "
                            "\"ТЕ мин.\" и \"ТЕ макс.\" диапазон значений регистра или задайте \"АЦП-ТЕ "
                            "преобразование\"."_cp,
                            testing::HasSubstr("\"raw32\""_cp)));
}

// A program writes its variables back into their points in every cycle, so a command to such a point lasts only while
// the program reads it and leaves it alone: the check names each scheme element and each command register of a data
// server that commands one, and keeps quiet about points that the program only reads, that a switched-off program
// writes, or that take no command.
TEST_F(ModuleTest, CommandsToAPointThatAProgramWritesAreNamed) {
    std::string output;
    module.Services.output = [&output](const std::string& line) { output += line + "\n"; };
    const std::int32_t node = project.AddNode("plc");
    const std::int32_t valve = project.AddPoint("VALVE", {{"NODE_ID", node}});
    const std::int32_t level = project.AddPoint("LEVEL", {{"NODE_ID", node}});
    const std::int32_t spare = project.AddPoint("SPARE", {{"NODE_ID", node}});
    // A program with one variable of each point: written (access 2 or 3), or only read (1).
    const auto program = [&](const std::string& name, const std::vector<std::pair<std::int32_t, int>>& bound) {
        std::string vars;
        for (std::size_t i = 0; i < bound.size(); ++i) {
            vars += Format(
                "      object TGlobalVar\r\n        PointId = %d\r\n        PointField = 44\r\n"
                "        PointAccess = %d\r\n        TypeNo = 3\r\n        VarName = 'V%d'\r\n      end\r\n",
                bound[i].first, bound[i].second, static_cast<int>(i));
        }
        const std::string text = Format(
            "object Program: TProgram\r\n  LangType = 3\r\n  SourceText.Strings = (\r\n    'PROGRAM %s'\r\n"
            "    'END_PROGRAM;')\r\n  SourceFormatVersion = 40001\r\n  ProgramName = '%s'\r\n"
            "  object TProgramTemplate\r\n    UnitKind = ukUser\r\n    UnitName = '%s'\r\n"
            "    object TLocalVarList\r\n%s    end\r\n  end\r\nend\r\n",
            name, name, name, vars);
        const std::int32_t id = project.Insert("CFG_PROGRAMS", {{"PROGRAM_NAME", name}, {"SRC", text}});
        project.Insert("CFG_PROGRAM_NODE", {{"PROGRAM_ID", id}, {"NODE_ID", node}});
        return id;
    };
    program("Control", {{valve, 3}, {level, 1}});
    const std::int32_t off = program("Standby", {{spare, 2}});
    project.Update("CFG_PROGRAM_NODE", {{"PROGRAM_ID", off}}, {{"F_DISABLED", 1}});
    const std::string scheme = Format(
        "object Plant: TScheme\r\n  object Slider: TMsTrackBar\r\n    object OnChangedPosition1: TOnChangedPosEvent\r\n"
        "      object Send: TVelSendElementPositionExecItem\r\n        DstPointId = %d\r\n      end\r\n"
        "      object SendLevel: TVelSendElementPositionExecItem\r\n        DstPointId = %d\r\n      end\r\n"
        "      object SendSpare: TVelSendElementPositionExecItem\r\n        DstPointId = %d\r\n      end\r\n"
        "    end\r\n  end\r\nend\r\n",
        valve, level, spare);
    // A scheme whose stored text is cut short is passed over, and the schemes after it are still read.
    const std::string broken = scheme.substr(0, scheme.find("DstPointId"));
    project.Insert("CFG_SCHEMES",
                   {{"SCHEME_NAME", "Broken"}, {"SCHEME_TYPE", 0}, {"SRC", broken}, {"COMPLETE_SRC", broken}});
    project.Insert("CFG_SCHEMES",
                   {{"SCHEME_NAME", "Plant"}, {"SCHEME_TYPE", 0}, {"SRC", scheme}, {"COMPLETE_SRC", scheme}});
    constexpr std::int32_t kServerPort = 12, kModbusServer = 7101;
    const std::int32_t port = project.AddDevice(node, kNoParent, kServerPort);
    const std::int32_t server = project.AddDevice(node, port, kModbusServer, {{"S_INDEX", "Server"}});
    constexpr std::int32_t kWrittenByMasters = 7142, kReadByMasters = 7127;
    const std::int32_t commanded = project.AddDevice(node, server, kWrittenByMasters, {{"N_INDEX", 40001}});
    const std::int32_t shown = project.AddDevice(node, server, kReadByMasters, {{"N_INDEX", 40002}});
    project.Update("CFG_POINTS", {{"POINT_ID", valve}}, {{"DEVICE_ID", commanded}});
    project.Update("CFG_POINTS", {{"POINT_ID", level}}, {{"DEVICE_ID", shown}});
    module.OpenProject();
    ConfigCheckCounts counts;
    module.CheckConfiguration(counts);
    std::vector<std::string> named;
    for (std::size_t at = 0, end; (end = output.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = output.substr(at, end - at);
        if (line.find("только если программа прочитает ее"_cp) != std::string::npos) named.push_back(line);
    }
    EXPECT_THAT(named,
                testing::ElementsAre(
                    "ПРЕДУПРЕЖДЕНИЕ: Точка \"VALVE\" - Устройство \"plc\\Сеть Ethernet\\Сервер Modbus TCP (Server)\\"
                    "Регистр хранения 4X INT\" принимает команды для точки, значение которой записывает программа "
                    "\"Control\". Программа в каждом цикле записывает в точку значение своей переменной, и команда "
                    "останется в силе, только если программа прочитает ее и не изменит."_cp,
                    "ПРЕДУПРЕЖДЕНИЕ: Точка \"VALVE\" - Мнемосхема \"Plant\" (элемент \"Slider\") подает команды на "
                    "точку, значение которой записывает программа \"Control\". Программа в каждом цикле записывает в "
                    "точку значение своей переменной, и команда останется в силе, только если программа прочитает ее и "
                    "не изменит."_cp));
}

}  // namespace
}  // namespace velmora
