// A name that few syntax nodes have, such as a diagram's element or a block instance: one pointer wide, for a large
// unit's tree holds hundreds of thousands of nodes.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace velmora {

class TSparseName {
public:
    TSparseName() = default;
    TSparseName(std::string_view text) : text_{text.empty() ? nullptr : std::make_unique<std::string>(text)} {}
    TSparseName(const std::string& text) : TSparseName{std::string_view{text}} {}
    TSparseName(const char* text) : TSparseName{std::string_view{text}} {}
    TSparseName(const TSparseName& other) : TSparseName{other.View()} {}
    TSparseName(TSparseName&&) noexcept = default;
    TSparseName& operator=(const TSparseName& other) {
        if (this != &other) *this = TSparseName{other};
        return *this;
    }
    TSparseName& operator=(TSparseName&&) noexcept = default;
    ~TSparseName() = default;

    std::string_view View() const { return text_ ? std::string_view{*text_} : std::string_view{}; }
    operator std::string_view() const { return View(); }
    bool empty() const { return text_ == nullptr; }

private:
    std::unique_ptr<std::string> text_;
};

}  // namespace velmora
