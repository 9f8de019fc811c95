#include "runtime/io/framegate/frame_gate.h"

#include "core/format/formats.h"
#include "runtime/tasks/frame/node_tables.h"

namespace velmora::ft3 {
namespace {

constexpr ChainLevel kSlave{.types = {18}};
constexpr ChainLevel kDataClass{.types = {1200, 1202}};
constexpr ChainLevel kItem{.types = {kHwParameter}};

constexpr NumberRange kSlaveAddresses{1, 255};
constexpr NumberRange kParameters{1, 65535};
constexpr ByDataClass<std::int32_t> kDefaultBufferSizes{1450, 1450, 0};

void Configure(const SlavePort& port) {
    std::vector<int> points;
    for (const std::vector<int>& list : port.pointsOfClass) points.insert(points.end(), list.begin(), list.end());
    const auto count = [&](int dataClass) { return static_cast<int>(port.pointsOfClass[dataClass].size()); };
    if (FrameslaveConfigDevice(port.handle, port.Address(), points, port.parameterOfPoint, count(0), count(1),
                               count(2)) < 0) {
        LogPrintf(kLogInfo, "Error configuring FT3 device of line %s, slave address %d\n", port.name, port.Address());
    }
}

void NoteChange(SlavePort& port, int pointNo, const PointRuntime& point) {
    const std::int8_t classNumber = port.classOfPoint[pointNo];
    if (classNumber == 0 || port.handle == kNoHandle) return;
    LogPrintf(kLogDump, "%s: New point %d, class %d, value %0.15g, status 0x%08X\n", port.name, pointNo, classNumber,
              double{point.value}, point.status.Bits());
    port.updates.push_back({pointNo, point});
    port.updateClasses.push_back(classNumber);
}

void PublishChanges(SlavePort& port) {
    if (!port.updates.empty() && FrameslaveUpdateDevice(port.handle, port.updates, port.updateClasses) < 0) {
        LogPrintf(kLogError, "Unable to update FT3 device points of line %s. Error code %d. %s\n", port.name,
                  _wingeterrno(), LastErrorText());
    }
    port.updates.clear();
    port.updateClasses.clear();
}

}  // namespace

int SlaveDriver::CreateLine(int admId, int /*address*/, std::string_view name, const FrameslaveLineOptions& options) {
    const int line = FrameslaveCreateLine(admId, kFrameslaveSerialLine, name, options);
    return _wingeterrno() == _winmaperr(kEEXIST) ? -1 : line;
}

FrameGate::FrameGate(const TaskFrame& frame)
    : ServerFrame{frame}, chains_{kServerChains, {{kSerialPortLevel, kSlave, kDataClass, kItem}}} {
    FrameslaveSetDAProc([](int, int pointNo, FrameslavePointUpdate* record,
                           void* gate) { return static_cast<FrameGate*>(gate)->ReadPoint(pointNo, *record); },
                        this);
    FrameslaveSetTUProc([](int, const FrameslaveTuCommand& command,
                           void* gate) { return static_cast<FrameGate*>(gate)->Obey(command); },
                        this);
    // The image is renewed at the turns only; a task that the administrator has found late leaves it as it was.
    FrameslaveSetServingProc(
        [](int, void* gate) { return static_cast<FrameGate*>(gate)->Frame().IsInGoodStanding() ? 1 : 0; }, this);
}

FrameGate::~FrameGate() {
    lines_.Close();
    LogPrint(kLogInfo, "I/O lines are closed\n");
    FrameslaveSetServingProc(nullptr, nullptr);
    FrameslaveSetTUProc(nullptr, nullptr);
    FrameslaveSetDAProc(nullptr, nullptr);
}

bool FrameGate::Registered() {
    const bool registered = ServerFrame::Registered();
    LogPrintf(kLogInfo, "%s is used for response of data class 1, 2, 3 and all data\n",
              settings_.useParamNo ? "ParamNo" : "PointNo");
    return registered;
}

bool FrameGate::ReadOptions(DeviceOptions options) {
    Settings settings{.useParamNo = options.Flag("UseParamNo")};
    for (int dataClass = 0; dataClass < kFrameslaveClasses; ++dataClass) {
        const std::string key = StrPrintf("Class%dBufSize", dataClass + 1);
        settings.bufferSizes[dataClass] = options.Integer(key, kDefaultBufferSizes[dataClass]);
    }
    return std::exchange(settings_, settings) != settings;
}

void FrameGate::Rebuild() {
    publishedLevel_ = RequiredInfoLevel();
    outputCount_ = 0;
    ignoredCount_ = 0;
    lines_.BeginRebuild();
    const auto rows = chains_.Resolve<Item>(Frame().Tables(), [this](DeviceChain& chain) { return Resolve(chain); });
    for (const auto& row : rows) {
        if (!row || !row->address.port) continue;
        const auto& [port, pointNo, classNumber, parameter] = row->address;
        port->pointsOfClass[classNumber - 1].push_back(pointNo);
        port->classOfPoint[pointNo] = static_cast<std::int8_t>(classNumber);
        port->parameterOfPoint[pointNo] = parameter;
    }
}

// An item that is not served has no port.
FrameGate::Item FrameGate::Resolve(DeviceChain& chain) {
    const int pointNo = chain.Last().pointNo;
    const PointRecord* point = RecordAt(Frame().Tables().points, pointNo);
    if (!point || point->pointNo == 0) return {};
    if (!CheckNumbers(chain, pointNo)) {
        ++ignoredCount_;
        return {};
    }
    ++outputCount_;
    if (!chain.Usable()) return {};

    SlavePort& port = AddPort(chain.Top(), chain[kSlave].nIndex);
    if (!IsPublished(pointNo)) {
        LogPrintf(kLogWarning, "Point %d - Info level is too low (level %d, required %d)\n", pointNo,
                  Underlying(point->infoLevel), RequiredInfoLevel());
        return {};
    }
    return {.port = &port,
            .pointNo = pointNo,
            .classNumber = chain[kDataClass].hwType - kDataClass.types.lowest + 1,
            .parameter = settings_.useParamNo ? chain.Last().nIndex : pointNo};
}

bool FrameGate::CheckNumbers(const DeviceChain& chain, int pointNo) const {
    const auto check = [pointNo](int number, NumberRange range, std::string_view name) {
        if (!range.Holds(number)) LogPrintf(kLogWarning, "Point %d ignored: %d - invalid %s\n", pointNo, number, name);
        return range.Holds(number);
    };
    return check(chain[kSlave].nIndex, kSlaveAddresses, "FT3 slave address") &&
           (!settings_.useParamNo || check(chain.Last().nIndex, kParameters, "param number"));
}

SlavePort& FrameGate::AddPort(const DeviceRecord& row, int address) {
    const std::size_t pointCount = Frame().Tables().points.size();
    SlavePort& port = lines_.AddLine(address, row.sIndex, [&] {
        FrameslaveLineOptions options{ReadSerialOptions(DeviceOptions{row}), settings_.bufferSizes,
                                      static_cast<std::int32_t>(pointCount)};
        FrameslaveCheckLineOptions(row.sIndex, options);
        return options;
    });
    port.classOfPoint.resize(pointCount);
    port.parameterOfPoint.resize(pointCount);
    return port;
}

void FrameGate::Reconcile() {
    lines_.Reconcile(Frame().AdmId());
    for (const SlavePort& port : lines_) {
        if (port.handle != kNoHandle) ft3::Configure(port);
    }
    LogPrintf(kLogRuntime, "SHM update: input points 0, output %d, ignored %d, lines %d\n", outputCount_, ignoredCount_,
              lines_.LineCount());
}

void FrameGate::Work(int /*entry*/) {
    {
        const auto lock = LockPoints();
        Points().ReadInSequence([this](int pointNo, const PointRuntime& point) {
            for (SlavePort& port : lines_) NoteChange(port, pointNo, point);
        });
    }
    for (SlavePort& port : lines_) PublishChanges(port);
}

bool FrameGate::IsPublished(int pointNo) const {
    const PointRecord* point = RecordAt(Frame().Tables().points, pointNo);
    return point && point->pointNo != 0 && Underlying(point->infoLevel) >= publishedLevel_;
}

int FrameGate::ReadPoint(int pointNo, FrameslavePointUpdate& record) {
    const auto refuse = [](std::string_view reason) {
        LogPrintf(kLogError, "FRAMESLAVE: DATA request failed, %s\n", reason);
        return -1;
    };
    const auto lock = LockPoints();
    if (!Points().Open()) return refuse("POINTS queue is not opened");

    std::optional<PointRuntime> found;
    const auto take = [&found](int, const PointRuntime& point) { found = point; };
    if (IsPublished(pointNo) && !Points().ReadChanged(nullptr, {&pointNo, 1}, take)) {
        return refuse(StrPrintf("POINTS queue error. Error code %d. %s", _wingeterrno(), LastErrorText()));
    }
    if (!found) return refuse(StrPrintf("point %d is not found", pointNo));

    record = {pointNo, *found};
    LogPrintf(kLogInfo, "FRAMESLAVE: DATA request, point %d, value %f, status 0x%08X\n", pointNo, double{found->value},
              found->status.Bits());
    return kFrameslaveAccepted;
}

int FrameGate::Obey(const FrameslaveTuCommand& command) {
    const auto& [code, kind, pointNo, value, mask] = command;
    DirectCommand order;
    {
        const auto lock = LockCommands();
        if (code != DirectCommandCode::SetTime && !IsPublished(pointNo)) {
            LogPrintf(kLogRuntime, "FRAMESLAVE: control command ignored, point %d is not published\n", pointNo);
            return Fail(kEACCES);
        }
        switch (code) {
            case DirectCommandCode::SetStatus:
                LogPrintf(kLogRuntime, "FRAMESLAVE: control command SET STATUS, point %d, mask 0x%08X, type %d\n",
                          pointNo, mask, kind);
                order = CommandSender::StatusCommand(pointNo, PointStatusWord{mask}, kind);
                break;
            case DirectCommandCode::SetValue:
                LogPrintf(kLogRuntime, "FRAMESLAVE: control command SET VALUE, point %d, value %g, type %d\n", pointNo,
                          value, kind);
                order = CommandSender::ValueCommand(pointNo, value, kind);
                break;
            case DirectCommandCode::SetTime:
                LogPrintf(kLogRuntime, "FRAMESLAVE: control command SET TIME, new time %s (UTC)\n",
                          FmtDateTimeToStr("ddddd tt.zzz", value));
                order = CommandSender::TimeCommand(value);
                break;
            default: return Fail(kENOSYS);
        }
    }
    // Sent with no lock held: a command for another node's point may wait seconds for its outcome, and the task's
    // configuration, its dump and the other clients' commands go on meanwhile.
    return Commands().SendAll({&order, 1}) == CommandEnd::Done ? kFrameslaveAccepted : -1;
}

}  // namespace velmora::ft3
