# Writes a program's desktop entry from its template, with @VELMORA_DESKTOP_EXEC@ standing for the program's absolute
# path. Run at configure time for the build tree and at install time, with the prefix that the install is given.

# The Exec key of one program path: quoted, with what the quoting and the string value reserve escaped, and a percent
# sign doubled so that it is no field code.
function(velmora_desktop_exec result program)
    string(REPLACE "\\" "\\\\\\\\" text "${program}")
    string(REPLACE "\"" "\\\\\"" text "${text}")
    string(REPLACE "\$" "\\\\\$" text "${text}")
    string(REPLACE "`" "\\\\`" text "${text}")
    string(REPLACE "%" "%%" text "${text}")
    set(${result} "\"${text}\"" PARENT_SCOPE)
endfunction()

function(velmora_write_desktop_entry template output program)
    velmora_desktop_exec(VELMORA_DESKTOP_EXEC "${program}")
    configure_file("${template}" "${output}" @ONLY)
endfunction()
