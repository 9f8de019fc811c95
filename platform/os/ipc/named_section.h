// Named shared memory. A section exists while some process holds it; holding it costs a mapping and no descriptor.
// A failure gives an empty object and leaves its reason in errno.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

#include "platform/os/export.h"

namespace velmora {

enum class SectionAccess { ReadWrite, ReadOnly };

class VELMORA_API NamedSection {
public:
    // Fills in a new, zeroed section before any other process can see it.
    using Initializer = std::function<void(std::span<std::byte>)>;

    // Opens the section with the size it has, or creates it with all its memory reserved.
    static NamedSection Create(std::string_view name, std::size_t size, SectionAccess access = SectionAccess::ReadWrite,
                               const Initializer& initialize = {});
    static NamedSection Open(std::string_view name, SectionAccess access = SectionAccess::ReadWrite);

    NamedSection() = default;
    NamedSection(NamedSection&& other) noexcept;
    NamedSection& operator=(NamedSection other) noexcept;
    ~NamedSection();

    explicit operator bool() const { return !memory_.empty(); }
    std::span<std::byte> Memory() const { return memory_; }
    bool Existed() const { return existed_; }

private:
    friend class NamedMutex;

    static NamedSection CreateAt(const std::filesystem::path& path, std::size_t size, SectionAccess access,
                                 const Initializer& initialize);
    static NamedSection OpenAt(const std::filesystem::path& path, SectionAccess access);
    bool Map(int fd, std::size_t size, SectionAccess access);
    void KeepUntilExit();

    std::filesystem::path path_;
    std::span<std::byte> memory_;
    bool existed_ = false;
};

}  // namespace velmora
