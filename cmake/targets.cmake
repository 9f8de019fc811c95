# The calls that every folder's CMakeLists.txt is made of.
#
#   velmora_library(NAME [SHARED] [QT] [LINK ...] [PRIVATE ...])
#   velmora_driver(NAME [LINK ...] [PRIVATE ...])
#   velmora_program(NAME [QT] [SOURCES ...] [LINK ...])
#   velmora_embed(TARGET FUNCTION FILES ...)
#   velmora_install_files(DESTINATION [SECRET] FILES ...)
#   velmora_desktop_entry(PROGRAM TEMPLATE)
#   velmora_test(NAME [QT] [SOURCES ...] [LINK ...] [NEEDS ...])
#   velmora_test_program(NAME [QT] SOURCES ... [LINK ...])
#   velmora_fuzz(NAME [QT] [LINK ...])
#   velmora_bench(NAME [QT] [LINK ...] [NEEDS ...])
#
# A target's sources are the .cpp files of its folder and sub-folders, except main.cpp, tests/ and any sub-folder with
# a CMakeLists.txt of its own; SOURCES names them instead. QT marks a target that shows windows: it links Qt Widgets
# and is left out when VELMORA_DESKTOP is off. Nothing runs moc.

# Adds every folder with a CMakeLists.txt below the given ones, so that a new folder touches no shared list.
function(velmora_add_folders)
    foreach(root IN LISTS ARGN)
        file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${root}/CMakeLists.txt)
        foreach(list IN LISTS lists)
            cmake_path(GET list PARENT_PATH folder)
            add_subdirectory(${folder})
        endforeach()
    endforeach()
endfunction()

# The .cpp files that belong to the target of `folder`.
function(velmora_folder_sources result folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE ${folder} ${folder}/*.cpp)
    file(GLOB_RECURSE nested RELATIVE ${folder} ${folder}/*/CMakeLists.txt)
    list(FILTER sources EXCLUDE REGEX "(^|/)(tests/|main\\.cpp$)")
    foreach(list IN LISTS nested)
        cmake_path(GET list PARENT_PATH other)
        list(FILTER sources EXCLUDE REGEX "^${other}/")
    endforeach()
    list(TRANSFORM sources PREPEND ${folder}/)
    set(${result} ${sources} PARENT_SCOPE)
endfunction()

# Parses the common arguments into arg_*, and leaves the calling function if the target is not part of this build.
macro(velmora_parse_target flags lists)
    cmake_parse_arguments(PARSE_ARGV 1 arg "QT;${flags}" "" "SOURCES;LINK;${lists}")
    if(arg_QT AND NOT VELMORA_DESKTOP)
        return()
    endif()
endmacro()

# A static library, or with SHARED an installed one that exports only what is marked VELMORA_API.
# LINK is passed on to the library's users and PRIVATE is not. A shared library also has a static twin,
# NAME_internals, through which its tests and fuzz targets reach what it hides.
function(velmora_library name)
    velmora_parse_target(SHARED PRIVATE)
    if(NOT arg_SOURCES)
        velmora_folder_sources(arg_SOURCES ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    if(NOT arg_SOURCES)
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE ${arg_LINK})
        return()
    endif()

    set(compiled ${name})
    if(arg_SHARED)
        set(compiled ${name}_internals)
    endif()
    add_library(${compiled} STATIC ${arg_SOURCES})
    target_link_libraries(${compiled} PUBLIC ${arg_LINK} PRIVATE ${arg_PRIVATE})
    if(arg_QT)
        velmora_use_qt(${compiled})
    endif()

    if(arg_SHARED)
        add_library(${name} SHARED $<TARGET_OBJECTS:${compiled}>)
        target_link_libraries(${name} PUBLIC ${arg_LINK} PRIVATE ${arg_PRIVATE} $<$<BOOL:${arg_QT}>:Qt6::Widgets>)
        install(TARGETS ${name} LIBRARY DESTINATION lib)
    endif()
