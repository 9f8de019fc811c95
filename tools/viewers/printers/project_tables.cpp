#include "tools/viewers/printers/project_tables.h"

#include "core/digest/password.h"
#include "tools/viewers/printers/common_names.h"

namespace velmora {
namespace {

constexpr CodeName kUserTypeNames[] = {{UserType::Administrator, "ADMINISTRATOR"}, {UserType::User, "USER"}};
constexpr CodeName kSystemGrantNames[] = {
    {0x01, "PROJECT"}, {0x02, "CONFIG"}, {0x04, "ARCHIVE"}, {0x10, "CONTROL"}, {0x20, "ALARM"}, {0x40, "EXIT"},
};
constexpr int kUserGrantCount = 31;  // the last bit is no grant of its own
constexpr int kHoursOfDay = 24;
constexpr CodeName kStatusBitFlagNames[] = {{StatusBitFlags::Message, "MESSAGE"}};
constexpr CodeName kArchiveFlagNames[] = {{ArchiveFlags::Active, "ACTIVE"}};
constexpr CodeName kSchemeTypeNames[] = {{SchemeType::Scheme, "SCHEME"}, {SchemeType::Template, "TEMPLATE"}};
constexpr CodeName kWindowTypeNames[] = {
    {SchemeWindowType::Main, "MAIN"},
    {SchemeWindowType::Popup, "POPUP"},
    {SchemeWindowType::Dialog, "DIALOG"},
};
constexpr CodeName kMediaTypeNames[] = {{MediaType::Image, "IMAGE"}, {MediaType::Sound, "SOUND"}};

// A password kept in clear text is never shown.
std::string_view ShownPassword(std::string_view stored) {
    return StrToPasswd(stored).algorithm == kPasswdClear ? std::string_view{} : stored;
}

}  // namespace

void PrintUser(int number, const UserRecord& user, const Style& style) {
    Print("User No:          %d %s\n", number, EmptyMark(user.userNo != 0));
    Print("User ID:          %d\n", user.userId);
    Print("IDNO:             %d\n", user.idno);
    Print("Name:             %s\n", user.userName);
    Print("Full Name:        %s\n", user.fullName);
    Print("Description:      %s\n", user.description);
    Print("Passwd:           %s\n", ShownPassword(user.passwd));
    Print("User Type:        %s\n", EnumText(user.userType, kUserTypeNames, style));
    Print("Flags:            %s\n", FlagsText(user.flags, kDisabledFlagNames, style));
    Print("System Grants:    %s\n", FlagsText(user.grantMask1, kSystemGrantNames, style));
    Print("Custom Grants:    %s\n", GrantsText(user.grantMask2, style, kUserGrantCount));
    Print("Access Level:     %d\n", user.grantLevel);
    Print("Access Hours:     %s\n", BitNumbersText(user.timeMask, kHoursOfDay, 0, style));
    Print("Options:          %s\n", OptionsText(user.options));
}

void PrintStatusBit(int number, const StatusBitRecord& bit, const Style& style) {
    Print("Bit No:           %d %s\n", number, EmptyMark(bit.bitNo != 0));
    Print("Bit Mask:         0x%08X\n", bit.bitMask.Bits());
    Print("IDNO:             %d\n", bit.idno);
    Print("Name:             %s\n", bit.bitName);
    Print("Short Name:       %s\n", bit.shortName);
    Print("Color:            %d\n", bit.color);
    Print("Priority:         %d\n", bit.priority);
    Print("Flags:            %s\n", FlagsText(bit.flags, kStatusBitFlagNames, style));
}

void PrintSeverity(int number, const SeverityRecord& severity, const Style&) {
    Print("Severity No:      %d %s\n", number, EmptyMark(severity.severityNo != 0));
    Print("Severity:         %d\n", severity.severity);
    Print("IDNO:             %d\n", severity.idno);
    Print("Name:             %s\n", severity.severityName);
    Print("Back Color:       %d\n", severity.backColor);
    Print("Text Color:       %d\n", severity.textColor);
    Print("Sound No:         %d\n", severity.soundNo);
}

void PrintArchive(int number, const ArchiveRecord& archive, const Style& style) {
    Print("Archive No:       %d %s\n", number, EmptyMark(archive.archiveNo != 0));
    Print("Archive ID:       %d\n", archive.archiveId);
    Print("IDNO:             %d\n", archive.idno);
    Print("Name:             %s\n", archive.archiveName);
    Print("Description:      %s\n", archive.description);
    Print("Flags:            %s\n", FlagsText(archive.flags, kArchiveFlagNames, style));
    Print("Node No:          %d\n", archive.nodeNo);
    Print("GUID:             %s\n", archive.archiveGuid);
    Print("Driver Name:      %s\n", archive.driverName);
    Print("Database Name:    %s\n", archive.databaseName);
    Print("Params:           %s\n", OptionsText(archive.params, PairSeparator::LineBreakOrComma));
}

void PrintAggregate(int number, const AggregateRecord& aggregate, const Style&) {
    Print("Aggr No:          %d %s\n", number, EmptyMark(aggregate.aggrNo != 0));
    Print("Aggr ID:          %d\n", aggregate.aggrId);
    Print("IDNO:             %d\n", aggregate.idno);
    Print("Name:             %s\n", aggregate.aggrName);
    Print("Description:      %s\n", aggregate.description);
    Print("Parent No:        %d\n", aggregate.parentNo);
}

void PrintScheme(int number, const SchemeRecord& scheme, const Style& style) {
    Print("Scheme No:        %d %s\n", number, EmptyMark(scheme.schemeNo != 0));
    Print("Scheme ID:        %d\n", scheme.schemeId);
    Print("IDNO:             %d\n", scheme.idno);
    Print("IDBLOB:           %d\n", scheme.idblob);
    Print("Flags:            %s\n", FlagsText(scheme.flags, kDisabledFlagNames, style, HexWidth::Short));
    Print("Scheme Type:      %s\n", EnumText(scheme.schemeType, kSchemeTypeNames, style));
    Print("Template No:      %d\n", scheme.templateNo);
    Print("Window Type:      %s\n", EnumText(scheme.windowType, kWindowTypeNames, style));
    Print("Name:             %s\n", scheme.schemeName);
    Print("Description:      %s\n", scheme.description);
    Print("SRC Size:         %d %s\n", scheme.srcSize, UnitText("bytes", style));
    Print("SRC CRC32:        0x%08X\n", scheme.srcCrc32);
}

// This block's labels are one column narrower than the others'.
void PrintMedia(int number, const MediaRecord& media, const Style& style) {
    Print("Media No:        %d %s\n", number, EmptyMark(media.mediaNo != 0));
    Print("Media ID:        %d\n", media.mediaId);
    Print("IDNO:            %d\n", media.idno);
    Print("IDBLOB:          %d\n", media.idblob);
    Print("Media Type:      %s\n", EnumText(media.mediaType, kMediaTypeNames, style));
    Print("Name:            %s\n", media.mediaName);
    Print("Description:     %s\n", media.description);
    Print("File Extension:  %s\n", media.fileExt);
    Print("File Size:       %d %s\n", media.fileSize, UnitText("bytes", style));
    Print("File CRC32:      0x%08X\n", media.fileCrc32);
    Print("Trans. Color:    %d\n", media.transColor);
}

}  // namespace velmora
