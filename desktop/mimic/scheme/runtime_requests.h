// The only road from scheme objects to the runtime: a request with its code and its own typed record, answered by
// the host with true or false. Without a host every request answers false. The host switches on the code and takes
// the record with As<...>(); outputs are filled only when it answers true.
#pragma once

#include <cstdint>
#include <string>

#include "desktop/mimic/values/basic_value.h"
#include "platform/base/exception.h"
#include "platform/os/cp1251.h"

namespace velmora {

class TComponent;

enum class TRuntimeRequestCode : std::uint8_t {
    RT_FIND_POINT = 1,
    RT_GET_POINT_FIELD = 2,
    RT_GET_POINT_FIELD_TYPE = 3,
    RT_SEND_VALUE = 4,
    RT_SEND_STATUS = 5,
    RT_GET_STATUS_BITS = 6,
    RT_GET_POINT_FORMAT = 7,
    RT_GET_POINT_HINT = 8,
    RT_GET_POINT_HINT2 = 9,
    RT_GOTO_SCHEME = 10,
    RT_SHOW_SCHEME_POPUP = 11,
    RT_SHOW_SCHEME_MODAL = 12,
    RT_CLOSE_SCHEME = 13,
    RT_SCHEME_EXISTS = 14,
    RT_CHECK_WINDOW_MAIN = 15,
    RT_CHECK_WINDOW_POPUP = 16,
    RT_CHECK_WINDOW_MODAL = 17,
    RT_CHECK_WINDOW_FLOATING = 18,
    RT_GET_SCHEME_NAME = 19,
    RT_MESSAGE_BOX = 20,
    RT_PASSWORD = 21,
    RT_CHANGE_USER = 22,
    RT_LOGOFF = 23,
    RT_USERS_DEFINED = 24,
    RT_POPUP_MENU = 25,
    RT_GET_MEDIA_NAME = 27,
    RT_BEGIN_ACTIONS = 28,
    RT_END_ACTIONS = 29,
    RT_PRINT_SCHEME = 30,
    RT_STOP_RUNTIME = 31,
    RT_RUN_PROGRAM = 32,
    RT_OPEN_FILE = 33,
    RT_ACK_EVENT = 34,
    RT_EVENT_SOUND = 35,
    RT_SEVERITY_SOUND = 36,
    RT_SEVERITY_COLORS = 37,
    RT_FIND_POINT_BY_ID = 38,
    RT_FIND_ARCHIVE_BY_ID = 39,
    RT_GET_ADMIN_ENTRY = 40,
    RT_GET_POINT_ROW = 41,
    RT_GET_NODE_ROW = 42,
    RT_GET_ARCHIVE_ROW = 43,
};

// The requests without a record (22 to 24, 28 to 31) are this alone.
struct TRuntimeRequest {
    explicit TRuntimeRequest(TRuntimeRequestCode requestCode) : code{requestCode} {}
    virtual ~TRuntimeRequest() = default;

    TRuntimeRequestCode code;

