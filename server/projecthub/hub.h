// What all clients of the project server share. Every member may be used from any thread, and outlives the clients.
#pragma once

#include <utility>

#include "platform/base/login_throttle.h"
#include "server/projecthub/archive/load_turns.h"
#include "server/projecthub/clients/client_registry.h"
#include "server/projecthub/clients/client_temp_files.h"
#include "server/projecthub/clients/trial_entries.h"
#include "server/projecthub/conf/watchers.h"
#include "server/projecthub/connection/connection_pool.h"
#include "server/projecthub/jobs/job_slot.h"
#include "server/projecthub/projects/database_list.h"
#include "server/projecthub/setup/settings.h"

namespace velmora {

struct Hub {
    explicit Hub(HubSettings read) : settings{std::move(read)} {}

    const HubSettings settings;
    ClientRegistry clients;
    LoginThrottle logins{settings.logins};
    ClientTempFiles tempFiles;
    TrialEntries trialEntries;
    TVelDatabaseList databases{settings.databaseListFile, clients};
    ConfWatchers watchers;
    LoadTurns loadTurns;
    TVelConnectionManager pool{*this};
    JobThreads jobs;  // last: the jobs use all the others
};

}  // namespace velmora
