// The check of an edited configuration for what no single record rule can see: addresses shared by nodes, parents
// and children of devices, Modbus register numbers, data types of points and devices, tasks that nodes need,
// programs, schemes, archives and events. Every finding is one line of output.
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "core/text/strings.h"
#include "desktop/common/runtime_names/type_conversion.h"
#include "desktop/iec/model/units/program.h"
#include "desktop/iec/model/units/program_text.h"
#include "desktop/iec/model/units/shared_points.h"
#include "desktop/mimic/actions/point_commands.h"
#include "desktop/workbench/server/record_rules.h"
#include "desktop/workbench/server/server_module.h"
#include "platform/base/format.h"
#include "platform/base/ident_map.h"
#include "platform/base/ini_file.h"
#include "platform/os/cp1251.h"
#include "platform/os/numbers.h"

namespace velmora {
namespace {

constexpr std::int32_t kOperatorNode = 2;
constexpr std::int32_t kDataSyncClient = 55, kDataSyncServer = 56, kVirtualMachine = 23, kOperatorStation = 33,
                       kArchiveLoader = 67;
constexpr std::int32_t kEthernet = 9, kModbusDevice = 13, kModbusAscii = 14, kModbusGateway = 19, kRegisterGroup = 1006,
                       kRegister = 1100;
constexpr std::int32_t kIoDevices = 1, kServerDevices = 2;
constexpr std::int32_t kInput = 1, kOutput = 2, kDiagnostic = 4;
constexpr std::int32_t kUpperSystems = 2;  // INFO_LEVEL
constexpr std::int32_t kDefaultUnit = 255, kLastUnit = 255;
constexpr std::int32_t kDefaultAddressMode = 5;
constexpr std::int32_t kLastRegister = 65535, kLastDoubleRegister = 65534;
constexpr std::int32_t kDint = 2, kInt = 4, kReal = 5, kBool = 1;
constexpr std::int32_t kReturnToNormal = 1, kBitSet = 15, kBitClear = 16;
constexpr double kWhole = 100;
constexpr std::int32_t kValueField = 44, kStatusField = 43;

constexpr TIdentMapEntry kNodeTypes[] = {{1, "Контроллер"_cp},
                                         {2, "АРМ Оператора"_cp},
                                         {3, "Архивный сервер"_cp},
                                         {4, "Сервер данных"_cp},
                                         {5, "Универсальный"_cp}};
constexpr TIdentMapEntry kCategories[] = {{1, "Ввод-вывод"_cp}, {2, "Сервер данных"_cp}};
constexpr TIdentMapEntry kIoTypes[] = {
    {1, "Входная"_cp}, {2, "Выходная"_cp}, {3, "Виртуальная"_cp}, {4, "Диагностическая"_cp}};
constexpr TIdentMapEntry kDataTypes[] = {{1, "BOOL"}, {2, "DINT"}, {3, "LREAL"},        {4, "INT"},
                                         {5, "REAL"}, {6, "TIME"}, {7, "DATE_AND_TIME"}};
constexpr TIdentMapEntry kLevels[] = {{0, "Локальный узел"_cp}, {1, "Узлы проекта"_cp}, {2, "Вышестоящие системы"_cp}};
constexpr TIdentMapEntry kConditionTypes[] = {
    {1, "Возврат к норме"_cp}, {2, "Предел HHH"_cp},          {3, "Предел HH"_cp},        {4, "Предел H"_cp},
    {5, "Предел NH"_cp},       {6, "Предел LLL"_cp},          {7, "Предел LL"_cp},        {8, "Предел L"_cp},
    {9, "Предел NL"_cp},       {10, "Скорость изменения"_cp}, {11, "Значение больше"_cp}, {12, "Значение меньше"_cp},
    {13, "Значение равно"_cp}, {14, "Значение не равно"_cp},  {15, "Бит установлен"_cp},  {16, "Бит снят"_cp}};

std::string Name(std::int32_t value, TIdentMap map) {
    return IntToIdentStr(value, map);
}

std::string FunctionText(std::int32_t function) {
    return function == 2 ? "y = B·x + C"_cp : "y = A·x·x + B·x + C"_cp;
}

struct CheckNode {
    std::int32_t nodeId, nodeType, nodeOs;
    std::string name, a1, a2, b1, b2;
    std::int32_t cycleSize;
    std::string environment;
};

struct CheckDevice {
    std::int32_t nodeId, deviceId, parentId;
    std::string deviceName, hwName;
    std::int32_t hwType, ieType, indexType, nIndex;
    std::string sIndex;
    std::int32_t taskId, ioType, ioDiag, daTypeIn, daTypeOut, daTypeVirt, daTypeDiag, ignorePointDa, pointId,
        ioDisabled, daType;
    double irMin, irMax;
    std::int32_t clbFunc;
    double kaA, kbA, kcA, kaB, kbB, kcB;
    std::string options;
};

struct CheckTask {
    std::int32_t nodeId, taskId;
    std::string name, description;
    std::int32_t pairId;
};

struct CheckPoint {
    std::int32_t nodeId, pointId;
    std::string name;
    std::int32_t daType, ioType, deviceId;
    double euMin, euMax;
    std::int32_t func1, func2;
    double kaA, kbA, kcA, kaB, kbB, kcB;
    std::int32_t infoLevel, abRepl, abMono;
    double deadband, grLimit, zoneKz, zoneOb, zoneAl;
};

std::string Cut(const std::string& text, std::size_t length) {
    return text.substr(0, length);
}

// Keys before any section of the options lines.
std::int32_t OptionOf(const std::string& options, std::string_view key, std::int32_t fallback) {
    const TMemIniFile ini{"[Options]\r\n" + options};
    return ini.ReadInteger("Options", key, fallback);
}

// A new numeric point gets the range 0 to 100; fed straight from an integer register, raw counts above 100 read as a
// short circuit of the sensor from the first cycle.
bool RawRegisterInDefaultRange(const CheckPoint& point, const CheckDevice& device) {
    constexpr double kNewPointEuMin = 0, kNewPointEuMax = 100;
    const bool integerRegister = device.hwType == kRegister && (device.daType == kInt || device.daType == kDint);
    return integerRegister && point.ioType == kInput && point.func1 == 0 && point.daType >= kDint &&
           point.daType <= kReal && point.euMin == kNewPointEuMin && point.euMax == kNewPointEuMax;
}

// A point field as one key.
std::int64_t FieldKey(std::int32_t pointId, std::int32_t field) {
    return (static_cast<std::int64_t>(pointId) << 32) | static_cast<std::uint32_t>(field);
}

// A command that reaches a point which a program writes is undone by the program: at the end of every run it writes
// its variable back into the point, whether it assigned it or not, and only a variable that it also reads carries the
// command on, until the program changes it.
struct Overwritten {
    std::string_view byScheme, byDevice;
};
constexpr Overwritten kValueOverwritten{
    "ПРЕДУПРЕЖДЕНИЕ: Точка \"%s\" - Мнемосхема \"%s\" (элемент \"%s\") подает команды на точку, значение которой "
    "записывает программа \"%s\". Программа в каждом цикле записывает в точку значение своей переменной, и команда "
    "останется в силе, только если программа прочитает ее и не изменит."_cp,
    "ПРЕДУПРЕЖДЕНИЕ: Точка \"%s\" - Устройство \"%s\" принимает команды для точки, значение которой записывает "
    "программа \"%s\". Программа в каждом цикле записывает в точку значение своей переменной, и команда останется в "
    "силе, только если программа прочитает ее и не изменит."_cp};
constexpr Overwritten kStatusOverwritten{
    "ПРЕДУПРЕЖДЕНИЕ: Точка \"%s\" - Мнемосхема \"%s\" (элемент \"%s\") подает команды на точку, статус которой "
    "записывает программа \"%s\". Программа в каждом цикле записывает в точку статус из своей переменной, и команда "
    "останется в силе, только если программа прочитает ее и не изменит."_cp,
    ""};

bool SameAddress(const std::string& a, const std::string& b) {
    return !a.empty() && !b.empty() && EqualsNoCase(a, b);
}

// Equal to the runtime's reading: 0 or more is already per cent, a negative amount is in engineering units.
std::int64_t PercentOfRange(double value, double range) {
    const double percent = value >= 0 ? value : std::fabs(value) / (range / kWhole);
    return RoundClamped<std::int64_t>(std::fabs(percent));
}

class ConfigurationCheck {
public:
    ConfigurationCheck(TVelServerModule& module, ConfigCheckCounts& counts) : module_(module), counts_(counts) {}