endfunction()

# A protocol driver: a shared library on the driver frames, which it keeps to itself.
function(velmora_driver name)
    velmora_parse_target("" PRIVATE)
    velmora_library(${name} SHARED SOURCES ${arg_SOURCES} LINK velmora4 ${arg_LINK}
                    PRIVATE driver_common ${arg_PRIVATE})
endfunction()

# An installed program made of the folder's main.cpp. The folder's other sources become the static library
# NAME_internals, which its tests link. With SOURCES the program is made of just those.
function(velmora_program name)
    velmora_parse_target("" "")
    if(NOT arg_SOURCES)
        if(arg_QT)
            set(qt QT)
        endif()
        velmora_library(${name}_internals ${qt} LINK ${arg_LINK})
        set(arg_LINK ${name}_internals)
        set(arg_SOURCES main.cpp)
    endif()
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE ${arg_LINK})
    if(arg_QT)
        velmora_use_qt(${name})
    endif()
    install(TARGETS ${name} RUNTIME DESTINATION bin)
endfunction()

# Carries the files that match the patterns inside `target`, sorted by their path relative to the current folder.
# Declare `std::span<const EmbeddedFile> FUNCTION();` in namespace velmora to read them (platform/os/embedded_file.h).
function(velmora_embed target function)
    if(NOT TARGET ${target})  # a QT target without the desktop
        return()
    endif()
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" FILES)
    file(GLOB_RECURSE names CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${arg_FILES})
    set(output ${CMAKE_CURRENT_BINARY_DIR}/${function}.cpp)
    set(script ${PROJECT_SOURCE_DIR}/cmake/embed.cmake)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -DFUNCTION=${function} "-DNAMES=${names}" -DOUTPUT=${output} -P ${script}
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
        DEPENDS ${names} ${script}
        VERBATIM)
    target_sources(${target} PRIVATE ${output})
endfunction()

# Puts files into a folder of the installation, such as etc, both in the build folder and on install.
# SECRET files are open to their owner only.
function(velmora_install_files destination)
    cmake_parse_arguments(PARSE_ARGV 1 arg SECRET "" FILES)
    set(permissions OWNER_READ OWNER_WRITE)
    if(NOT arg_SECRET)
        list(APPEND permissions GROUP_READ WORLD_READ)
    endif()
    foreach(file IN LISTS arg_FILES)
        cmake_path(GET file FILENAME name)
        configure_file(${file} ${PROJECT_BINARY_DIR}/${destination}/${name} FILE_PERMISSIONS ${permissions} COPYONLY)
    endforeach()
    install(FILES ${arg_FILES} DESTINATION ${destination} PERMISSIONS ${permissions})
endfunction()

