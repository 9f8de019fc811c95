#include "runtime/admin/administrator/settings.h"

namespace velmora {
namespace {

constexpr std::string_view kOptions = "S:P:T:N:tn:dg:y:z:o:rl:";

constexpr std::string_view kUsage =
    "Usage: runtimeadmin -S addr -P guid -N number [-T name] [-n name] [-d]\n"
    "               [-g level] [-z time] [-y time] [-r] [-o type]               [-l count]\n"
    "Options:\n"
    "  -S addr    Project Server Address. Required option.\n"
    "  -P guid    Project GUID to run. Required option.\n"
    "  -T name    Project name.\n"
    "  -N number  Node ID to run. Required option.\n"
    "  -n name    Node name.\n"
    "  -d         Disable daemon mode (Linux only).\n"
    "  -g level   Set initial log level. Default 6.\n"
    "  -z time    Set first cycle delay (s). Default 5.\n"
    "  -y time    Set delay before kill hung tasks (s). Default 10.\n"
    "  -r         Do not restart stopped or hung tasks.\n"
    "  -o type    Set the type of NVRAM used: 0 - disabled, 1 - SRAM, 2 - FILE.\n"
    "             Do not set the option for auto detect.\n"
    "  -l count   Set the number of log entries. Default 3000.\n";

std::string UsageText() {
    return StrPrintf("Velmora-4 Runtime Administrator.\nVersion %s\n\n%s", kAdministratorVersion, kUsage);
}

OptionsResult TakeRetentionMedium(const OptState& state, DboperType& medium) {
    int type = 0;
    const OptionsResult result = TakeNumber(state, type, Underlying(DboperType::None), Underlying(DboperType::File));
    medium = DboperType{type};
    return result;
}

OptionsResult TakeOption(int letter, const OptState& state, AdminSettings& settings) {
    switch (letter) {
        case 'S': settings.projectServers = state.argument; break;
        case 'P':
            settings.projectGuid = state.argument;
            if (settings.projectName.Empty()) settings.projectName = state.argument;
            break;
        case 'T': settings.projectName = state.argument; break;
        case 'n': settings.nodeName = state.argument; break;
        case 'd': break;  // the administrator never detaches by itself
        case 'r': settings.guard = false; break;
        case 'N': return state.argument.empty() ? OptionsResult::Proceed : TakeNumber(state, settings.nodeId, 1);
        case 'g': return TakeNumber(state, settings.logLevel, 0);
        case 'y': return TakeNumber(state, settings.killDelaySeconds, 0, kMaxOptionSeconds);
        case 'z': return TakeNumber(state, settings.firstCycleDelaySeconds, 0, kMaxOptionSeconds);
        case 'l': return TakeNumber(state, settings.journalLength, 1);
        case 'o': return TakeRetentionMedium(state, settings.retentionMedium);
        default: return TakeOtherOption(state, UsageText());
    }
    return OptionsResult::Proceed;
}

std::string JoinWords(std::span<const std::string> words) {
    std::string line;
    for (const std::string& word : words) {
        if (!line.empty()) line += ' ';
        line += word.empty() || word.find(' ') != std::string::npos ? '"' + word + '"' : word;
    }
    return line;
}

}  // namespace

OptionsResult ParseAdminOptions(std::span<const std::string> words, AdminSettings& settings) {
    settings.commandLine = JoinWords(words);
    return ScanOptions(words, kOptions,
                       [&](int letter, const OptState& state) { return TakeOption(letter, state, settings); });
}

}  // namespace velmora