    bool Run();

private:
    template <class... Args>
    void Error(std::string_view format, const Args&... args) {
        ++counts_.errors;
        Write(Format(format, args...));
    }
    template <class... Args>
    void Warning(std::string_view format, const Args&... args) {
        if (!module_.Services.showWarnings) return;
        ++counts_.warnings;
        Write(Format(format, args...));
    }
    template <class... Args>
    void Hint(std::string_view format, const Args&... args) {
        if (!module_.Services.showHints) return;
        ++counts_.hints;
        Write(Format(format, args...));
    }
    void Write(const std::string& line) {
        if (module_.Services.output) module_.Services.output(line);
    }

    void Reopen(std::initializer_list<std::string_view> tables) {
        for (const std::string_view table : tables) module_.RefreshDataSet(module_.DataSet(table), true);
    }
    TClientDataSet2& Walk(std::string_view table) {
        TClientDataSet2& clone = module_.DataSet(table).GetDetailDataSet(1);
        clone.SetFiltered(false);
        clone.SetIndexFieldNames({});
        clone.First();
        return clone;
    }

    void TakeSnapshot();
    void CheckNodes();
    void CheckDevices();
    void CheckRegisters();
    void CheckPoints();
    void CheckTasks();
    void CheckPrograms();
    void CheckSchemes();
    void CheckArchives();
    void CheckEvents();
    void CheckUsers() { Write("Проверка пользователей..."_cp); }
    void CollectProgramWrites(const std::unordered_set<std::int32_t>& running);
    void CheckCommandedByDevices();
    void CheckCommandedBySchemes();
    const std::string* WritingProgram(std::int32_t pointId, std::int32_t field) const {
        const auto found = programWrites_.find(FieldKey(pointId, field));
        return found == programWrites_.end() ? nullptr : &found->second;
    }

    const CheckNode* NodeOf(std::int32_t id) const { return Find(nodes_, nodeIndex_, id); }
    const CheckDevice* DeviceOf(std::int32_t id) const { return Find(devices_, deviceIndex_, id); }
    const CheckPoint* PointOf(std::int32_t id) const { return Find(points_, pointIndex_, id); }
    std::string NodeName(std::int32_t id) const {
        const CheckNode* node = NodeOf(id);
        return node ? node->name : std::to_string(id);
    }
    std::string PointName(std::int32_t id) const {
        const CheckPoint* point = PointOf(id);
        return point ? point->name : std::to_string(id);
    }
    static std::string DeviceName(const CheckDevice& device) {
        return DeviceDisplayName(device.deviceName, device.hwName, device.indexType, device.nIndex, device.sIndex);
    }
    std::string DevicePath(std::int32_t id, int depth = 0) const;
    const CheckTask* CatalogueTask(std::int32_t id) const {
        const auto found = catalogueIndex_.find(id);
        return found == catalogueIndex_.end() ? nullptr : &catalogue_[found->second];
    }
    bool NodeHasTask(std::int32_t nodeId, std::int32_t taskId) const {
        return nodeTasks_.contains((static_cast<std::int64_t>(nodeId) << 32) | static_cast<std::uint32_t>(taskId));
    }
    void MissingTask(std::int32_t nodeId, std::int32_t taskId, std::string_view format, std::string_view extra = {}) {
        const CheckTask* task = CatalogueTask(taskId);
        const std::string name = task ? task->name : std::to_string(taskId);
        const std::string description = task ? task->description : std::to_string(taskId);
        Warning(format, NodeName(nodeId), name, description, extra);
    }
    bool SharePort(const CheckNode& a, const CheckNode& b) const;
    void CheckAddressUse(std::size_t index, const std::string& address, std::string_view network);
    std::int32_t UnitAddress(const CheckDevice& device) const;
    std::string SupportedType(const CheckDevice& device) const;

    template <class Row>
    static const Row* Find(const std::vector<Row>& rows, const std::unordered_map<std::int32_t, std::size_t>& index,
                           std::int32_t id) {
        const auto found = index.find(id);
        return found == index.end() ? nullptr : &rows[found->second];
    }
    template <class Row>
    static void IndexFirst(const std::vector<Row>& rows, std::int32_t Row::*key,
                           std::unordered_map<std::int32_t, std::size_t>& index) {
        index.reserve(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) index.emplace(rows[i].*key, i);
    }

