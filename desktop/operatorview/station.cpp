#include "desktop/operatorview/station.h"

#include "core/errors/errors.h"
#include "core/queues/direct_queue.h"
#include "core/queues/link_queues.h"
#include "core/text/ini.h"
#include "desktop/operatorview/control_commands.h"
#include "desktop/operatorview/journal.h"
#include "desktop/operatorview/work_cycle.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr int kPointsVersion = 8;
constexpr int kEventsVersion = 2;
constexpr int kDirectVersion = 1;

struct SwitchKey {
    std::string_view key;
    bool OperatorSettings::*field;
};

constexpr SwitchKey kSwitches[] = {
    {"ShowMainMenu", &OperatorSettings::showMainMenu}, {"ShowToolBar", &OperatorSettings::showToolBar},
    {"SmoothPrint", &OperatorSettings::smoothPrint},   {"FullScreenMode", &OperatorSettings::fullScreenMode},
    {"MuteSound", &OperatorSettings::muteSound},       {"NoSaveImage", &OperatorSettings::noSaveImage},
    {"NoPrint", &OperatorSettings::noPrint},           {"NoZoom", &OperatorSettings::noZoom},
    {"NoLogon", &OperatorSettings::noLogon},           {"NoExit", &OperatorSettings::noExit},
};

}  // namespace

OperatorTask& Station() {
    static OperatorTask station;
    return station;
}

OperatorSettings ReadOperatorSettings(std::string_view options, int monitors) {
    OperatorSettings settings;
    settings.monitorCount = IniReadInteger(options, {}, "MonitorCount", monitors);
    settings.userIdleTimeout = IniReadInteger(options, {}, "UserIdleTimeout", settings.userIdleTimeout);
    for (const auto& [key, field] : kSwitches) {
        settings.*field = IniReadInteger(options, {}, key, settings.*field ? 1 : 0) != 0;
    }
    return settings;
}

void AttachStation(const TablePointers& tables, int admId) {
    OperatorTask& station = Station();
    station.admId = admId;
    station.shm = &tables;
    station.registryKey = tables.root->registryKey.View();
    station.projectName = tables.root->projectName.View();
    station.pointCache.assign(tables.pointRuntime.begin(), tables.pointRuntime.end());
    station.pointCache.resize(tables.points.size());
    station.unmarkedCache.clear();
    station.pointsMarkedLost = false;
    station.pointsWriterWasDown = false;
    station.newestWhenDown = kNoPacket;
    station.lastPointsPacket = kNoPacketRead;
    station.lastEventsPacket = kNoPacketRead;

    if (LinkOpenPointsQueue(tables, kPointsVersion, station.pointsQueue) < 0) {
        Journal(kJournalError, "Ошибка открытия очереди данных. Код ошибки %d. %s\n"_cp, _wingeterrno(),
                LastErrorText());
    }
    station.directOpen = DirectOpenQueue(tables, kDirectVersion, station.directQueue) >= 0;
    if (!station.directOpen) {
        Journal(kJournalError, "Ошибка открытия очереди управления. Код ошибки %d. %s\n"_cp, _wingeterrno(),
                LastErrorText());
    }
    if (LinkOpenEventsQueue(tables, kEventsVersion, station.eventsQueue) < 0) {
        Journal(kJournalError, "Ошибка открытия очереди событий. Код ошибки %d. %s\n"_cp, _wingeterrno(),
                LastErrorText());
    }
    // Attached to a cycle that stands still, the station gets no WORK event: what the tables hold is not shown as good
    // meanwhile, from the first picture of the schemes on.
    ShowPointsWhileTheCycleStandsStill();
}

void DetachStation() {
    OperatorTask& station = Station();
    if (station.eventsQueue.IsOpen()) LinkCloseEventsQueue(station.eventsQueue);
    ForgetCommandOutcomes();
    if (station.directOpen) DirectCloseQueue(station.directQueue);
    station.directOpen = false;
    if (station.pointsQueue.IsOpen()) LinkClosePointsQueue(station.pointsQueue);
    station.pointCache.clear();
    station.pointCache.shrink_to_fit();
    station.shm = nullptr;
}

int OpenPointsQueue() {
    return LinkOpenPointsQueue(Station().Tables(), kPointsVersion, Station().pointsQueue);
}

int OpenEventsQueue() {
    return LinkOpenEventsQueue(Station().Tables(), kEventsVersion, Station().eventsQueue);
}

int OpenDirectQueue() {
    OperatorTask& station = Station();
    const int result = DirectOpenQueue(station.Tables(), kDirectVersion, station.directQueue);
    station.directOpen = result >= 0;
    return result;
}

}  // namespace velmora
