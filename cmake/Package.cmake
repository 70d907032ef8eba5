# SPDX-FileCopyrightText: 2024-2026 The Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package (scripts/korvex.sh package): the installed layout under
# /usr. dpkg-shlibdeps finds the packages of what korvex and its libraries
# link; what they open by name at run time it cannot see, so those come from
# here: the libraries opened with dlopen (their packages asked of dpkg), the
# GStreamer plugins that decode the sounds, and a General MIDI sound font
# for the MIDI decoder.
set(KORVEX_MAINTAINER "The Korvex developers <maintainers@korvex.app>" CACHE STRING
    "Maintainer field of the Debian package")

# The Debian package holding the library file named soname, or "".
function(korvex_package_of soname out)
  set(${out} "" PARENT_SCOPE)
  find_program(KORVEX_DPKG_QUERY dpkg-query)
  if(NOT KORVEX_DPKG_QUERY OR NOT soname)
    return()
  endif()
  execute_process(COMMAND ${KORVEX_DPKG_QUERY} -S "*/${soname}" OUTPUT_VARIABLE found
                  ERROR_QUIET RESULT_VARIABLE rc)
  if(rc EQUAL 0 AND found MATCHES "^([^:, ]+)")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  endif()
endfunction()

# What libTqArith.so opens by name (OpenSSL's libcrypto, LibRHash): the
# files those names resolve to here.
set(korvex_opened "")
foreach(lib IN ITEMS "${OPENSSL_CRYPTO_LIBRARY}" "${TQARITH_RHASH_LIBRARY}")
  if(lib)
    get_filename_component(real "${lib}" REALPATH)
    get_filename_component(name "${real}" NAME)
    korvex_package_of("${name}" pkg)
    if(pkg)
      list(APPEND korvex_opened ${pkg})
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES korvex_opened)

set(korvex_depends ${korvex_opened}
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
    "timgm6mb-soundfont | sf2-soundfont-gm")
list(JOIN korvex_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# Older formats (WMA, AC-3), sound through ALSA where no sound server runs,
# and Qt's platform for Wayland sessions.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-plugins-ugly, gstreamer1.0-alsa, qt6-wayland")

# The package's version and its history are packaging/changelog's; it
# installs gzipped (changelog.Debian.gz) beside the copyright file, and the
# manual page with them.
include(${PROJECT_SOURCE_DIR}/cmake/Changelog.cmake)
korvex_read_changelog(${PROJECT_SOURCE_DIR}/packaging/changelog KORVEX_CHANGELOG)
if(NOT KORVEX_CHANGELOG_VERSION STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog is at ${KORVEX_CHANGELOG_VERSION}, the project at ${PROJECT_VERSION}: "
                      "give the release an entry")
endif()
find_program(KORVEX_GZIP gzip REQUIRED)
set(korvex_docs "")
foreach(pair IN ITEMS "changelog:changelog.Debian.gz" "korvex.1:korvex.1.gz")
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  string(REGEX REPLACE "\\.gz$" "" plain "${to}")
  # -n: no name or time stamp inside, so the same source packs the same.
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/${to}
                     COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/${from}
                             ${CMAKE_BINARY_DIR}/packaging/${plain}
                     COMMAND ${KORVEX_GZIP} -9nf ${CMAKE_BINARY_DIR}/packaging/${plain}
                     DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${from} VERBATIM)
  list(APPEND korvex_docs ${CMAKE_BINARY_DIR}/packaging/${to})
endforeach()
add_custom_target(korvex_docs ALL DEPENDS ${korvex_docs})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
        DESTINATION ${KORVEX_INSTALL_DATADIR}/doc/korvex)
install(FILES ${CMAKE_BINARY_DIR}/packaging/korvex.1.gz DESTINATION ${KORVEX_INSTALL_DATADIR}/man/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides DESTINATION ${KORVEX_INSTALL_DATADIR}/lintian/overrides
        RENAME korvex)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KORVEX_CHANGELOG_REVISION})
set(CPACK_PACKAGE_CONTACT "${KORVEX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "alarm clock, hash calculator, file cleaner and mini player")
set(CPACK_PACKAGE_DESCRIPTION
    "Korvex puts four everyday tools behind one window and a tray icon that
shows the processor's load: an alarm clock with a world clock, weekday
alarms and a daily power-off time; a calculator of fifteen checksums and
digests; a file cleaner that finds files by wildcard patterns and deletes
them or moves them to the trash; and a mini music player.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KORVEX_WEBSITE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
# The libraries are private: no ldconfig in the maintainer scripts.
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/DebNoLdconfig.cmake")
include(CPack)
