# velmora_console_tools(LIBRARY PROGRAM=ROUTINE ...) makes a program of each main routine of the library.
function(velmora_console_tools library)
    foreach(tool IN LISTS ARGN)
        string(REPLACE "=" ";" tool ${tool})
        list(POP_FRONT tool program routine)
        velmora_program(${program} SOURCES ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/main.cpp LINK ${library})
        target_compile_definitions(${program} PRIVATE VELMORA_TOOL_MAIN=${routine})
    endforeach()
endfunction()
