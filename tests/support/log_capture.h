// Collects what the process logs up to a level, from any thread, for as long as it lives.
// Captures may nest: the inner one takes the messages, and gives back the device and the level that it found.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/log/log.h"
#include "tests/support/wait_until.h"

namespace velmora {

class LogCapture {
public:
    explicit LogCapture(int level = kLogRuntime) : previousLevel_{LogSetLevel(level)} {
        LogReplaceDevice(LogTarget::Primary, collector_, &previousDevice_);
    }

    ~LogCapture() {
        LogReplaceDevice(LogTarget::Primary, std::move(previousDevice_), nullptr);
        LogSetLevel(previousLevel_);
    }

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The texts of all messages so far, one after another.
    std::string Text() const {
        const LogGuard guard;
        return collector_->text;
    }

    // The same of the messages at this level or a more urgent one.
    std::string TextUpTo(int level) const {
        const LogGuard guard;
        std::string text;
        for (const auto& [messageLevel, messageText] : collector_->messages) {
            if (messageLevel <= level) text += messageText;
        }
        return text;
    }

    [[nodiscard]] bool WaitFor(std::string_view part) const {
        return WaitUntil([&] { return Text().find(part) != std::string::npos; });
    }

private:
    struct Collector : LogDevice {
        int Print(const LogMessage& message) override {
            text += message.text;
            messages.emplace_back(message.level, message.text);
            return 0;
        }

        std::string text;
        std::vector<std::pair<int, std::string>> messages;
    };

    int previousLevel_;
    std::shared_ptr<LogDevice> previousDevice_;
    std::shared_ptr<Collector> collector_ = std::make_shared<Collector>();
};

}  // namespace velmora
