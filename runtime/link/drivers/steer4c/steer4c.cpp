#include "runtime/link/drivers/steer4c/steer4c.h"

#include "runtime/link/drivers/steer4c/command_line.h"

namespace velmora {
namespace {

ClientLines<CommandLine> lines;

}  // namespace

VELMORA_DEFINE_LINK_CLIENT_EXPORTS(Steer4c, lines)

int Steer4cCreateLine(int /*owner*/, std::string_view host, const ControlClientLineOptions& options) {
    return lines.Create(host, options.link, options.projectGuid);
}

int Steer4cCheckLineOptions(int /*line*/, ControlClientLineOptions& options) {
    return CommandLine::kProfile.CheckLineOptions(options.link);
}

int Steer4cSetLineOptions(int line, const ControlClientLineOptions& options) {
    return lines.With(line, [&](CommandLine& found) {
        found.ExpectProject(options.projectGuid);
        found.SetOptions(options.link);
    });
}

int Steer4cSendCommand(int line, const DirectCommand& command, int* result, const IpcEventRecord* done) {
    const RequestOutputs outputs{.status = result, .event = done};
    return lines.With(line, [&](CommandLine& found) { return found.Submit(command, outputs); });
}

int Steer4cSendOrder(int line, const DirectCommand& command, double deadline, int* result, const IpcEventRecord* done) {
    const RequestOutputs outputs{.status = result, .event = done};
    return lines.With(line, [&](CommandLine& found) { return found.Submit(command, outputs, deadline); });
}

int Steer4cSetValue(int line, int point, double value, int mode, int* result, const IpcEventRecord* done) {
    const DirectCommand command{.code = DirectCommandCode::SetValue, .mode = mode, .number = point, .value = value};
    return Steer4cSendCommand(line, command, result, done);
}

int Steer4cSetStatus(int line, int point, std::uint32_t mask, int mode, int* result, const IpcEventRecord* done) {
    // The value first, so that the four bytes behind the mask are zeros.
    DirectCommand command{.code = DirectCommandCode::SetStatus, .mode = mode, .number = point, .value = 0};
    command.statusMask = mask;
    return Steer4cSendCommand(line, command, result, done);
}

int Steer4cSetTime(int line, double utc, int* result, const IpcEventRecord* done) {
    return Steer4cSendCommand(line, {.code = DirectCommandCode::SetTime, .value = utc}, result, done);
}

Steer4cLateOutcomeProc Steer4cSetLateOutcomeProc(Steer4cLateOutcomeProc procedure, void* user) {
    return LateOutcomes().Set(procedure, user);
}

int Steer4cGetCommandState(int line, int id) {
    return lines.With(line, [&](const CommandLine& found) { return found.IsPending(id) ? 0 : 1; });
}

int Steer4cCancelCommand(int line, int id) {
    return lines.With(line, [&](CommandLine& found) { found.Cancel(id); });
}

}  // namespace velmora
