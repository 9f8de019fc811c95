# Run by velmora_embed: writes OUTPUT, a source file whose FUNCTION returns the contents of the files NAMES.

foreach(name IN LISTS NAMES)
    file(READ ${name} bytes HEX)
    string(REGEX REPLACE "(..)" "\\\\x\\1" bytes "${bytes}")
    string(APPEND rows "        {\"${name}\", \"${bytes}\"sv},\n")
endforeach()

file(WRITE ${OUTPUT} "#include \"platform/os/embedded_file.h\"

namespace velmora {

std::span<const EmbeddedFile> ${FUNCTION}() {
    using namespace std::string_view_literals;
    static constexpr EmbeddedFile kFiles[] = {
${rows}    };
    return kFiles;
}

}  // namespace velmora
")
