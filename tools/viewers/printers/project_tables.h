// Prints the records of the tables that have no run-time part: users, status bits, severities, archives, aggregates,
// schemes and media files.
#pragma once

#include "core/records/display.h"
#include "core/records/project.h"
#include "tools/viewers/frame/selection.h"

namespace velmora {

inline constexpr TableTexts kUserTexts{
    .missing = "%s SHM hasn't required Users Area.\n",
    .notFound = "User \"%s\" not found.\n",
    .found = "Found %d user(s).\n",
    .none = "No users found.\n",
};
inline constexpr TableTexts kStatusBitTexts{
    .missing = "%s SHM hasn't required Status Bits Area.\n",
    .notFound = "Status bit \"%s\" not found.\n",
    .found = "Found %d status bit(s).\n",
    .none = "No status bits found.\n",
};
inline constexpr TableTexts kSeverityTexts{
    .missing = "%s SHM hasn't required Severity Area.\n",
    .notFound = "Severity \"%s\" not found.\n",
    .found = "Found %d severity(s).\n",
    .none = "No severities found.\n",
};
inline constexpr TableTexts kArchiveTexts{
    .missing = "%s SHM hasn't required Archives Area.\n",
    .notFound = "Archive \"%s\" not found.\n",
    .found = "Found %d archive(s).\n",
    .none = "No archives found.\n",
};
inline constexpr TableTexts kAggregateTexts{
    .missing = "%s SHM hasn't required Aggrs Area.\n",
    .notFound = "Aggr \"%s\" not found.\n",
    .found = "Found %d aggregate(s).\n",
    .none = "No aggregates found.\n",
};
inline constexpr TableTexts kSchemeTexts{
    .missing = "%s SHM hasn't required Schemes Area.\n",
    .notFound = "Scheme \"%s\" not found.\n",
    .found = "Found %d scheme(s).\n",
    .none = "No schemes found.\n",
};
inline constexpr TableTexts kMediaTexts{
    .missing = "%s SHM hasn't required Media Files Area.\n",
    .notFound = "Media file \"%s\" not found.\n",
    .found = "Found %d media file(s).\n",
    .none = "No media files found.\n",
};

void PrintUser(int number, const UserRecord& user, const Style& style);
void PrintStatusBit(int number, const StatusBitRecord& bit, const Style& style);
void PrintSeverity(int number, const SeverityRecord& severity, const Style& style);
void PrintArchive(int number, const ArchiveRecord& archive, const Style& style);
void PrintAggregate(int number, const AggregateRecord& aggregate, const Style& style);
void PrintScheme(int number, const SchemeRecord& scheme, const Style& style);
void PrintMedia(int number, const MediaRecord& media, const Style& style);

}  // namespace velmora
