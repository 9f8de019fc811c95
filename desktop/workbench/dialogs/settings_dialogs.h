// The dialogs of the project's settings: its properties, resources and limits, its time zone and the rules of a
// zone of its own, the point status bits, the event severities and the user grants. Each list dialog works on a
// copy of its table and writes every row back on OK; a failure is reported and leaves the dialog open.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "desktop/workbench/dialogs/settings/project_limits.h"
#include "desktop/workbench/dialogs/settings/time_zones.h"

class QWidget;

namespace velmora {

class TVelServerModule;
struct StatusBitRecord;
struct SeverityRecord;

// The project a dialog is opened for.
struct SettingsTarget {
    TVelServerModule* module = nullptr;  // the project's server module
    std::string itemText;                // the project item's text
    std::string serverName, projectGuid, projectName;
    // The tree's error report: the pattern's "%s" takes the failure's message; silent for an abort.
    std::function<void(std::string_view pattern, const std::exception& error)> report;
    QWidget* parent = nullptr;
};

bool ShowTimeZoneDialog(const SettingsTarget& target);
bool EditTimeZoneRules(TimeZoneDescription& zone, QWidget* parent = nullptr);

bool ShowStatusBitsDialog(const SettingsTarget& target);
bool EditStatusBit(StatusBitRecord& record, QWidget* parent = nullptr);
bool ShowSeverityDialog(const SettingsTarget& target);
bool EditSeverity(TVelServerModule& module, SeverityRecord& record, QWidget* parent = nullptr);

bool ShowUserGrantsDialog(const SettingsTarget& target);
bool EditGrantName(std::int32_t grantNo, std::string& name, QWidget* parent = nullptr);

bool ExecuteProjectInfo(const SettingsTarget& target);
bool ExecuteProjectLimits(LimitArray& maxRows, QWidget* parent = nullptr);

// The project's entry in the server's project list.
struct ProjectPropsTarget {
    SettingsTarget project;
    std::string serverDisplayName;
    std::function<void(std::int32_t attributes)> setAttributes;  // the tree item takes them and redraws
};
bool ExecuteProjectProps(const ProjectPropsTarget& target);
// A time of the project list for display: local long date and time, or "(неизвестно)".
std::string FormatProjectTime(std::string_view text);

}  // namespace velmora
