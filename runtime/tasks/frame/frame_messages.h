// What the frame itself writes into the journal. The runtime's tasks speak English, and the desktop's Russian.
// A message is a format with the arguments named beside it; it may leave the last ones unused.
#pragma once

#include <string_view>

#include "core/log/log.h"

namespace velmora {

struct FrameMessage {
    int level = kLogFatal;
    std::string_view format;

    template <class... Args>
    void Print(const Args&... args) const {
        LogPrintf<Args...>(level, RuntimeFormat{format}, args...);
    }
};

struct FrameMessages {
    FrameMessage unknownOption;    // the letter
    FrameMessage invalidArgument;  // the argument, the letter
    FrameMessage noAdministrator;
    FrameMessage started;         // TaskWording::startNoun, name, version
    FrameMessage stopped;         // name
    FrameMessage stoppedByError;  // name
    FrameMessage noWorkSegment;   // error code and text
    FrameMessage notListed;       // name, ID, TaskWording::taskList
    FrameMessage notRegistered;   // the quoted name and a blank, ID, error code and text
    FrameMessage stopEvent;       // TaskEntry::stopSuffix
    FrameMessage administratorGone;
    FrameMessage loopError;         // error code and text
    FrameMessage indexedTrace;      // event, count, index
    FrameMessage dumpBegin;         // name
    FrameMessage dumpEnd;           // name
    FrameMessage updating;          // the changed tables
    FrameMessage nothingToUpdate;   // the required tables
    std::string_view levelChanged;  // TaskWording::logLevel, the level
    std::string_view versionWord;   // in the usage text
};

extern const FrameMessages kEnglishMessages;
extern const FrameMessages kRussianMessages;

}  // namespace velmora