# The desktop entry of a program with windows, share/applications/ with the template's name less ".in", so that a
# desktop knows the program, its launcher and the progress sent for it. Its Exec is the program's absolute path: the
# build's in the build folder, the installed one on install.
include(${CMAKE_CURRENT_LIST_DIR}/desktop_entry.cmake)
function(velmora_desktop_entry program template)
    if(NOT TARGET ${program})
        return()
    endif()
    cmake_path(ABSOLUTE_PATH template)
    cmake_path(GET template STEM LAST_ONLY name)
    set(folder share/applications)
    velmora_write_desktop_entry(${template} ${PROJECT_BINARY_DIR}/${folder}/${name}
                                ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${program})
    set(staged ${CMAKE_CURRENT_BINARY_DIR}/installed/${name})
    install(CODE "
        include(\"${PROJECT_SOURCE_DIR}/cmake/desktop_entry.cmake\")
        velmora_write_desktop_entry(\"${template}\" \"${staged}\" \"\${CMAKE_INSTALL_PREFIX}/bin/${program}\")
        file(INSTALL \"${staged}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${folder}\")")
endfunction()

# An executable for development only, in build/<folder>. NEEDS names the programs that it starts.
function(velmora_development_program target folder)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SOURCES;LINK;NEEDS")
    add_executable(${target} ${arg_SOURCES})
    target_link_libraries(${target} PRIVATE ${arg_LINK})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${folder})
    if(arg_NEEDS)
        add_dependencies(${target} ${arg_NEEDS})
    endif()
endfunction()

# build/tests/NAME_test, made of the folder's tests/*.cpp. Every test runs in a process of its own, under the label NAME.
# SERIAL runs each of them with no other test beside it, for tests that type into real windows, whose keys a saturated
# machine can lose.
function(velmora_test name)
    if(NOT VELMORA_TESTS)
        return()
    endif()
    velmora_parse_target(SERIAL NEEDS)
    if(NOT arg_SOURCES)
        file(GLOB arg_SOURCES CONFIGURE_DEPENDS tests/*.cpp)
    endif()
    velmora_development_program(${name}_test tests SOURCES ${arg_SOURCES} LINK ${arg_LINK} test_main NEEDS ${arg_NEEDS})
    target_compile_options(${name}_test PRIVATE ${VELMORA_TEST_OPTIONS})
    target_precompile_headers(${name}_test REUSE_FROM test_headers)
    # The tests of a top folder, such as runtime, also carry its name as a label, and TOP_tests builds them all.
    cmake_path(RELATIVE_PATH CMAKE_CURRENT_SOURCE_DIR BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE folder)
    string(REGEX REPLACE "/.*" "" top ${folder})
    if(NOT TARGET ${top}_tests)
        add_custom_target(${top}_tests)
    endif()
    add_dependencies(${top}_tests ${name}_test)
    set_property(DIRECTORY APPEND PROPERTY LABELS ${top})
    set(serial FALSE)
    if(arg_SERIAL)
        set(serial TRUE)
    endif()
    gtest_discover_tests(${name}_test TEST_PREFIX ${name}. NO_PRETTY_VALUES DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         PROPERTIES LABELS ${name} TIMEOUT 300 RUN_SERIAL ${serial})
endfunction()

# build/tests/NAME, a small program that tests start. Keep its source in tests/programs/. QT marks one that shows
# windows: it is left out when VELMORA_DESKTOP is off.
function(velmora_test_program name)
    cmake_parse_arguments(PARSE_ARGV 1 arg QT "" "")
    if(VELMORA_TESTS AND (VELMORA_DESKTOP OR NOT arg_QT))
        velmora_development_program(${name} tests ${arg_UNPARSED_ARGUMENTS})
    endif()
endfunction()

# build/fuzz/NAME_fuzz, for a folder of tests/fuzz that defines LLVMFuzzerTestOneInput. The `fuzz` preset links it with
# libFuzzer; every other build makes it a test that replays the folder's corpus/.
function(velmora_fuzz name)
    velmora_parse_target("" "")
    velmora_folder_sources(sources ${CMAKE_CURRENT_SOURCE_DIR})
    velmora_development_program(${name}_fuzz fuzz SOURCES ${sources} LINK ${arg_LINK})
    if(VELMORA_FUZZ)
        target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
    else()
        target_link_libraries(${name}_fuzz PRIVATE fuzz_replay)
        add_test(NAME fuzz.${name} COMMAND ${name}_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/corpus)
        set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 300)
    endif()
endfunction()

# build/bench/NAME_bench, made of all sources of a folder of bench/; scripts/bench runs it.
function(velmora_bench name)
    velmora_parse_target("" NEEDS)
    if(NOT arg_SOURCES)
        file(GLOB arg_SOURCES CONFIGURE_DEPENDS *.cpp)
    endif()
    velmora_development_program(${name}_bench bench SOURCES ${arg_SOURCES} LINK ${arg_LINK} bench_support
                                NEEDS ${arg_NEEDS})
endfunction()
