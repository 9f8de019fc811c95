# Language, warnings, code generation and the shape of the build folder.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# The build folder is shaped like an installation, and both can be moved.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
set(CMAKE_INSTALL_RPATH "$ORIGIN/../lib")
set(CMAKE_BUILD_WITH_INSTALL_RPATH ON)
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
    set(CMAKE_INSTALL_PREFIX /opt/velmora CACHE PATH "Installation folder" FORCE)
endif()

include_directories(${PROJECT_SOURCE_DIR})
add_compile_definitions(_GLIBCXX_ASSERTIONS)

# Control programs and conversions must give the same bits on every machine: no fused multiply-add.
add_compile_options(-ffp-contract=off)

# Programs too are compiled with -fPIC: Qt asks for it, and a precompiled header serves only one setting.
add_compile_options(-fPIC -fno-semantic-interposition -g1 -pthread)
add_link_options(-pthread)

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Designated initialisers leave fields out on purpose, and g++ 12 misjudges std::string under -Wrestrict.
    add_compile_options(-Wall -Wextra -Wnon-virtual-dtor -Wno-missing-field-initializers -Wno-restrict)
    if(NOT VELMORA_SANITIZERS)  # Instrumented code sets off the optimiser's warnings falsely.
        add_compile_options(-Werror)
    endif()
endif()

if(VELMORA_SANITIZERS)
    add_compile_options(-O1 -fsanitize=${VELMORA_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${VELMORA_SANITIZERS})
else()
    add_compile_options(-O2)
    add_link_options(LINKER:--no-undefined)
endif()
if(VELMORA_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

find_program(MOLD mold)
# The sanitizers' binaries are linked by the default linker: mold can lay their read-only-after-relocation segment
# over a page that is not mapped, and the program then cannot start.
if(MOLD AND NOT VELMORA_FUZZ AND NOT VELMORA_SANITIZERS)
    add_link_options(-fuse-ld=mold)
endif()

find_program(CCACHE ccache)
if(CCACHE)
    # Relative paths let every checkout on the machine share one cache.
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_INODECACHE=1
        CCACHE_DEPEND=1 CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE})
endif()

if(VELMORA_SANITIZERS MATCHES "address|thread")
    add_library(sanitizer_defaults OBJECT ${CMAKE_CURRENT_LIST_DIR}/sanitizer_defaults.cpp)
    link_libraries($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:sanitizer_defaults>)
endif()