    // The record of a request of that kind; a host given another kind throws.
    template <class Record>
    Record& As() {
        auto* const record = dynamic_cast<Record*>(this);
        if (record == nullptr) throw EInvalidOperation{"Неу указаны данные callback"_cp};
        return *record;
    }
};

template <TRuntimeRequestCode Code>
struct TRequestOf : TRuntimeRequest {
    static constexpr TRuntimeRequestCode kCode = Code;
    TRequestOf() : TRuntimeRequest{Code} {}
};

struct RtFindPoint : TRequestOf<TRuntimeRequestCode::RT_FIND_POINT> {
    std::int32_t pointId = 0;
    std::int32_t pointNumber = 0;  // out
    TBasicType valueType = {};     // out
};

struct RtGetPointField : TRequestOf<TRuntimeRequestCode::RT_GET_POINT_FIELD> {
    std::int32_t pointNumber = 0;
    std::int32_t field = 0;
    TBasicType valueType = {};  // out
    TBasicValue value;          // out
    std::string text;           // out, for text fields
};

struct RtGetPointFieldType : TRequestOf<TRuntimeRequestCode::RT_GET_POINT_FIELD_TYPE> {
    std::int32_t pointId = 0;
    std::int32_t field = 0;
    TBasicType valueType = {};  // out
};

struct RtSendValue : TRequestOf<TRuntimeRequestCode::RT_SEND_VALUE> {
    std::int32_t pointNumber = 0;
    std::uint8_t setValueType = 0;  // 0 pulse, 1 level
    TBasicValue value;              // already of valueType
    TBasicType valueType = {};
};

struct RtSendStatus : TRequestOf<TRuntimeRequestCode::RT_SEND_STATUS> {
    std::int32_t pointNumber = 0;
    std::uint8_t setStatusType = 0;  // 0 set, 1 clear
    std::uint32_t mask = 0;
};

struct RtGetStatusBits : TRequestOf<TRuntimeRequestCode::RT_GET_STATUS_BITS> {
    void* buffer = nullptr;       // in: room for 34 rows, or null
    const void* table = nullptr;  // out
};

struct RtGetPointFormat : TRequestOf<TRuntimeRequestCode::RT_GET_POINT_FORMAT> {
    std::int32_t pointNumber = 0;
    std::string format;  // out
};

struct RtGetPointHint : TRequestOf<TRuntimeRequestCode::RT_GET_POINT_HINT> {
    std::int32_t pointNumber = 0;
    std::string pointName;    // out
    std::string description;  // out
    std::int32_t ioType = 0;
    std::int32_t valueType = 0;
};

// Answered by the workbench from the project: the point's number and name.
struct RtGetPointHint2 : TRequestOf<TRuntimeRequestCode::RT_GET_POINT_HINT2> {
    std::int32_t pointId = 0;
    std::int32_t pointNumber = 0;  // out
    std::string pointName;         // out
};

// Requests 10 to 18.
struct RtSchemeControl : TRuntimeRequest {
    using TRuntimeRequest::TRuntimeRequest;
    std::int32_t schemeId = 0;
    std::string caption;
    std::string callBlock;  // TSchemeCallParamRec rows
    std::string extra;
};

struct RtGetSchemeName : TRequestOf<TRuntimeRequestCode::RT_GET_SCHEME_NAME> {
    std::int32_t schemeId = 0;
    std::string name;  // out
};

struct RtMessageBox : TRequestOf<TRuntimeRequestCode::RT_MESSAGE_BOX> {
    std::string question;
    std::uint8_t icon = 0;  // TConfirmIcon
};

struct RtPassword : TRequestOf<TRuntimeRequestCode::RT_PASSWORD> {
    std::string prompt;
};

struct RtPopupMenu : TRequestOf<TRuntimeRequestCode::RT_POPUP_MENU> {
    TComponent* menu = nullptr;
};

struct RtGetMediaName : TRequestOf<TRuntimeRequestCode::RT_GET_MEDIA_NAME> {
    std::int32_t mediaId = 0;
    std::string name;  // out
};

// A null text pointer of the wire form is an empty text here.
struct RtRunProgram : TRequestOf<TRuntimeRequestCode::RT_RUN_PROGRAM> {
    std::string commandLine;
    std::string currentDir;
};

struct RtOpenFile : TRequestOf<TRuntimeRequestCode::RT_OPEN_FILE> {
    std::string operation;
    std::string fileName;
    std::string params;
    std::string currentDir;
};

struct RtAckEvent : TRequestOf<TRuntimeRequestCode::RT_ACK_EVENT> {
    std::int32_t eventId = 0;
    std::int32_t cookie = 0;
};

struct RtEventSound : TRequestOf<TRuntimeRequestCode::RT_EVENT_SOUND> {
    std::int32_t eventId = 0;
    std::int32_t severity = 0;
    std::int32_t priority = 0;
    std::int32_t firstSound = 0;   // out
    std::int32_t secondSound = 0;  // out
};

struct RtSeveritySound : TRequestOf<TRuntimeRequestCode::RT_SEVERITY_SOUND> {
    std::int32_t severity = 0;
    std::int32_t sound = 0;  // out
};

struct RtSeverityColors : TRequestOf<TRuntimeRequestCode::RT_SEVERITY_COLORS> {
    std::int32_t level = 0;
    std::int32_t background = 0;  // out
    std::int32_t text = 0;        // out
};

struct RtFindPointById : TRequestOf<TRuntimeRequestCode::RT_FIND_POINT_BY_ID> {
    std::int32_t pointId = 0;
    std::int32_t pointNumber = 0;  // out
};

struct RtFindArchiveById : TRequestOf<TRuntimeRequestCode::RT_FIND_ARCHIVE_BY_ID> {
    std::int32_t archiveId = 0;
    std::int32_t archiveRow = 0;  // out
};

// Requests 40 to 43: a copy of a runtime record, taken without interpretation.
struct RtGetRow : TRuntimeRequest {
    using TRuntimeRequest::TRuntimeRequest;
    std::int32_t row = 0;
    std::string bytes;  // out
};

}  // namespace velmora
