#include "core/points/display_defaults.h"

#include <algorithm>

#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::size_t kDefaultRows = 21;

constexpr int kBlack = 0x000000;
constexpr int kWhite = 0xFFFFFF;
constexpr int kSilver = 0xC0C0C0;
constexpr int kRed = 0x0000FF;
constexpr int kBrown = 0x0065CA;
constexpr int kYellow = 0x00FFFF;
constexpr int kGreen = 0x008000;
constexpr int kLime = 0x00FF00;
constexpr int kCyan = 0xFFFF00;
constexpr int kBlue = 0xFF0000;
constexpr int kMagenta = 0xFF00FF;

constexpr SeverityRecord Severity(int no, int severity, std::string_view name, int backColor, int textColor) {
    return {no, severity, severity, name, backColor, textColor};
}

constexpr SeverityRecord kSeverities[kDefaultRows] = {
    Severity(1, 1, "Нормальное сообщение"_cp, kWhite, kBlack),
    Severity(2, 400, "Предупреждение"_cp, kYellow, kBlack),
    Severity(3, 800, "Авария"_cp, kRed, kWhite),
    Severity(4, 1001, "Cистемное событие"_cp, kWhite, kBlack),  // the first letter is Latin
    Severity(5, 1002, "Действие оператора"_cp, kWhite, kBlack),
    Severity(6, 1003, "Изменение статуса"_cp, kBrown, kWhite),
};

constexpr FlagSet<StatusBitFlags> kReported = StatusBitFlags::Message;
constexpr FlagSet<StatusBitFlags> kSilent;

using enum PointStatus;

constexpr StatusBitRecord kStatusBits[kDefaultRows] = {
    {32, Calibration, 0, "Калибровка параметра"_cp, "КЛБР"_cp, kBlue, 200, kReported},
    {17, Masked, 0, "Маскирование параметра"_cp, "МАСК"_cp, kBrown, 100, kSilent},
    {19, Simulated, 0, "Имитация значения"_cp, "ИМИТ"_cp, kWhite, 90, kReported},
    {20, Test, 0, "Испытательный режим"_cp, "ИСП"_cp, kCyan, 70, kReported},
    {13, ConfigError, 0, "Ошибка конфигурации"_cp, "КОНФ"_cp, kMagenta, 85, kSilent},
    {5, Gradient, 0, "Превышение градиента"_cp, "ГР"_cp, kMagenta, 80, kSilent},
    {6, ShortCircuit, 0, "Короткое замыкание датчика"_cp, "КЗ"_cp, kMagenta, 82, kReported},
    {7, SensorBreak, 0, "Обрыв датчика"_cp, "ОБ"_cp, kMagenta, 81, kReported},
    {8, IoError, 0, "Ошибка ввода-вывода"_cp, "ВВ"_cp, kMagenta, 83, kReported},
    {14, IoDisabled, 0, "Ввод-вывод отключен"_cp, "ОТКЛ"_cp, kMagenta, 84, kSilent},
    {18, Invalid, 0, "Недостоверные данные"_cp, "НДСТ"_cp, kMagenta, 86, kReported},
    {16, NetError, 0, "Ошибка связи"_cp, "СВЗ"_cp, kSilver, 87, kSilent},
    {1, LL, 0, "Нижний аварийный предел"_cp, "LL", kRed, 51, kSilent},
    {2, L, 0, "Нижний предупредительный предел"_cp, "L", kYellow, 41, kSilent},
    {3, H, 0, "Верхний предупредительный преде"_cp, "H", kYellow, 42, kSilent},
    {4, HH, 0, "Верхний аварийный предел"_cp, "HH", kRed, 52, kSilent},
    {9, NL, 0, "Нижний технологический предел"_cp, "NL", kGreen, 2, kSilent},
    {10, NH, 0, "Верхний технологический предел"_cp, "NH", kGreen, 3, kSilent},
    {11, HHH, 0, "Макс. верхний аварийный предел"_cp, "HHH", kRed, 62, kSilent},
    {12, LLL, 0, "Мин. нижний аварийный предел"_cp, "LLL", kRed, 61, kSilent},
    {33, {}, 0, "Нормальное состояние"_cp, "НОРМ"_cp, kLime, 0, kSilent},
};

template <class Record, class Predicate>
int CopyDefaultRow(std::span<const Record> table, Record& record, Predicate matches) {
    const auto row = std::find_if(table.begin() + 1, table.end(), matches);
    if (row == table.end()) return -1;
    record = *row;
    return static_cast<int>(row - table.begin());
}

const SeverityRecord* FindSeverity(int severity, SeverityTable table) {
    const SeverityRecord* nearestBelow = nullptr;
    const SeverityRecord* lowest = nullptr;
    for (const SeverityRecord& row : table.data() ? table : kSeverities) {
        if (row.severity == 0) continue;
        if (row.severity <= severity && (!nearestBelow || row.severity > nearestBelow->severity)) nearestBelow = &row;
        if (!lowest || row.severity <= lowest->severity) lowest = &row;
    }
    return nearestBelow ? nearestBelow : lowest;
}

const StatusBitRecord* FindStatusBit(PointStatusWord status, StatusBitTable table, FlagSet<StatusLookup> flags) {
    const StatusBitRecord* best = nullptr;
    const StatusBitRecord* normal = nullptr;
    for (const StatusBitRecord& row : table.data() ? table : kStatusBits) {
        if (row.bitNo == 0) continue;
        if (row.bitMask.Empty()) normal = &row;
        if (status.HasAny(row.bitMask) && (!best || row.priority > best->priority)) best = &row;
    }
    return !best && flags.Has(StatusLookup::NormalState) ? normal : best;
}

}  // namespace

SeverityTable ShmGetSeveritiesDef() {
    return kSeverities;
}

StatusBitTable ShmGetStatusBitsDef() {
    return kStatusBits;
}

int ShmGetSeverityDef(int severity, SeverityRecord& record) {
    return CopyDefaultRow(ShmGetSeveritiesDef(), record, [=](const auto& row) { return row.severity == severity; });
}

int ShmGetStatusBitDef(PointStatusWord mask, StatusBitRecord& record) {
    return CopyDefaultRow(ShmGetStatusBitsDef(), record, [=](const auto& row) { return row.bitMask == mask; });
}

std::string_view ShmGetSeverityName(int severity, SeverityTable table) {
    const SeverityRecord* row = FindSeverity(severity, table);
    return row ? row->severityName.View() : "";
}

int ShmGetSeverityColor(int severity, SeverityTable table, int* textColor) {
    const SeverityRecord* row = FindSeverity(severity, table);
    if (textColor) *textColor = row ? row->textColor : -1;
    return row ? row->backColor : -1;
}

int ShmGetSeveritySound(int severity, SeverityTable table) {
    const SeverityRecord* row = FindSeverity(severity, table);
    return row ? row->soundNo : -1;
}

std::string_view ShmGetStatusName(PointStatusWord status, StatusBitTable table, FlagSet<StatusLookup> flags) {
    const StatusBitRecord* row = FindStatusBit(status, table, flags);
    if (!row) return "";
    return flags.Has(StatusLookup::ShortName) ? row->shortName.View() : row->bitName.View();
}

int ShmGetStatusColor(PointStatusWord status, StatusBitTable table, FlagSet<StatusLookup> flags) {
    const StatusBitRecord* row = FindStatusBit(status, table, flags);
    return row ? row->color : -1;
}

}  // namespace velmora
