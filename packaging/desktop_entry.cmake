# Writes the menu entry at install time, so that its Exec line names the program where --prefix and
# DESTDIR put it. Expects TESSEL_APP_ID, TESSEL_BINDIR, TESSEL_DATADIR and TESSEL_ENTRY_TEMPLATE.

# The program's path is one quoted argument: inside the quotes \, ", ` and $ take a backslash; as a
# string value every backslash is doubled again; % is written %%.
set(exec_path "${CMAKE_INSTALL_PREFIX}/${TESSEL_BINDIR}/tessel")
string(REPLACE "\\" "\\\\" exec_path "${exec_path}")
string(REPLACE "\"" "\\\"" exec_path "${exec_path}")
string(REPLACE "`" "\\`" exec_path "${exec_path}")
string(REPLACE "$" "\\$" exec_path "${exec_path}")
string(REPLACE "\\" "\\\\" exec_path "${exec_path}")
string(REPLACE "%" "%%" exec_path "${exec_path}")
set(TESSEL_EXEC "\"${exec_path}\"")

set(out "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${TESSEL_DATADIR}/applications/${TESSEL_APP_ID}.desktop")
message(STATUS "Installing: ${out}")
configure_file("${TESSEL_ENTRY_TEMPLATE}" "${out}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${out}")
