// The offsets of the configuration records and the segments that hold them.
// Other processes, stored files and peers rely on every one of them; the sizes are asserted beside the records.
#include <cstddef>

#include "core/records/device.h"
#include "core/records/display.h"
#include "core/records/event.h"
#include "core/records/node.h"
#include "core/records/node_diagnostic.h"
#include "core/records/point.h"
#include "core/records/program.h"
#include "core/records/project.h"
#include "core/records/root_segment.h"
#include "core/records/segment_header.h"
#include "core/records/task.h"

namespace velmora {

static_assert(offsetof(NodeRecord, nodeId) == 4);
static_assert(offsetof(NodeRecord, idno) == 8);
static_assert(offsetof(NodeRecord, nodeType) == 12);
static_assert(offsetof(NodeRecord, nodeOs) == 16);
static_assert(offsetof(NodeRecord, nodeName) == 20);
static_assert(offsetof(NodeRecord, description) == 52);
static_assert(offsetof(NodeRecord, guid) == 180);
static_assert(offsetof(NodeRecord, tcpA1) == 220);
static_assert(offsetof(NodeRecord, tcpB1) == 236);
static_assert(offsetof(NodeRecord, tcpA2) == 252);
static_assert(offsetof(NodeRecord, tcpB2) == 268);
static_assert(offsetof(NodeRecord, qnxNodeA) == 284);
static_assert(offsetof(NodeRecord, qnxNodeB) == 288);
static_assert(offsetof(NodeRecord, cycleSize) == 292);
static_assert(offsetof(NodeRecord, environmentTime) == 296);
static_assert(offsetof(NodeRecord, environment) == 300);
static_assert(offsetof(NodeRecord, cryptKey) == 556);
static_assert(offsetof(NodeRecord, userCertificate) == 560);

static_assert(offsetof(TaskRecord, taskId) == 4);
static_assert(offsetof(TaskRecord, idno) == 8);
static_assert(offsetof(TaskRecord, taskName) == 12);
static_assert(offsetof(TaskRecord, options) == 44);
static_assert(offsetof(TaskRecord, groupId) == 300);
static_assert(offsetof(TaskRecord, groupIndex) == 304);
static_assert(offsetof(TaskRecord, waitMode) == 308);
static_assert(offsetof(TaskRecord, waitTime) == 312);

static_assert(offsetof(TaskRuntime, runCount) == 280);
static_assert(offsetof(TaskRuntime, watchdogTime) == 284);
static_assert(offsetof(TaskRuntime, processId) == 288);
static_assert(offsetof(TaskRuntime, threadId) == 292);
static_assert(offsetof(TaskRuntime, nextTask) == 296);
static_assert(offsetof(TaskRuntime, cycleCount) == 300);
static_assert(offsetof(TaskRuntime, configTime) == 304);
static_assert(offsetof(TaskRuntime, configStamp) == 312);
static_assert(offsetof(TaskRuntime, workTime) == 320);
static_assert(offsetof(TaskRuntime, workStamp) == 328);
static_assert(offsetof(TaskRuntime, lagTime) == 336);
static_assert(offsetof(TaskRuntime, hintTime) == 344);
static_assert(offsetof(TaskRuntime, workSentStamp) == 348);
static_assert(offsetof(TaskRuntime, status) == 356);
static_assert(offsetof(TaskRuntime, statusCycle) == 360);
static_assert(offsetof(TaskRuntime, event) == 364);
static_assert(offsetof(TaskRuntime, acceptedEvents) == 372);
static_assert(offsetof(TaskRuntime, sent) == 376);
static_assert(offsetof(TaskRuntime, received) == 504);
static_assert(offsetof(TaskRuntime, collisions) == 632);
static_assert(offsetof(TaskRuntime, flags) == 636);
static_assert(offsetof(TaskRuntime, logLevel) == 640);
static_assert(offsetof(TaskRuntime, reserved) == 644);

static_assert(offsetof(PointRecord, pointId) == 4);
static_assert(offsetof(PointRecord, idno) == 8);
static_assert(offsetof(PointRecord, ioType) == 12);
static_assert(offsetof(PointRecord, daType) == 16);
static_assert(offsetof(PointRecord, flags) == 20);
static_assert(offsetof(PointRecord, fDboper) == 24);
static_assert(offsetof(PointRecord, reserved) == 26);
static_assert(offsetof(PointRecord, nodeNo) == 28);
static_assert(offsetof(PointRecord, deviceNo) == 32);
static_assert(offsetof(PointRecord, euMin) == 36);
static_assert(offsetof(PointRecord, euMax) == 44);
static_assert(offsetof(PointRecord, func1) == 52);
static_assert(offsetof(PointRecord, func2) == 56);
static_assert(offsetof(PointRecord, kaA) == 60);
static_assert(offsetof(PointRecord, kbA) == 68);
static_assert(offsetof(PointRecord, kcA) == 76);
static_assert(offsetof(PointRecord, kaB) == 84);
static_assert(offsetof(PointRecord, kbB) == 92);
static_assert(offsetof(PointRecord, kcB) == 100);
static_assert(offsetof(PointRecord, startValue) == 108);
static_assert(offsetof(PointRecord, grLimit) == 116);
static_assert(offsetof(PointRecord, deadband) == 124);
static_assert(offsetof(PointRecord, zoneOb) == 132);
static_assert(offsetof(PointRecord, zoneKz) == 140);
static_assert(offsetof(PointRecord, zoneAl) == 148);
static_assert(offsetof(PointRecord, euGrLimit) == 156);
static_assert(offsetof(PointRecord, euDeadband) == 164);
static_assert(offsetof(PointRecord, euZoneOb) == 172);
static_assert(offsetof(PointRecord, euZoneKz) == 180);
static_assert(offsetof(PointRecord, euZoneAl) == 188);
static_assert(offsetof(PointRecord, infoLevel) == 196);
static_assert(offsetof(PointRecord, hhhLimit) == 200);
static_assert(offsetof(PointRecord, hhLimit) == 208);
static_assert(offsetof(PointRecord, hLimit) == 216);
static_assert(offsetof(PointRecord, nhLimit) == 224);
static_assert(offsetof(PointRecord, nlLimit) == 232);
static_assert(offsetof(PointRecord, lLimit) == 240);
static_assert(offsetof(PointRecord, llLimit) == 248);
static_assert(offsetof(PointRecord, lllLimit) == 256);
static_assert(offsetof(PointRecord, statFalseSet) == 264);
static_assert(offsetof(PointRecord, statFalseClr) == 266);
static_assert(offsetof(PointRecord, statControl) == 268);
static_assert(offsetof(PointRecord, grantLevel) == 272);
static_assert(offsetof(PointRecord, grantMask) == 276);
static_assert(offsetof(PointRecord, pointName) == 280);
static_assert(offsetof(PointRecord, description) == 312);
static_assert(offsetof(PointRecord, aggrNo) == 440);
static_assert(offsetof(PointRecord, euUnits) == 444);
static_assert(offsetof(PointRecord, euFormat) == 460);

static_assert(offsetof(PointRuntime, value) == 8);
static_assert(offsetof(PointRuntime, status) == 16);
static_assert(offsetof(PointRuntime, valueType) == 20);
static_assert(offsetof(PointRuntime, keeper) == 24);

static_assert(offsetof(DeviceRecord, deviceId) == 4);
static_assert(offsetof(DeviceRecord, idno) == 8);
static_assert(offsetof(DeviceRecord, flags) == 12);
static_assert(offsetof(DeviceRecord, nodeNo) == 16);
static_assert(offsetof(DeviceRecord, parentNo) == 20);
static_assert(offsetof(DeviceRecord, ieType) == 24);
static_assert(offsetof(DeviceRecord, ioType) == 28);
static_assert(offsetof(DeviceRecord, daType) == 32);
static_assert(offsetof(DeviceRecord, hwType) == 36);
static_assert(offsetof(DeviceRecord, indexType) == 40);
static_assert(offsetof(DeviceRecord, nIndex) == 44);
static_assert(offsetof(DeviceRecord, sIndex) == 48);
static_assert(offsetof(DeviceRecord, options) == 176);
static_assert(offsetof(DeviceRecord, irMin) == 432);
static_assert(offsetof(DeviceRecord, irMax) == 440);
static_assert(offsetof(DeviceRecord, clbFunc) == 448);
static_assert(offsetof(DeviceRecord, kaA) == 452);
static_assert(offsetof(DeviceRecord, kbA) == 460);
static_assert(offsetof(DeviceRecord, kcA) == 468);
static_assert(offsetof(DeviceRecord, kaB) == 476);
static_assert(offsetof(DeviceRecord, kbB) == 484);
static_assert(offsetof(DeviceRecord, kcB) == 492);
static_assert(offsetof(DeviceRecord, pointNo) == 500);
static_assert(offsetof(DeviceRecord, deviceName) == 504);
static_assert(offsetof(DeviceRecord, hwName) == 536);

static_assert(offsetof(SchemeRecord, schemeId) == 4);
static_assert(offsetof(SchemeRecord, idno) == 8);
static_assert(offsetof(SchemeRecord, idblob) == 12);
static_assert(offsetof(SchemeRecord, flags) == 16);
static_assert(offsetof(SchemeRecord, schemeType) == 20);
static_assert(offsetof(SchemeRecord, templateNo) == 24);
static_assert(offsetof(SchemeRecord, windowType) == 28);
static_assert(offsetof(SchemeRecord, schemeName) == 32);
static_assert(offsetof(SchemeRecord, description) == 64);
static_assert(offsetof(SchemeRecord, srcSize) == 192);
static_assert(offsetof(SchemeRecord, srcCrc32) == 196);

static_assert(offsetof(MediaRecord, mediaId) == 4);
static_assert(offsetof(MediaRecord, idno) == 8);
static_assert(offsetof(MediaRecord, idblob) == 12);
static_assert(offsetof(MediaRecord, mediaType) == 16);
static_assert(offsetof(MediaRecord, mediaName) == 20);
static_assert(offsetof(MediaRecord, description) == 52);
static_assert(offsetof(MediaRecord, fileExt) == 180);
static_assert(offsetof(MediaRecord, fileSize) == 188);
static_assert(offsetof(MediaRecord, fileCrc32) == 192);
static_assert(offsetof(MediaRecord, transColor) == 196);

static_assert(offsetof(SeverityRecord, severity) == 4);
static_assert(offsetof(SeverityRecord, idno) == 8);
static_assert(offsetof(SeverityRecord, severityName) == 12);
static_assert(offsetof(SeverityRecord, backColor) == 44);
static_assert(offsetof(SeverityRecord, textColor) == 48);
static_assert(offsetof(SeverityRecord, soundNo) == 52);
static_assert(offsetof(SeverityRecord, grantLevel) == 56);
static_assert(offsetof(SeverityRecord, grantMask) == 60);

static_assert(offsetof(StatusBitRecord, bitMask) == 4);
static_assert(offsetof(StatusBitRecord, idno) == 8);
static_assert(offsetof(StatusBitRecord, bitName) == 12);
static_assert(offsetof(StatusBitRecord, shortName) == 44);
static_assert(offsetof(StatusBitRecord, color) == 52);
static_assert(offsetof(StatusBitRecord, priority) == 56);
static_assert(offsetof(StatusBitRecord, flags) == 60);

static_assert(offsetof(ProgramRecord, programId) == 4);
static_assert(offsetof(ProgramRecord, idno) == 8);
static_assert(offsetof(ProgramRecord, idblob) == 12);
static_assert(offsetof(ProgramRecord, flags) == 16);
static_assert(offsetof(ProgramRecord, programName) == 20);
static_assert(offsetof(ProgramRecord, description) == 52);
static_assert(offsetof(ProgramRecord, execIndex) == 180);
static_assert(offsetof(ProgramRecord, sicSize) == 184);
static_assert(offsetof(ProgramRecord, sicCrc32) == 188);

static_assert(offsetof(ProgramRuntime, state) == 4);
static_assert(offsetof(ProgramRuntime, runCount) == 8);
static_assert(offsetof(ProgramRuntime, runTime) == 12);
static_assert(offsetof(ProgramRuntime, commandCount) == 20);
static_assert(offsetof(ProgramRuntime, reserved) == 24);

static_assert(offsetof(AggregateRecord, aggrId) == 4);
static_assert(offsetof(AggregateRecord, idno) == 8);
static_assert(offsetof(AggregateRecord, parentNo) == 12);
static_assert(offsetof(AggregateRecord, aggrName) == 16);
static_assert(offsetof(AggregateRecord, description) == 80);

static_assert(offsetof(ArchiveRecord, archiveId) == 4);
static_assert(offsetof(ArchiveRecord, idno) == 8);
static_assert(offsetof(ArchiveRecord, flags) == 12);
static_assert(offsetof(ArchiveRecord, nodeNo) == 16);
static_assert(offsetof(ArchiveRecord, archiveName) == 20);
static_assert(offsetof(ArchiveRecord, description) == 52);
static_assert(offsetof(ArchiveRecord, archiveGuid) == 180);
static_assert(offsetof(ArchiveRecord, driverName) == 220);
static_assert(offsetof(ArchiveRecord, databaseName) == 300);
static_assert(offsetof(ArchiveRecord, params) == 580);

static_assert(offsetof(UserRecord, userId) == 4);
static_assert(offsetof(UserRecord, idno) == 8);
static_assert(offsetof(UserRecord, userType) == 12);
static_assert(offsetof(UserRecord, flags) == 16);
static_assert(offsetof(UserRecord, userName) == 20);
static_assert(offsetof(UserRecord, fullName) == 52);
static_assert(offsetof(UserRecord, description) == 116);
static_assert(offsetof(UserRecord, passwd) == 244);
static_assert(offsetof(UserRecord, policy) == 292);
static_assert(offsetof(UserRecord, grantMask1) == 296);
static_assert(offsetof(UserRecord, grantMask2) == 300);
static_assert(offsetof(UserRecord, grantLevel) == 304);
static_assert(offsetof(UserRecord, timeMask) == 308);
static_assert(offsetof(UserRecord, options) == 312);

static_assert(offsetof(EventRecord, eventId) == 4);
static_assert(offsetof(EventRecord, idno) == 8);
static_assert(offsetof(EventRecord, eventType) == 12);
static_assert(offsetof(EventRecord, flags) == 16);
static_assert(offsetof(EventRecord, nodeNo) == 20);
static_assert(offsetof(EventRecord, aggrNo) == 24);
static_assert(offsetof(EventRecord, sourcePointNo) == 28);
static_assert(offsetof(EventRecord, statePointNo) == 32);
static_assert(offsetof(EventRecord, deadband) == 36);
static_assert(offsetof(EventRecord, euDeadband) == 44);
static_assert(offsetof(EventRecord, activateDelay) == 52);
static_assert(offsetof(EventRecord, soundNo) == 56);
static_assert(offsetof(EventRecord, soundRepeat) == 60);
static_assert(offsetof(EventRecord, infoLevel) == 64);
static_assert(offsetof(EventRecord, grantLevel) == 68);
static_assert(offsetof(EventRecord, grantMask) == 72);
static_assert(offsetof(EventRecord, eventName) == 76);
static_assert(offsetof(EventRecord, description) == 108);
static_assert(offsetof(EventRecord, baseText) == 236);
static_assert(offsetof(EventRecord, firstCondition) == 364);

static_assert(offsetof(ConditionRecord, conditionId) == 4);
static_assert(offsetof(ConditionRecord, idno) == 8);
static_assert(offsetof(ConditionRecord, eventNo) == 12);
static_assert(offsetof(ConditionRecord, conditionType) == 16);
static_assert(offsetof(ConditionRecord, conditionIndex) == 20);
static_assert(offsetof(ConditionRecord, severity) == 24);
static_assert(offsetof(ConditionRecord, flags) == 28);
static_assert(offsetof(ConditionRecord, sourcePointNo) == 32);
static_assert(offsetof(ConditionRecord, statePointNo) == 36);
static_assert(offsetof(ConditionRecord, limitPointNo) == 40);
static_assert(offsetof(ConditionRecord, limitValue) == 44);
static_assert(offsetof(ConditionRecord, deadband) == 52);
static_assert(offsetof(ConditionRecord, reserved) == 60);
static_assert(offsetof(ConditionRecord, activateDelay) == 68);
static_assert(offsetof(ConditionRecord, soundNo) == 72);
static_assert(offsetof(ConditionRecord, soundRepeat) == 76);
static_assert(offsetof(ConditionRecord, msgText) == 80);
static_assert(offsetof(ConditionRecord, nextCondition) == 208);

static_assert(offsetof(EventRuntime, changeMask) == 8);
static_assert(offsetof(EventRuntime, state) == 12);
static_assert(offsetof(EventRuntime, severity) == 16);
static_assert(offsetof(EventRuntime, text) == 20);
static_assert(offsetof(EventRuntime, eventType) == 148);
static_assert(offsetof(EventRuntime, conditionType) == 152);
static_assert(offsetof(EventRuntime, conditionNo) == 156);
static_assert(offsetof(EventRuntime, limitValue) == 160);
static_assert(offsetof(EventRuntime, valueType) == 168);
static_assert(offsetof(EventRuntime, pointNo) == 172);
static_assert(offsetof(EventRuntime, pointStatus) == 176);
static_assert(offsetof(EventRuntime, pointValue) == 180);
static_assert(offsetof(EventRuntime, ackCookie) == 188);
static_assert(offsetof(EventRuntime, ackUserNo) == 192);
static_assert(offsetof(EventRuntime, activeTime) == 196);
static_assert(offsetof(EventRuntime, inactiveTime) == 204);
static_assert(offsetof(EventRuntime, conditionTime) == 212);
static_assert(offsetof(EventRuntime, ackTime) == 220);

static_assert(offsetof(RecordKey, id) == 4);
static_assert(offsetof(RecordKey, idno) == 8);

static_assert(offsetof(TableCapacities, tasks) == 4);
static_assert(offsetof(TableCapacities, points) == 8);
static_assert(offsetof(TableCapacities, devices) == 12);
static_assert(offsetof(TableCapacities, statusBits) == 16);
static_assert(offsetof(TableCapacities, programs) == 20);
static_assert(offsetof(TableCapacities, schemes) == 24);
static_assert(offsetof(TableCapacities, media) == 28);
static_assert(offsetof(TableCapacities, aggregates) == 32);
static_assert(offsetof(TableCapacities, archives) == 36);
static_assert(offsetof(TableCapacities, users) == 40);
static_assert(offsetof(TableCapacities, severities) == 44);
static_assert(offsetof(TableCapacities, events) == 48);
static_assert(offsetof(TableCapacities, conditions) == 52);

static_assert(offsetof(SegmentHeader, type) == 4);
static_assert(offsetof(SegmentHeader, cfgTables) == 8);
static_assert(offsetof(SegmentHeader, blobTables) == 12);
static_assert(offsetof(SegmentHeader, varTables) == 16);
static_assert(offsetof(SegmentHeader, idxTables) == 20);
static_assert(offsetof(SegmentHeader, capacity) == 24);
static_assert(offsetof(SegmentHeader, programBlobSize) == 80);
static_assert(offsetof(SegmentHeader, schemeBlobSize) == 84);
static_assert(offsetof(SegmentHeader, mediaBlobSize) == 88);
static_assert(offsetof(SegmentHeader, lastApplyGuid) == 92);
static_assert(offsetof(SegmentHeader, lastApplyTables) == 132);
static_assert(offsetof(SegmentHeader, idno) == 136);
static_assert(offsetof(SegmentHeader, projectGuid) == 264);
static_assert(offsetof(SegmentHeader, nodeId) == 304);
static_assert(offsetof(SegmentHeader, nodeNo) == 308);
static_assert(offsetof(SegmentHeader, nodeCpu) == 312);
static_assert(offsetof(SegmentHeader, timeZone) == 316);
static_assert(offsetof(SegmentHeader, cycleSize) == 376);
static_assert(offsetof(SegmentHeader, clockInc) == 380);
static_assert(offsetof(SegmentHeader, startTime) == 384);
static_assert(offsetof(SegmentHeader, upTime) == 392);
static_assert(offsetof(SegmentHeader, lastCycleStart) == 400);
static_assert(offsetof(SegmentHeader, lastCycleSize) == 408);
static_assert(offsetof(SegmentHeader, lastCycleTime) == 412);
static_assert(offsetof(SegmentHeader, cycleNo) == 420);
static_assert(offsetof(SegmentHeader, cycleState) == 424);
static_assert(offsetof(SegmentHeader, cycleStart) == 428);
static_assert(offsetof(SegmentHeader, currentCycleSize) == 436);
static_assert(offsetof(SegmentHeader, cycleTime) == 440);
static_assert(offsetof(SegmentHeader, cycleTimer) == 448);
static_assert(offsetof(SegmentHeader, cycleStamp) == 452);
static_assert(offsetof(SegmentHeader, cycleDelay) == 460);
static_assert(offsetof(SegmentHeader, hintTimer) == 464);
static_assert(offsetof(SegmentHeader, hintFlag) == 468);
static_assert(offsetof(SegmentHeader, taskIndex) == 472);

static_assert(offsetof(RootEntry, admId) == 4);
static_assert(offsetof(RootEntry, processId) == 8);
static_assert(offsetof(RootEntry, threadId) == 12);
static_assert(offsetof(RootEntry, reserved) == 16);
static_assert(offsetof(RootEntry, flags) == 20);
static_assert(offsetof(RootEntry, workSize) == 24);
static_assert(offsetof(RootEntry, confSize) == 28);
static_assert(offsetof(RootEntry, dboperType) == 32);
static_assert(offsetof(RootEntry, dboperSize) == 36);
static_assert(offsetof(RootEntry, dboperPeriod) == 40);
static_assert(offsetof(RootEntry, projectServers) == 44);
static_assert(offsetof(RootEntry, projectGuid) == 172);
static_assert(offsetof(RootEntry, nodeId) == 212);
static_assert(offsetof(RootEntry, projectName) == 216);
static_assert(offsetof(RootEntry, nodeName) == 248);
static_assert(offsetof(RootEntry, dataDir) == 280);
static_assert(offsetof(RootEntry, logDir) == 560);
static_assert(offsetof(RootEntry, registryKey) == 840);
static_assert(offsetof(RootEntry, tasks) == 1120);
static_assert(offsetof(RootEntry, taskRuntime) == 6176);

static_assert(offsetof(RootSegment, reserved) == 4);
static_assert(offsetof(RootSegment, lastAdmId) == 8);
static_assert(offsetof(RootSegment, entries) == 12);

static_assert(offsetof(NetworkDiagnostic, linkSpeed) == 4);
static_assert(offsetof(NetworkDiagnostic, errorPercent) == 8);

static_assert(offsetof(StorageDiagnostic, totalMb) == 4);
static_assert(offsetof(StorageDiagnostic, freeMb) == 8);

static_assert(offsetof(ProcessorDiagnostic, reserved) == 4);
static_assert(offsetof(ProcessorDiagnostic, frequencyMhz) == 8);
static_assert(offsetof(ProcessorDiagnostic, loadPercent) == 12);

static_assert(offsetof(HostDiagnostic, drives) == 48);
static_assert(offsetof(HostDiagnostic, memory) == 96);
static_assert(offsetof(HostDiagnostic, processors) == 108);

static_assert(offsetof(UpsDiagnostic, status) == 4);
static_assert(offsetof(UpsDiagnostic, inputVoltage) == 8);
static_assert(offsetof(UpsDiagnostic, outputVoltage) == 12);
static_assert(offsetof(UpsDiagnostic, loadPercent) == 16);
static_assert(offsetof(UpsDiagnostic, batteryPercent) == 20);
static_assert(offsetof(UpsDiagnostic, runtimeMinutes) == 24);
static_assert(offsetof(UpsDiagnostic, filteredRuntimeMinutes) == 28);
static_assert(offsetof(UpsDiagnostic, temperature) == 32);
static_assert(offsetof(UpsDiagnostic, frequency) == 36);
static_assert(offsetof(UpsDiagnostic, batteryVoltage) == 40);

static_assert(offsetof(IoDiagnostic, totalIo) == 4);
static_assert(offsetof(IoDiagnostic, totalDiag) == 8);
static_assert(offsetof(IoDiagnostic, disabledIo) == 12);
static_assert(offsetof(IoDiagnostic, configErrors) == 16);
static_assert(offsetof(IoDiagnostic, ioErrors) == 20);
static_assert(offsetof(IoDiagnostic, invalidErrors) == 24);
static_assert(offsetof(IoDiagnostic, diagErrors) == 28);
static_assert(offsetof(IoDiagnostic, collisions) == 32);

static_assert(offsetof(NodeDiagnostic, ups) == 140);
static_assert(offsetof(NodeDiagnostic, reserved1) == 184);
static_assert(offsetof(NodeDiagnostic, io) == 192);
static_assert(offsetof(NodeDiagnostic, hardwareErrors) == 228);
static_assert(offsetof(NodeDiagnostic, runtimeErrors) == 232);
static_assert(offsetof(NodeDiagnostic, programErrors) == 236);
static_assert(offsetof(NodeDiagnostic, hardwareMask) == 240);
static_assert(offsetof(NodeDiagnostic, runtimeMask) == 244);
static_assert(offsetof(NodeDiagnostic, programMask) == 248);
static_assert(offsetof(NodeDiagnostic, reserved2) == 252);

}  // namespace velmora
