# Installation in the usual places of a Unix system, and the Debian package built from it with
# `make package` (CPack). The top-level CMakeLists.txt defers it to its end, once the program
# target exists.
include(GNUInstallDirs)

install(TARGETS glimra RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The calendar reader is a helper that glimra runs, not a command of the user's; so is the
# fetcher the reader runs.
if(TARGET glimra-calendar-reader)
  install(TARGETS glimra-calendar-reader glimra-calendar-fetcher
          RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/glimra)
endif()

# Each shell looks for its completions in its own vendor folder, under its own file name.
install(FILES ${PROJECT_SOURCE_DIR}/completions/glimra.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME glimra)
install(FILES ${PROJECT_SOURCE_DIR}/completions/_glimra
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${PROJECT_SOURCE_DIR}/completions/glimra.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

# The manual page is written in scdoc and turned into roff here. Without scdoc the program still
# builds; only the page is left out (scripts/install-deps installs scdoc, so `make` has it).
find_program(GLIMRA_SCDOC scdoc)
if(GLIMRA_SCDOC)
  set(man_source ${PROJECT_BINARY_DIR}/man/glimra.1.scd)
  set(man_page ${PROJECT_BINARY_DIR}/man/glimra.1.gz)
  # The version in the page comes from the project, like the one the program prints.
  configure_file(${PROJECT_SOURCE_DIR}/docs/glimra.1.scd ${man_source} @ONLY)
  add_custom_command(
    OUTPUT ${man_page}
    COMMAND sh -c "\"$1\" < \"$2\" > \"$3\"" sh ${GLIMRA_SCDOC} ${man_source}
            ${PROJECT_BINARY_DIR}/man/glimra.1
    COMMAND gzip -9 -n -f ${PROJECT_BINARY_DIR}/man/glimra.1
    DEPENDS ${man_source}
    COMMENT "Writing the manual page glimra(1)"
    VERBATIM)
  add_custom_target(glimra-man ALL DEPENDS ${man_page})
  install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "scdoc not found: the manual page is not built (scripts/install-deps installs it)")
endif()

set(GLIMRA_PACKAGE_CONTACT "glimra developers <glimra@users.noreply.github.com>"
    CACHE STRING "Maintainer named in the Debian package")

# The copyright file and the changelog that Debian's policy asks of every package, made from the
# repository's LICENSE and the project's version. glimra is its own upstream, so the package is
# native: its version has no Debian revision and its changelog is changelog.gz.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license_text)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
string(FIND "${license_text}" "Permission is hereby granted" license_start)
string(SUBSTRING "${license_text}" ${license_start} -1 license_text)
string(STRIP "${license_text}" license_text)
# In a copyright file a license's text is indented by one space, with "." for an empty line.
string(REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REPLACE "\n" "\n " license_text "${license_text}")
set(doc_folder ${PROJECT_BINARY_DIR}/doc)
file(CONFIGURE OUTPUT ${doc_folder}/copyright CONTENT "\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: glimra
Upstream-Contact: ${GLIMRA_PACKAGE_CONTACT}
Comment: The program contains code of the libraries it is built with: the C++ runtime
 (libstdc++, GPL-3+ with the GCC Runtime Library Exception), utf8proc, fmt, the date
 library and nlohmann-json. Their terms are in the copyright files of their Debian
 packages, under /usr/share/doc.

Files: *
Copyright: 2026 glimra developers
License: Expat
 ${license_text}
" @ONLY)
file(CONFIGURE OUTPUT ${doc_folder}/changelog CONTENT "\
glimra (${PROJECT_VERSION}) unstable; urgency=medium

  * Release ${PROJECT_VERSION}.

 -- ${GLIMRA_PACKAGE_CONTACT}  Mon, 14 Dec 2026 12:00:00 +0000
" @ONLY)
# -n leaves the time stamp out, so that the same sources give the same package.
execute_process(COMMAND gzip -9 -n -f ${doc_folder}/changelog)
install(FILES ${doc_folder}/copyright ${doc_folder}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME glimra)
set(CPACK_PACKAGE_VENDOR glimra)
set(CPACK_PACKAGE_CONTACT ${GLIMRA_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "your time at a glance, in the terminal")
set(CPACK_PACKAGE_DESCRIPTION "\
glimra shows how far the waking day, the week, the month, the quarter,
the year and your estimated life have run, with percentages, bars and
the time that is left, together with sunrise and sunset, the calendar
event in progress and a log of check-ins. It has a full-screen
interactive view and a status command for scripts and status bars such
as Waybar.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps names the packages of every shared library the programs link (libc6, and
# libstdc++6 and libgcc-s1 when the C++ runtime is not linked in; libical3 for the calendar
# reader) with their minimum versions.
# The zone files are read at run time, so tzdata is named by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS tzdata)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

if(NOT DEFINED GLIMRA_TESTS OR GLIMRA_TESTS)
  include(${PROJECT_SOURCE_DIR}/tests/install/install_tests.cmake)
endif()
