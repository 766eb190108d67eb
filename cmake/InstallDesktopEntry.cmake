# Run by the install: writes the desktop entry from PICTAVO_DESKTOP_TEMPLATE, its Exec the
# installed program (PICTAVO_PROGRAM, below the prefix) by its full path, by way of a folder
# of this destination's own in PICTAVO_DESKTOP_STAGING_FOLDER (installs into two places at
# once each write their own), and installs it into share/applications.
set(program "${CMAKE_INSTALL_PREFIX}/${PICTAVO_PROGRAM}")
# Quoted for a launcher: inside double quotes it takes \" \` \$ \\ as escapes, and undoes the
# value's own escapes first, so each of those backslashes is written twice; "%" would start
# a field code.
string(REPLACE "\\" "\\\\\\\\" program "${program}")
foreach(special "\"" "`" "$")
  string(REPLACE "${special}" "\\\\${special}" program "${program}")
endforeach()
string(REPLACE "%" "%%" program "${program}")
set(PICTAVO_EXEC "\"${program}\"")
string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(staging "${PICTAVO_DESKTOP_STAGING_FOLDER}/${destination}/org.pictavo.Pictavo.desktop")
configure_file("${PICTAVO_DESKTOP_TEMPLATE}" "${staging}" @ONLY)
file(INSTALL "${staging}" DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications")
