// Runs a scheme as the operator station would, without the runtime: it loads scheme text, answers the runtime
// requests from a table of points, records every request, command and journal line, and paints the scheme.
//
//     MimicHost host;
//     host.AddPoint({.id = 12, .type = TBasicType::Lreal, .value = 2.5});
//     host.Load(text);
//     host.Prepare();
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/scheme/scheme.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "platform/base/format_settings.h"
#include "platform/controls/graphics/bitmap.h"

namespace velmora {

// Switches the desktop's decimal separator for one test.
class DecimalComma {
public:
    DecimalComma() : saved_{FormatSettings().decimalSeparator} { FormatSettings().decimalSeparator = ','; }
    ~DecimalComma() { FormatSettings().decimalSeparator = saved_; }

private:
    char saved_;
};

struct TTestPoint {
    std::int32_t id = 0;
    std::int32_t number = 0;  // 0: the next free one
    TBasicType type = TBasicType::Lreal;
    double value = 0;
    std::uint32_t status = 0;
    std::uint32_t statusControl = 0xFFFFFFFF;  // field 35
    std::string name{};
};

// A command that left the scheme: a value or a status for a point, or a request that asks the host to act.
struct TSentCommand {
    TRuntimeRequestCode code;
    std::int32_t target = 0;  // point number, scheme id
    TBasicType type = TBasicType::None;
    TBasicValue value{};
    std::uint8_t kind = 0;  // pulse/level, set/clear
    std::string text{};     // caption, command line, file name, question, prompt
    std::string block{};    // call parameters
};

struct TJournalLine {
    int level;
    std::string text;
};

class MimicHost {
public:
    // Sets run mode for the host's life; design mode comes back afterwards.
    explicit MimicHost(TSchemeMode mode = TSchemeMode::Run);
    ~MimicHost();
    MimicHost(const MimicHost&) = delete;
    MimicHost& operator=(const MimicHost&) = delete;

    TTestPoint& AddPoint(TTestPoint point);
    TTestPoint* FindPoint(std::int32_t id);
    TTestPoint* PointByNumber(std::int32_t number);

    // The scheme that the host answers for. Load replaces it.
    TScheme& Scheme() { return *scheme_; }
    TScheme& Load(std::string_view text, TSchemeLoadFlags flags = 0);
    // Takes a scheme that a test built in code.
    void Attach(TScheme& scheme);
    // Binds the variables to the table and prepares every executor and refreshable object, as the station does.
    void Prepare();

    // Schemes that exist and that the window lists accept; users; answers for boxes, in order, then "No".
    std::set<std::int32_t> schemes;
    bool usersDefined = true;
    std::deque<bool> answers;

    // Menus that a scheme asked to show, with the enabled state of each entry; a click on the entry named by
    // menuChoice, when it is enabled, runs its command.
    struct TShownMenu {
        std::vector<std::string> captions;
        std::vector<bool> enabled;
    };
    std::vector<TShownMenu> menus;
    std::string menuChoice;

    std::vector<TRuntimeRequestCode> requests;
    std::vector<TSentCommand> commands;
    std::vector<TJournalLine> journal;
    // The lines of journal at a level, in order.
    std::vector<std::string> JournalAt(int level) const;
    bool Journalled(std::string_view part) const;

    TBitmap Picture(int width, int height);

private:
    bool Answer(TCustomScheme& sender, TRuntimeRequest& request);
    bool NextAnswer();
    void Connect(TScheme& scheme);

    std::map<std::int32_t, TTestPoint> points_;  // by number
    Owned<TScheme> owned_;
    Ref<TScheme> scheme_;
    TSchemeMode previousMode_;
};

}  // namespace velmora