    TVelServerModule& module_;
    ConfigCheckCounts& counts_;
    std::vector<CheckNode> nodes_;
    std::vector<CheckDevice> devices_;
    std::vector<CheckTask> tasks_, catalogue_;
    std::vector<CheckPoint> points_;
    std::unordered_map<std::int32_t, std::size_t> nodeIndex_, deviceIndex_, pointIndex_, catalogueIndex_;
    std::unordered_set<std::int64_t> nodeTasks_;
    // The point fields that the programs running on a node write, each with the first program's name.
    std::unordered_map<std::int64_t, std::string> programWrites_;
};

bool ConfigurationCheck::Run() {
    counts_ = {};
    const std::string database = module_.GetDatabase()->GetVersion("DATABASE");
    const std::string server = module_.GetAppServer()->GetVersionStr("FileVersion");
    Write("Загрузка конфигурации для проверки..."_cp);
    Reopen({"SYS_MAX_ROWS", "INF_NODES", "INF_TASKS", "INF_TASK_NODES", "INF_DEVICES", "INF_EU_FORMATS", "INF_EU_UNITS",
            "CFG_NODES", "CFG_TASKS", "CFG_DEVICES", "CFG_POINTS", "CFG_TIME_ZONE"});
    TakeSnapshot();
    CheckNodes();
    CheckDevices();
    CheckRegisters();
    CheckPoints();
    CheckTasks();

    struct Part {
        std::string_view database, server;
        std::initializer_list<std::string_view> tables;
        std::string_view hint;
        void (ConfigurationCheck::*check)();
    };
    const Part parts[] = {
        {"4.0.2",
         "4.0.2.225",
         {"CFG_STATUS_BITS", "CFG_PROGRAMS", "CFG_PROGRAM_NODE"},
         "Подсказка: Проверка программ не выполнена. "_cp,
         &ConfigurationCheck::CheckPrograms},
        {"4.0.9",
         "4.0.2.251",
         {"CFG_SCHEMES", "CFG_SCHEME_NODE"},
         "Подсказка: Проверка мнемосхем не выполнена. "_cp,
         &ConfigurationCheck::CheckSchemes},
        {"4.0.25", "4.0.7.299", {"CFG_AGGRS"}, {}, nullptr},
        {"4.0.33",
         "4.0.7.305",
         {"CFG_ARCHIVES"},
         "Подсказка: Проверка архивов не выполнена. "_cp,
         &ConfigurationCheck::CheckArchives},
        {"4.0.38",
         "4.0.8.409",
         {"CFG_USERS", "CFG_GROUPS"},
         "Подсказка: Проверка пользователей не выполнена. "_cp,
         &ConfigurationCheck::CheckUsers},
        {"4.0.51",
         "4.0.18.431",
         {"CFG_CONDITIONS", "CFG_EVENTS"},
         "Подсказка: Проверка событий не выполнена. "_cp,
         &ConfigurationCheck::CheckEvents},
    };
    for (const Part& part : parts) {
        const bool serverOld = StrCompareVersions(server, part.server) > 0;
        const bool databaseOld = StrCompareVersions(database, part.database) > 0;
        if (serverOld || databaseOld) {
            if (part.hint.empty()) continue;
            const std::string reason =
                serverOld ? Format(
                                "Сервер проектов имеет устаревшую версию (версия сервера %s, требуется версия %s "
                                "или выше)"_cp,
                                server, part.server)
                          : Format(
                                "База данных проекта имеет устаревшую версию (версия проекта %s, требуется версия "
                                "%s или выше)"_cp,
                                database, part.database);
            Hint("%s%s", part.hint, reason);
            continue;
        }
        Reopen(part.tables);
        if (part.check) (this->*part.check)();
    }
    Write(Format("Проверка конфигурации завершена: ошибок %d, предупреждений %d, подсказок %d"_cp, counts_.errors,
                 counts_.warnings, counts_.hints));
    return counts_.errors == 0;
}

void ConfigurationCheck::TakeSnapshot() {
    const auto integer = [](const TDataSet& rows, std::string_view name) { return GetFieldAsInteger(rows, name, 0); };
    const auto real = [](const TDataSet& rows, std::string_view name, double fallback = 0) {
        return GetFieldAsFloat(rows, name, fallback);
    };
    const auto text = [](const TDataSet& rows, std::string_view name, std::size_t length) {
        const TField* field = rows.FindField(name);
        return field ? Cut(field->AsString(), length) : std::string{};
    };
    for (TClientDataSet2& rows = Walk("CFG_NODES"); !rows.Eof(); rows.Next()) {
        nodes_.push_back({integer(rows, "NODE_ID"), integer(rows, "NODE_TYPE"), integer(rows, "NODE_OS"),
                          text(rows, "NODE_NAME", 32), text(rows, "TCP_A1", 16), text(rows, "TCP_A2", 16),
                          text(rows, "TCP_B1", 16), text(rows, "TCP_B2", 16), integer(rows, "CYCLE_SIZE"),
                          text(rows, "ENVIRONMENT", 255)});
    }
    for (TClientDataSet2& rows = Walk("CFG_DEVICES"); !rows.Eof(); rows.Next()) {
        devices_.push_back({integer(rows, "NODE_ID"),
                            integer(rows, "DEVICE_ID"),
                            integer(rows, "PARENT_ID"),
                            text(rows, "DEVICE_NAME", 32),
                            text(rows, "HW_NAME", 32),
                            integer(rows, "HW_TYPE"),
                            integer(rows, "IE_TYPE"),
                            integer(rows, "INDEX_TYPE"),
                            integer(rows, "N_INDEX"),
                            text(rows, "S_INDEX", 128),
                            integer(rows, "TASK_ID"),
                            integer(rows, "IO_TYPE"),
                            integer(rows, "IO_DIAG"),
                            integer(rows, "DA_TYPE_IN"),
                            integer(rows, "DA_TYPE_OUT"),
                            integer(rows, "DA_TYPE_VIRT"),
                            integer(rows, "DA_TYPE_DIAG"),
                            integer(rows, "F_IGNORE_POINT_DA"),
                            integer(rows, "POINT_ID"),
                            integer(rows, "F_IO_DISABLED"),
                            integer(rows, "DA_TYPE"),
                            real(rows, "IR_MIN"),
                            real(rows, "IR_MAX"),
                            integer(rows, "CLB_FUNC"),
                            real(rows, "KA_A"),
                            real(rows, "KB_A", 1),
                            real(rows, "KC_A"),
                            real(rows, "KA_B"),
                            real(rows, "KB_B", 1),
                            real(rows, "KC_B"),
                            text(rows, "OPTIONS", 255)});
    }
    for (TClientDataSet2& rows = Walk("CFG_TASKS"); !rows.Eof(); rows.Next()) {
        tasks_.push_back({integer(rows, "NODE_ID"), integer(rows, "TASK_ID"), text(rows, "TASK_NAME", 32),
                          text(rows, "DESCRIPTION", 128), integer(rows, "PAIR_ID")});
    }
    for (TClientDataSet2& rows = Walk("INF_TASKS"); !rows.Eof(); rows.Next()) {
        catalogue_.push_back({0, integer(rows, "TASK_ID"), text(rows, "TASK_NAME", 32), text(rows, "DESCRIPTION", 128),
                              integer(rows, "PAIR_ID")});
    }
    for (TClientDataSet2& rows = Walk("CFG_POINTS"); !rows.Eof(); rows.Next()) {
        points_.push_back({integer(rows, "NODE_ID"),   integer(rows, "POINT_ID"),   text(rows, "POINT_NAME", 32),
                           integer(rows, "DA_TYPE"),   integer(rows, "IO_TYPE"),    integer(rows, "DEVICE_ID"),
                           real(rows, "EU_MIN"),       real(rows, "EU_MAX"),        integer(rows, "FUNC_1"),
                           integer(rows, "FUNC_2"),    real(rows, "KA_A"),          real(rows, "KB_A", 1),
                           real(rows, "KC_A"),         real(rows, "KA_B"),          real(rows, "KB_B", 1),
                           real(rows, "KC_B"),         integer(rows, "INFO_LEVEL"), integer(rows, "F_AB_REPL"),
                           integer(rows, "F_AB_MONO"), real(rows, "DEADBAND"),      real(rows, "GR_LIMIT"),
                           real(rows, "ZONE_KZ"),      real(rows, "ZONE_OB"),       real(rows, "ZONE_AL")});
    }
    IndexFirst(nodes_, &CheckNode::nodeId, nodeIndex_);
    IndexFirst(devices_, &CheckDevice::deviceId, deviceIndex_);
    IndexFirst(points_, &CheckPoint::pointId, pointIndex_);
    IndexFirst(catalogue_, &CheckTask::taskId, catalogueIndex_);
    for (const CheckTask& task : tasks_) {
        nodeTasks_.insert((static_cast<std::int64_t>(task.nodeId) << 32) | static_cast<std::uint32_t>(task.taskId));
    }
}

std::string ConfigurationCheck::DevicePath(std::int32_t id, int depth) const {
    const CheckDevice* device = DeviceOf(id);
    if (!device || depth > static_cast<int>(devices_.size())) return std::to_string(id);
    const std::string head = device->parentId != 0 ? DevicePath(device->parentId, depth + 1) : NodeName(device->nodeId);
    return head + module_.Services.deviceDelimiter + DeviceName(*device);
}

bool ConfigurationCheck::SharePort(const CheckNode& a, const CheckNode& b) const {
    for (const std::string_view key : {"DataPort", "EventPort", "DirectPort"}) {
        const std::int32_t port = OptionOf(a.environment, key, 0);
        if (port != 0 && port == OptionOf(b.environment, key, 0)) return true;
    }
    return false;
}

void ConfigurationCheck::CheckAddressUse(std::size_t index, const std::string& address, std::string_view network) {
    const CheckNode& node = nodes_[index];
    for (std::size_t later = index + 1; later < nodes_.size(); ++later) {
        const CheckNode& other = nodes_[later];
        const bool equal = SameAddress(address, other.a1) || SameAddress(address, other.a2) ||
                           SameAddress(address, other.b1) || SameAddress(address, other.b2);
        if (!equal || !SharePort(node, other)) continue;
        Error(
            "ОШИБКА: Узел \"%s\" - IP-адрес %s \"%s\" уже используется узлом \"%s\". Измените IP-адрес или задайте "
            "для этих узлов разные номера портов (см. параметры DataPort, EventPort, DirectPort)."_cp,
            node.name, network, address, other.name);
        return;
    }
}

void ConfigurationCheck::CheckNodes() {
    Write("Проверка узлов..."_cp);
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const CheckNode& node = nodes_[i];
        if (node.nodeType != kOperatorNode && node.a1.empty()) {
            Error("ОШИБКА: Узел \"%s\" - Для узла типа \"%s\" должен быть указан IP-адрес %s."_cp, node.name,
                  Name(node.nodeType, kNodeTypes), "K1");
        }
        if (SameAddress(node.a1, node.b1) || SameAddress(node.a1, node.b2)) {
            Error("ОШИБКА: Узел \"%s\" - IP-адреса К1 и К2 узла не должны совпадать."_cp, node.name);
        }
        if (SameAddress(node.a1, node.a2) || SameAddress(node.a1, node.b2) || SameAddress(node.b1, node.b2) ||
            SameAddress(node.a2, node.b1)) {
            Error("ОШИБКА: Узел \"%s\" - Основной и резервный IP-адреса узла не должны совпадать."_cp, node.name);
        }
        CheckAddressUse(i, node.a1, "K1");
        CheckAddressUse(i, node.a2, "K1");
        if (!node.a2.empty() && node.a1.empty()) {
            Error("ОШИБКА: Узел \"%s\" - Не указан основной IP-адрес %s."_cp, node.name, "K1");
        }
        if (!node.b2.empty() && node.b1.empty()) {
            Error("ОШИБКА: Узел \"%s\" - Не указан основной IP-адрес %s."_cp, node.name, "K2");
        }
        CheckAddressUse(i, node.b1, "K2");
        CheckAddressUse(i, node.b2, "K2");
        if (node.cycleSize < 10) {
            Error("ОШИБКА: Узел \"%s\" - Длительность рабочего цикла не указана или менее 10 мс."_cp, node.name);
        }
        if (nodes_.size() > 1) {
            for (const std::int32_t task : {kDataSyncClient, kDataSyncServer}) {
                if (NodeHasTask(node.nodeId, task)) continue;
                MissingTask(node.nodeId, task,
                            "ПРЕДУПРЕЖДЕНИЕ: Узел \"%s\" - Задача \"%s\" (%s) отсуствует в списке задач узла. Добавьте "
                            "задачу в список, чтобы включить синхронизацию данных этого узла с другими узлами "
                            "проекта."_cp);
            }
        }
    }
}

std::string ConfigurationCheck::SupportedType(const CheckDevice& device) const {
    const std::int32_t flags[] = {device.daTypeIn, device.daTypeOut, device.daTypeVirt, device.daTypeDiag};
    for (int type = 0; type < 4; ++type) {
        if (flags[type] != 0) return Name(type + 1, kIoTypes);
    }
    return {};
}

void ConfigurationCheck::CheckDevices() {
    Write("Проверка устройств..."_cp);
    for (const CheckDevice& device : devices_) {
        const std::string path = DevicePath(device.deviceId);
        if (device.parentId != 0) {
            if (const CheckDevice* parent = DeviceOf(device.parentId)) {
                if (parent->nodeId != device.nodeId) {
                    Error(
                        "ОШИБКА: Устройство \"%s\" содержит дочернее устройство \"%s\", принадлежащее узлу \"%s\"."_cp,
                        DevicePath(parent->deviceId), DeviceName(device), NodeName(device.nodeId));
                }
                if (parent->ieType != device.ieType) {
                    Error(
                        "ОШИБКА: Устройство \"%s\" категории \"%s\" содержит дочернее устройство \"%s\" категории "
                        "\"%s\"."_cp,
                        DevicePath(parent->deviceId), Name(parent->ieType, kCategories), DeviceName(device),
                        Name(device.ieType, kCategories));
                }
            }
        }
        if (device.taskId != 0 && !NodeHasTask(device.nodeId, device.taskId)) {
            MissingTask(device.nodeId, device.taskId,
                        "ПРЕДУПРЕЖДЕНИЕ: Узел \"%s\" - Задача \"%s\" (%s) отсуствует в списке задач узла. Добавьте "
                        "задачу в список, чтобы включить ввод-вывода данных устройства \"%s\"."_cp,
                        path);
        }
        if (device.ioDisabled != 0) Hint("Подсказка: Ввод-вывод устройства \"%s\" отключен."_cp, path);
        if (!(device.irMax >= device.irMin)) {
            Warning(
                "ПРЕДУПРЕЖДЕНИЕ: Устройство \"%s\" - Значение поля \"АЦП макс.\" меньше значения поля \"АЦП "
                "мин.\"."_cp,
                path);
        }
        if (device.pointId == 0) continue;
        const CheckPoint* point = PointOf(device.pointId);
        if (!point) continue;
        if (device.ioType != kOutput) {
            Error(
                "ОШИБКА: Устройство \"%s\" не поддерживает запись данных и не может быть связано с точкой вывода. "
                "Удалите привязку точки к устрйоству."_cp,
                path);
            continue;
        }
        const std::int32_t flags[] = {device.daTypeIn, device.daTypeOut, device.daTypeVirt, device.daTypeDiag};
        if (point->ioType >= 1 && point->ioType <= 4 && flags[point->ioType - 1] == 0) {
            Warning(
                "ПРЕДУПРЕЖДЕНИЕ: Точка \"%s\" - Устройство вывода \"%s\" не поддерживает точки с типом "
                "ввода-вывода %s, ожидается тип %s."_cp,
                point->name, path, Name(point->ioType, kIoTypes), SupportedType(device));
        }
        if (device.ignorePointDa == 0 && point->ioType >= 1 && point->ioType <= 4) {
            const int kind = GetTypeConversionKind(point->daType, device.daType);
            if (kind == 0) {
                Error(
                    "ОШИБКА: Точка \"%s\" - Тип данных точки %s не совместим с типом данных устройства вывода "
                    "\"%s\", ожидается тип %s."_cp,
                    point->name, Name(point->daType, kDataTypes), path, Name(device.daType, kDataTypes));
            } else if (kind == 1 && (device.daType == kBool || point->func1 == 0)) {
                Warning(
                    "ПРЕДУПРЕЖДЕНИЕ: Точка \"%s\" - При преобразовании %s значения точки в %s значение устройства "
                    "вывода \"%s\" возможна потеря точности."_cp,
                    point->name, Name(point->daType, kDataTypes), Name(device.daType, kDataTypes), path);
            }
        }
        if (point->func1 != 0 && point->daType >= 2 && point->daType <= 5 && point->euMin == point->euMax) {
            Warning(
                "ПРЕДУПРЕЖДЕНИЕ: Устройство \"%s\" - Не указан диапазон ТЕ точки \"%s\". Вывод данных в "
                "устройство будет без преобразования ТЕ-АЦП."_cp,
                path, point->name);
        }
        const std::string_view constantC =
            " В устройство будет выведено значение коэффициента C при любом значении "
            "точки."_cp;
        if (point->ioType == kOutput) {
            if (point->func2 == 2 && point->kbA == 0) {
                Warning("%s%s",
                        Format("ПРЕДУПРЕЖДЕНИЕ: Устройство \"%s\" - Не задан коэффициент B калибровочного "
                               "преобразования \"%s\" выходной точки \"%s\"."_cp,
                               path, FunctionText(2), point->name),
                        constantC);
            } else if (point->func2 == 3 && point->kbA == 0 && point->kaA == 0) {
                Warning("%s%s",
                        Format("ПРЕДУПРЕЖДЕНИЕ: Устройство \"%s\" - Не заданы коэффициенты A и B калибровочного "
                               "преобразования \"%s\" выходной точки \"%s\"."_cp,
                               path, FunctionText(3), point->name),
                        constantC);
            }
        }
        if (device.clbFunc == 2 && device.kbA == 0) {
            Warning("%s%s",
                    Format("ПРЕДУПРЕЖДЕНИЕ: Устройство \"%s\" - Не задан коэффициент B калибровочного преобразования "
                           "\"%s\" устройства."_cp,
                           path, FunctionText(2)),
                    constantC);
        } else if (device.clbFunc == 3 && device.kbA == 0 && device.kaA == 0) {
            Warning("%s%s",
                    Format("ПРЕДУПРЕЖДЕНИЕ: Устройство \"%s\" - Не заданы коэффициенты A и B калибровочного "
                           "преобразования \"%s\" устройства."_cp,
                           path, FunctionText(3)),
                    constantC);
        }
        if (device.ieType == kServerDevices && point->infoLevel < kUpperSystems) {
            Warning(
                "ПРЕДУПРЕЖДЕНИЕ: Точка \"%s\" - Несовпадение уровня передачи данных точки и устройства вывода "
                "\"%s\", ожидается уровень \"%s\", уровень точки \"%s\". Вывод данных в устройство будет "
                "отключен."_cp,
                point->name, path, Name(kUpperSystems, kLevels), Name(point->infoLevel, kLevels));
        }
    }
}

std::int32_t ConfigurationCheck::UnitAddress(const CheckDevice& device) const {
    if (device.hwType == kModbusDevice) {
        const CheckDevice* parent = device.parentId != 0 ? DeviceOf(device.parentId) : nullptr;
        if (parent && parent->hwType == kEthernet) return OptionOf(device.options, "UnitID", kDefaultUnit);
    }
    return device.nIndex;
}

void ConfigurationCheck::CheckRegisters() {
    // One bit per register number and type, for reads and for the rest, per owning device.
    struct Occupancy {
        std::vector<bool> reads = std::vector<bool>(5 * (kLastRegister + 1));
        std::vector<bool> others = std::vector<bool>(5 * (kLastRegister + 1));
    };
    std::unordered_map<std::int32_t, Occupancy> maps;
    for (const CheckDevice& device : devices_) {
        const std::string path = DevicePath(device.deviceId);
        if (device.hwType == kModbusDevice || device.hwType == kModbusAscii) {
            const std::int32_t unit = UnitAddress(device);
            if (unit < 0 || unit > kLastUnit) {
                Error(
                    "ОШИБКА: Устройство \"%s\" - Недопустимый адрес устройства \"%d\", ожидается адрес от 0 до 255."_cp,
                    path, unit);
            }
        }
        if (device.hwType != kRegister || device.parentId == 0) continue;
        const CheckDevice* owner = DeviceOf(device.parentId);
        if (!owner) continue;
        const std::int32_t parentType = owner->hwType;
        if (parentType != kModbusDevice && parentType != kModbusAscii && parentType != kModbusGateway &&
            parentType != kRegisterGroup) {
            continue;
        }
        if (parentType == kRegisterGroup) {
            owner = owner->parentId != 0 ? DeviceOf(owner->parentId) : nullptr;
            if (!owner) continue;
        }
        std::int32_t mode = OptionOf(owner->options, "AddrMode", kDefaultAddressMode);
        if (mode < 4 || mode > 6) mode = kDefaultAddressMode;
        std::int32_t divisor = 1;
        for (int i = 1; i < mode; ++i) divisor *= 10;
        const bool modbus = owner->hwType == kModbusDevice || owner->hwType == kModbusAscii;
        const std::int32_t unit = modbus ? UnitAddress(*owner) : 1;
        if (unit < 0 || unit > kLastUnit) continue;
        const std::int32_t type = device.nIndex / divisor;
        const std::int32_t number = device.nIndex % divisor;
        const bool writes = (device.ieType == kIoDevices && device.ioType == kOutput) ||
                            (device.ieType == kServerDevices && device.ioType == kInput);
        const bool doubleWidth = device.daType == kDint || device.daType == kReal;
        if (unit == 0 && device.ieType == kIoDevices && device.ioType == kInput) {
            Error("ОШИБКА: Устройство \"%s\" - Устройство Modbus с адресом 0 не может иметь регистров чтения."_cp,
                  path);
        } else if (unit == 0 && device.ieType == kServerDevices && device.ioType == kOutput) {
            Error("ОШИБКА: Устройство \"%s\" - Сервер Modbus с адресом 0 не может иметь регистров чтения."_cp, path);
        } else if (type != 0 && type != 1 && type != 3 && type != 4) {
            Error("ОШИБКА: Устройство \"%s\" - Недопустимый тип регистра \"%dX\", ожидается тип 0X, 1X, 3X или 4X."_cp,
                  path, type);
        } else if (number < 1 || number > kLastRegister) {
            Error("ОШИБКА: Устройство \"%s\" - Недопустимый номер регистра \"%d\", ожидается номер от 1 до 65535."_cp,
                  path, number);
        } else if (writes && type != 0 && type != 4) {
            Error("ОШИБКА: Устройство \"%s\" - Регистр типа \"%dX\" не может быть регистром записи."_cp, path, type);
        } else if (device.daType == kDint && type != 3 && type != 4) {
            Error("ОШИБКА: Устройство \"%s\" - Недопустимый тип LONG регистра \"%dX\", ожидается тип 3X или 4X."_cp,
                  path, type);
        } else if (device.daType == kReal && type != 3 && type != 4) {
            Error("ОШИБКА: Устройство \"%s\" - Недопустимый тип FLOAT регистра \"%dX\", ожидается тип 3X или 4X."_cp,
                  path, type);
        } else if (device.daType == kDint && number > kLastDoubleRegister) {
            Error(
                "ОШИБКА: Устройство \"%s\" - Недопустимый номер LONG регистра \"%d\", ожидается номер от 1 до "
                "65534."_cp,
                path, number);
        } else if (device.daType == kReal && number > kLastDoubleRegister) {
            Error("ОШИБКА: Устройство \"%s\" - Недопустимый номер FLOAT регистра \"%d\", ожидается от 1 до 65534."_cp,
                  path, number);
        } else {
            Occupancy& map = maps[owner->deviceId];
            std::vector<bool>& bits = device.ioType == kInput ? map.reads : map.others;
            for (std::int32_t register_ = number; register_ <= number + (doubleWidth ? 1 : 0); ++register_) {
                const std::size_t bit =
                    static_cast<std::size_t>(type) * (kLastRegister + 1) + static_cast<std::size_t>(register_);
                if (bits[bit]) {
                    Error(
                        "ОШИБКА: Устройство \"%s\" - Номер регистра \"%d\" уже используется другим регистром. "
                        "Пересечение номеров регистров одного типа не допускается."_cp,
                        path, register_);
                    break;
                }
                bits[bit] = true;
            }
        }
    }
}

void ConfigurationCheck::CheckPoints() {
    Write("Проверка точек..."_cp);
    for (const CheckPoint& point : points_) {
        if (HasMixedAlphabets(point.name)) {
            Error(
                "ОШИБКА: Точка \"%s\" - Одновременное использование букв русского и латинского алфавитов в имени "
                "точки не допускается."_cp,
                point.name);
        }
        if (!(point.euMax >= point.euMin)) {
            Warning("ПРЕДУПРЕЖДЕНИЕ: Точка \"%s\" - Значение поля \"ТЕ макс.\" меньше значения поля \"ТЕ мин.\"."_cp,
                    point.name);
        }
        if (point.deviceId != 0) {
            const CheckDevice* device = DeviceOf(point.deviceId);
            if (!device) continue;
            const std::string path = DevicePath(device->deviceId);
            if (device->nodeId != point.nodeId) {
                Error(
                    "ОШИБКА: Точка \"%s\" - Точка должна принадлежать тому же узлу, что и ее устройство ввода. Узел "
                    "точки \"%s\", узел устройства \"%s\", устройство ввода \"%s\". "_cp,
                    point.name, NodeName(point.nodeId), NodeName(device->nodeId), path);
            }
            const auto precisionWarning = [&](std::int32_t deviceType) {
                if (point.daType == kBool || point.euMin == point.euMax || device->irMin == device->irMax) {
                    Warning(
                        "ПРЕДУПРЕЖДЕНИЕ: Точка \"%s\" - При преобразовании %s значения устройства ввода \"%s\" в "
                        "%s значение точки возможна потеря точности."_cp,
                        point.name, Name(deviceType, kDataTypes), path, Name(point.daType, kDataTypes));
                }
            };
            if (point.ioType == kDiagnostic) {
                if (device->ioDiag == 0) {
                    Error("ОШИБКА: Точка \"%s\" - Устройство \"%s\" не поддерживает точки с типом ввода-вывода %s."_cp,
                          point.name, path, Name(kDiagnostic, kIoTypes));
                } else if (device->ignorePointDa == 0) {
                    const int kind = GetTypeConversionKind(device->daTypeDiag, point.daType);
                    if (kind == 0) {
                        Error(
                            "ОШИБКА: Точка \"%s\" - Тип данных точки %s не совместим с типом данных диагностики "
                            "устройства \"%s\", ожидается тип %s."_cp,
                            point.name, Name(point.daType, kDataTypes), path, Name(device->daTypeDiag, kDataTypes));
                    } else if (kind == 1) {
                        precisionWarning(device->daTypeDiag);
                    }
                }
            } else if (device->ioType != kInput) {
                Error(
                    "ОШИБКА: Точка \"%s\" - Устройство \"%s\" не поддерживает чтение данных и не может "
                    "использоваться как устройство ввода точки."_cp,
                    point.name, path);
                continue;
            }
            const std::int32_t flags[] = {device->daTypeIn, device->daTypeOut, device->daTypeVirt};
            if (point.ioType >= 1 && point.ioType <= 3) {
                if (flags[point.ioType - 1] == 0) {
                    Warning(
                        "ПРЕДУПРЕЖДЕНИЕ: Точка \"%s\" - Устройство ввода \"%s\" не поддерживает точки с типом "
                        "ввода-вывода %s, ожидается тип %s."_cp,
                        point.name, path, Name(point.ioType, kIoTypes), SupportedType(*device));
                }
                if (device->ignorePointDa == 0) {
                    const int kind = GetTypeConversionKind(device->daType, point.daType);
                    if (kind == 0) {
                        Error(
                            "ОШИБКА: Точка \"%s\" - Тип данных точки %s не совместим с типом данных устройства ввода "
                            "\"%s\", ожидается тип %s."_cp,
                            point.name, Name(point.daType, kDataTypes), path, Name(device->daType, kDataTypes));
                    } else if (kind == 1) {
                        precisionWarning(device->daType);
                    }
                }
            }
            if (point.func1 != 0 && point.daType >= 2 && point.daType <= 5 && point.euMin == point.euMax) {
                Warning(
                    "ПРЕДУПРЕЖДЕНИЕ: Точка \"%s\" - Не указан диапазон ТЕ. Ввод данных в точку будет без "
                    "преобразования АЦП-ТЕ."_cp,
                    point.name);
            }
            if (RawRegisterInDefaultRange(point, *device)) {
                Hint(
                    "Подсказка: Точка \"%s\" - Значение регистра \"%s\" вводится в точку без преобразования "
                    "АЦП-ТЕ, а диапазон ТЕ точки от 0 до 100 задан по умолчанию. Укажите в \"ТЕ мин.\" и \"ТЕ "
                    "макс.\" диапазон значений регистра или задайте \"АЦП-ТЕ преобразование\"."_cp,
                    point.name, path);
            }
            const std::string_view constantC =
                " Значение точки будет равно значение коэффициента C при любом значении устройства."_cp;
            if (device->clbFunc == 2 && device->kbA == 0) {
                Warning("%s%s",
                        Format("ПРЕДУПРЕЖДЕНИЕ: Точка \"%s\" - Не задан коэффициент B калибровочного преобразования "
                               "\"%s\" устройства ввода \"%s\"."_cp,
                               point.name, FunctionText(2), path),
                        constantC);
            } else if (device->clbFunc == 3 && device->kbA == 0 && device->kaA == 0) {
                Warning("%s%s",
                        Format("ПРЕДУПРЕЖДЕНИЕ: Точка \"%s\" - Не заданы коэффициенты A и B калибровочного "
                               "преобразования \"%s\" устройства ввода \"%s\"."_cp,
                               point.name, FunctionText(3), path),
                        constantC);
            }
            if (point.ioType == kInput) {
                if (point.func2 == 2 && point.kbA == 0) {
                    Warning("%s%s",
                            Format("ПРЕДУПРЕЖДЕНИЕ: Точка \"%s\" - Не задан коэффициент B калибровочного "
                                   "преобразования \"%s\" точки."_cp,
                                   point.name, FunctionText(2)),
                            constantC);
                } else if (point.func2 == 3 && point.kbA == 0 && point.kaA == 0) {
                    Warning("%s%s",
                            Format("ПРЕДУПРЕЖДЕНИЕ: Точка \"%s\" - Не заданы коэффициенты A и B калибровочного "
                                   "преобразования \"%s\" точки."_cp,
                                   point.name, FunctionText(3)),
                            constantC);
                }
            }
            if (device->ieType == kServerDevices && point.infoLevel < kUpperSystems) {
                Warning(
                    "ПРЕДУПРЕЖДЕНИЕ: Точка \"%s\" - Несовпадение уровня передачи данных точки и устройства ввода "
                    "\"%s\", ожидается уровень \"%s\", уровень точки \"%s\". Ввод данных в точку будет "
                    "отключен."_cp,
                    point.name, path, Name(kUpperSystems, kLevels), Name(point.infoLevel, kLevels));
            }
        }
        if (point.abMono != 0 && point.abRepl != 0) {
            Error("ОШИБКА: Точка \"%s\" - Репликация значения для монопольных точек должна быть отключена."_cp,
                  point.name);
        }
        const double range = std::fabs(point.euMax - point.euMin);
        if (!(range > 0)) continue;
        const std::pair<double, std::string_view> percentages[] = {
            {point.deadband,
             "ОШИБКА: Точка \"%s\" - Зона нечувствительности %d%% от диапазона ТЕ. Допустимое значение "
             "от 0%% до 100%%."_cp},
            {point.grLimit,
             "ОШИБКА: Точка \"%s\" - Скорость изменения %d%% от диапазона ТЕ. Допустимое значение от "
             "0%% до 100%%."_cp},
            {point.zoneKz,
             "ОШИБКА: Точка \"%s\" - Нижний метрологический %d%% от диапазона ТЕ. Допустимое значение "
             "от 0%% до 100%%."_cp},
            {point.zoneOb,
             "ОШИБКА: Точка \"%s\" - Верхний метрологический предел %d%% от диапазона ТЕ. Допустимое "
             "значение от 0%% до 100%%."_cp},
            {point.zoneAl,
             "ОШИБКА: Точка \"%s\" - Гистерезис тревоги %d%% от диапазона ТЕ. Допустимое значение от "
             "0%% до 100%%."_cp},
        };
        for (const auto& [value, message] : percentages) {
            const std::int64_t percent = PercentOfRange(value, range);
            if (percent > kWhole) Error(message, point.name, percent);
        }
    }
}

void ConfigurationCheck::CheckTasks() {
    Write("Проверка задач..."_cp);
    std::vector<std::pair<std::int32_t, std::int32_t>> typeTasks;  // NODE_TYPE, TASK_ID
    for (TClientDataSet2& rows = Walk("INF_TASK_NODES"); !rows.Eof(); rows.Next()) {
        typeTasks.emplace_back(rows.FieldByName("NODE_TYPE").AsInteger(), rows.FieldByName("TASK_ID").AsInteger());
    }
    for (const CheckNode& node : nodes_) {
        for (const auto& [type, task] : typeTasks) {
            if (type != node.nodeType || NodeHasTask(node.nodeId, task)) continue;
            MissingTask(node.nodeId, task,
                        "ПРЕДУПРЕЖДЕНИЕ: Узел \"%s\" - Задача \"%s\" (%s) отсуствует в списке задач узла. Добавьте "
                        "задачу в список для корректной работы узла."_cp);
        }
    }
    for (const CheckTask& task : tasks_) {
        if (task.pairId == 0) continue;
        for (const CheckTask& pair : catalogue_) {
            if (pair.pairId != task.pairId || NodeHasTask(task.nodeId, pair.taskId)) continue;
            Error(
                "ОШИБКА: Узел \"%s\" - В списке задач узла отсутствует одна из двух задач \"%s\" (%s). Удалите "
                "задачу из списка, затем добавьте ее заново."_cp,
                NodeName(task.nodeId), pair.name, pair.description);
        }
    }
}

void ConfigurationCheck::CheckPrograms() {
    Write("Проверка программ..."_cp);
    std::unordered_map<std::int32_t, std::int32_t> firstNode;  // PROGRAM_ID to the node of its first binding
    std::unordered_set<std::int32_t> nodesWithPrograms;
    std::unordered_set<std::int32_t> running;  // switched on at some node
    for (TClientDataSet2& rows = Walk("CFG_PROGRAM_NODE"); !rows.Eof(); rows.Next()) {
        firstNode.emplace(rows.FieldByName("PROGRAM_ID").AsInteger(), rows.FieldByName("NODE_ID").AsInteger());
        nodesWithPrograms.insert(rows.FieldByName("NODE_ID").AsInteger());
        if (GetFieldAsInteger(rows, "F_DISABLED", 0) == 0) running.insert(rows.FieldByName("PROGRAM_ID").AsInteger());
    }
    for (TClientDataSet2& rows = Walk("CFG_PROGRAMS"); !rows.Eof(); rows.Next()) {
        const std::string name = rows.FieldByName("PROGRAM_NAME").AsString();
        const std::int32_t built = GetFieldAsInteger(rows, "SIC_BUILD", 0);
        const std::int32_t source = GetFieldAsInteger(rows, "SRC_BUILD", 0);
        const auto node = firstNode.find(rows.FieldByName("PROGRAM_ID").AsInteger());
        if (node != firstNode.end()) {
            if (built == 0) {
                Error(
                    "ОШИБКА: Программа \"%s\" - Новая программа не компилирована. Отсутствует код программы для "
                    "исполнения на узле \"%s\"."_cp,
                    name, NodeName(node->second));
            } else if (built != source) {
                Warning(
                    "ПРЕДУПРЕЖДЕНИЕ: Программа \"%s\" - Программа изменена, но не компилирована. На узле \"%s\" "
                    "будет исполняться старый код программы."_cp,
                    name, NodeName(node->second));
            }
        } else if (built != 0 && built == source) {
            Warning(
                "ПРЕДУПРЕЖДЕНИЕ: Программа \"%s\" - Программа компилирована, но не исполняется ни на одном узле."_cp,
                name);
        }
    }
    for (const CheckNode& node : nodes_) {
        if (!nodesWithPrograms.contains(node.nodeId) || NodeHasTask(node.nodeId, kVirtualMachine)) continue;
        MissingTask(node.nodeId, kVirtualMachine,
                    "ПРЕДУПРЕЖДЕНИЕ: Узел \"%s\" - Задача \"%s\" (%s) отсуствует в списке задач узла. Добавьте задачу "
                    "в список, чтобы включить исполнение программ на этом узле."_cp);
    }
    CollectProgramWrites(running);
    CheckCommandedByDevices();
}

// A program whose text cannot be read is left out here; compiling it tells why.
void ConfigurationCheck::CollectProgramWrites(const std::unordered_set<std::int32_t>& running) {
    for (TClientDataSet2& rows = Walk("CFG_PROGRAMS"); !rows.Eof(); rows.Next()) {
        if (!running.contains(rows.FieldByName("PROGRAM_ID").AsInteger())) continue;
        TSeveralVarsPoints written;
        try {
            const Owned<TProgram> program = NewOwned<TProgram>();
            ProgramFromText(*program, rows.FieldByName("SRC").AsString());
            program->CollectSharedPoints(written);
        } catch (const std::exception&) {
            continue;
        }
        const std::string name = rows.FieldByName("PROGRAM_NAME").AsString();
        for (int i = 0; i < written.GetCount(); ++i) {
            const TSeveralVarsPoint& point = written.GetItem(i);
            programWrites_.try_emplace(FieldKey(point.pointId, point.pointField), name);
        }
    }
}

// The registers and objects through which the masters of a data server command a point: a device of the servers
// that receives (IO_TYPE 1) and that the point takes as its input device.
void ConfigurationCheck::CheckCommandedByDevices() {
    for (const CheckPoint& point : points_) {
        const CheckDevice* const device = point.deviceId != 0 ? DeviceOf(point.deviceId) : nullptr;
        if (device == nullptr || device->ieType != kServerDevices || device->ioType != kInput) continue;
        if (const std::string* const program = WritingProgram(point.pointId, kValueField)) {
            Warning(kValueOverwritten.byDevice, point.name, DevicePath(device->deviceId), *program);
        }
    }
}

// Only the schemes themselves: a template's elements are part of the whole text of every scheme made from it.
void ConfigurationCheck::CheckCommandedBySchemes() {
    if (programWrites_.empty()) return;
    for (TClientDataSet2& rows = Walk("CFG_SCHEMES"); !rows.Eof(); rows.Next()) {
        if (GetFieldAsInteger(rows, "SCHEME_TYPE", 0) != 0) continue;
        const TField* const whole = rows.FindField("COMPLETE_SRC");
        const std::string text =
            whole != nullptr && !whole->AsString().empty() ? whole->AsString() : rows.FieldByName("SRC").AsString();
        std::vector<TSchemePointCommand> commands;
        try {
            commands = SchemePointCommands(text);
        } catch (const std::exception&) {
            continue;
        }
        const std::string scheme = rows.FieldByName("SCHEME_NAME").AsString();
        std::unordered_set<std::string> told;
        for (const TSchemePointCommand& command : commands) {
            const std::string* const program = WritingProgram(command.pointId, command.field);
            if (program == nullptr) continue;
            if (!told.insert(command.sender + '\n' + std::to_string(FieldKey(command.pointId, command.field))).second) {
                continue;
            }
            const Overwritten& texts = command.field == kStatusField ? kStatusOverwritten : kValueOverwritten;
            Warning(texts.byScheme, PointName(command.pointId), scheme, command.sender, *program);
        }
    }
}

void ConfigurationCheck::CheckSchemes() {
    Write("Проверка мнемосхем..."_cp);
    std::unordered_set<std::int32_t> nodesWithSchemes;
    for (TClientDataSet2& rows = Walk("CFG_SCHEME_NODE"); !rows.Eof(); rows.Next()) {
        nodesWithSchemes.insert(rows.FieldByName("NODE_ID").AsInteger());
    }
    for (const CheckNode& node : nodes_) {
        if (!nodesWithSchemes.contains(node.nodeId) || NodeHasTask(node.nodeId, kOperatorStation)) continue;
        MissingTask(node.nodeId, kOperatorStation,
                    "ПРЕДУПРЕЖДЕНИЕ: Узел \"%s\" - Задача \"%s\" (%s) отсуствует в списке задач узла. Добавьте задачу "
                    "в список, чтобы включить отображение мнемосхем на этом узле."_cp);
    }
    CheckCommandedBySchemes();
}

void ConfigurationCheck::CheckArchives() {
    Write("Проверка архивов..."_cp);
    struct Archive {
        std::string name, database;
        std::int32_t nodeId;
    };
    std::vector<Archive> named;
    std::unordered_map<std::int32_t, std::pair<int, int>> perNode;  // archives, active ones
    for (TClientDataSet2& rows = Walk("CFG_ARCHIVES"); !rows.Eof(); rows.Next()) {
        const std::string name = rows.FieldByName("ARCHIVE_NAME").AsString();
        const std::string database = rows.FieldByName("DATABASE_NAME").AsString();
        const std::int32_t nodeId = rows.FieldByName("NODE_ID").AsInteger();
        const bool active = rows.FieldByName("F_ACTIVE").AsInteger() != 0;
        auto& [count, activeCount] = perNode[nodeId];
        ++count;
        if (active) ++activeCount;
        if (!database.empty()) {
            named.push_back({name, database, nodeId});
        } else if (active) {
            Warning(
                "ПРЕДУПРЕЖДЕНИЕ: Узел \"%s\" - Не указана база данных текущего архива \"%s\". Архивирование на "
                "этом узле будет отключено."_cp,
                NodeName(nodeId), name);
        } else {
            Warning("ПРЕДУПРЕЖДЕНИЕ: Узел \"%s\" - Не указана база данных архива \"%s\"."_cp, NodeName(nodeId), name);
        }
    }
    for (std::size_t i = 0; i < named.size(); ++i) {
        for (std::size_t j = i + 1; j < named.size(); ++j) {
            if (!EqualsNoCase(named[i].database, named[j].database)) continue;
            Error("ОШИБКА: Узел \"%s\" - Архивная база данных \"%s\" уже используется архивом \"%s\" узла \"%s\"."_cp,
                  NodeName(named[i].nodeId), named[i].database, named[j].name, NodeName(named[j].nodeId));
        }
    }
    for (const CheckNode& node : nodes_) {
        const auto found = perNode.find(node.nodeId);
        if (found == perNode.end()) continue;
        const int active = found->second.second;
        if (active == 0) {
            Warning(
                "ПРЕДУПРЕЖДЕНИЕ: Узел \"%s\" - Не выбран текущий архив. Архивирование на этом узле будет "
                "отключено."_cp,
                node.name);
        } else if (active > 1) {
            Error("ОШИБКА: Узел \"%s\" - Текущий архив должен быть только один."_cp, node.name);
        }
        if (active > 0 && !NodeHasTask(node.nodeId, kArchiveLoader)) {
            MissingTask(node.nodeId, kArchiveLoader,
                        "ПРЕДУПРЕЖДЕНИЕ: Узел \"%s\" - Задача \"%s\" (%s) отсуствует в списке задач. Добавьте задачу в "
                        "список, чтобы включить архивирование на этом узле."_cp);
        }
    }
}

void ConfigurationCheck::CheckEvents() {
    Write("Проверка событий.."_cp);
    std::unordered_map<std::int32_t, std::string> sources, eventStates, conditionStates, eventNames;
    struct Conditions {
        bool any = false;
        bool returnToNormal = false;
    };
    std::unordered_map<std::int32_t, Conditions> byEvent;
    for (TClientDataSet2& rows = Walk("CFG_CONDITIONS"); !rows.Eof(); rows.Next()) {
        Conditions& conditions = byEvent[rows.FieldByName("EVENT_ID").AsInteger()];
        conditions.any = true;
        conditions.returnToNormal =
            conditions.returnToNormal || rows.FieldByName("CONDITION_TYPE").AsInteger() == kReturnToNormal;
    }
    for (TClientDataSet2& rows = Walk("CFG_EVENTS"); !rows.Eof(); rows.Next()) {
        const std::string event = rows.FieldByName("EVENT_NAME").AsString();
        const std::int32_t eventId = rows.FieldByName("EVENT_ID").AsInteger();
        eventNames.emplace(eventId, event);
        const std::int32_t source = rows.FieldByName("SOURCE_POINT_ID").AsInteger();
        if (source == 0) {
            Warning("ПРЕДУПРЕЖДЕНИЕ: Событие \"%s\" - Не указана точка события. Событие будет отключено."_cp, event);
        } else if (const auto used = sources.find(source); used != sources.end()) {
            Warning(
                "ПРЕДУПРЕЖДЕНИЕ: Событие \"%s\" - Точка события \"%s\" уже используется как точка события "
                "\"%s\"."_cp,
                event, PointName(source), used->second);
        } else {
            sources.emplace(source, event);
        }
        if (const std::int32_t state = rows.FieldByName("STATE_POINT_ID").AsInteger(); state != 0) {
            if (const auto used = eventStates.find(state); used != eventStates.end()) {
                Error(
                    "ОШИБКА: Событие \"%s\" - Точка состояния \"%s\" события уже используется как точка состояния "
                    "события \"%s\"."_cp,
                    event, PointName(state), used->second);
            } else {
                eventStates.emplace(state, event);
            }
        }
        const Conditions& conditions = byEvent[eventId];
        if (!conditions.any) {
            Warning("ПРЕДУПРЕЖДЕНИЕ: Событие \"%s\" - Отсутствуют условия события. Событие будет отключено."_cp, event);
        } else if (!conditions.returnToNormal) {
            Warning("ПРЕДУПРЕЖДЕНИЕ: Событие \"%s\" - Отсутствует условие возврата к норме."_cp, event);
        }
    }
    // The limit as the conditions' grid shows it: a condition of an alarm-zone event shows its point's limit, which
    // the walking copy's own field does not know.
    const auto shownLimit = module_.DataSet("CFG_CONDITIONS").FieldByName("LIMIT_VALUE").OnGetText;
    for (TClientDataSet2& rows = Walk("CFG_CONDITIONS"); !rows.Eof(); rows.Next()) {
        const std::int32_t eventId = rows.FieldByName("EVENT_ID").AsInteger();
        const auto named = eventNames.find(eventId);
        const std::string event = named != eventNames.end() ? named->second : std::to_string(eventId);
        const std::int32_t type = rows.FieldByName("CONDITION_TYPE").AsInteger();
        const std::string condition = Name(type, kConditionTypes);
        const TField& limit = rows.FieldByName("LIMIT_VALUE");
        const bool hasLimit = !(shownLimit ? shownLimit(limit, true) : limit.DisplayText()).empty();
        if (rows.FieldByName("MSG_TEXT").AsString().empty()) {
            Warning(
                "ПРЕДУПРЕЖДЕНИЕ: Событие \"%s\" - Не указан текст сообщения для условия \"%s\". Условие будет "
                "отключено."_cp,
                event, condition);
        }
        if (rows.FieldByName("CONDITION_INDEX").IsNull()) {
            Error(
                "ОШИБКА: Событие \"%s\" - Не указан порядок вычисления для условия \"%s\". Требуется пересчитать "
                "порядок условий события."_cp,
                event, condition);
        }
        if (type != kReturnToNormal && hasLimit && (type == kBitSet || type == kBitClear) && limit.AsFloat() == 0) {
            Warning(
                "ПРЕДУПРЕЖДЕНИЕ: Событие \"%s\" - Битовая маска для условия \"%s\" не может быть пустой. Условие "
                "никогда не будет выполнено."_cp,
                event, condition);
        }
        if (type != kReturnToNormal && !hasLimit) {
            Error("ОШИБКА: Событие \"%s\" - Не указано значение предела для условия \"%s\""_cp, event, condition);
        }
        if (const std::int32_t state = rows.FieldByName("STATE_POINT_ID").AsInteger(); state != 0) {
            if (const auto used = eventStates.find(state); used != eventStates.end()) {
                Error(
                    "ОШИБКА: Событие \"%s\" - Точка состояния \"%s\" условия \"%s\" уже используется как точка "
                    "состояния события \"%s\"."_cp,
                    event, PointName(state), condition, used->second);
            }
            if (const auto used = conditionStates.find(state); used != conditionStates.end()) {
                Error(
                    "ОШИБКА: Событие \"%s\" - Точка состояния \"%s\" условия \"%s\" уже используется как точка "
                    "состояния одного из условий события \"%s\"."_cp,
                    event, PointName(state), condition, used->second);
            } else {
                conditionStates.emplace(state, event);
            }
        }
    }
}

}  // namespace

bool TVelServerModule::CheckConfiguration(ConfigCheckCounts& counts) {
    return ConfigurationCheck{*this, counts}.Run();
}

}  // namespace velmora
