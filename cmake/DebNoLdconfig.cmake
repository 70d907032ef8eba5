# SPDX-FileCopyrightText: 2024-2026 The Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Run by cpack after it made the .deb (CPACK_POST_BUILD_SCRIPTS). CPack adds
# a postinst and a postrm that run ldconfig whenever a library lies below
# /usr/lib, and offers no setting against it; Korvex's libraries are
# private (/usr/lib/korvex, reached through korvex's run path), so the
# loader's cache has nothing to learn and lintian rightly objects. The
# package is unpacked, loses those two scripts when running ldconfig is all
# they do, and is packed again.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(tree "${deb}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb -R "${deb}" "${tree}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -R ${deb} failed")
  endif()
  set(changed FALSE)
  foreach(script postinst postrm)
    set(path "${tree}/DEBIAN/${script}")
    if(EXISTS "${path}")
      file(STRINGS "${path}" lines)
      # What is left once the shell's boilerplate and ldconfig are gone.
      list(FILTER lines EXCLUDE REGEX "^[ \t]*(#.*|set -e|if \\[ \"\\$1\" = \"(configure|remove)\" \\]; then|ldconfig|fi|)[ \t]*$")
      if(lines)
        message(STATUS "${script} does more than run ldconfig: kept")
      else()
        file(REMOVE "${path}")
        set(changed TRUE)
      endif()
    endif()
  endforeach()
  if(changed)
    execute_process(COMMAND dpkg-deb --root-owner-group -Zxz --build "${tree}" "${deb}" RESULT_VARIABLE rc
                    OUTPUT_QUIET)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "dpkg-deb --build ${deb} failed")
    endif()
    message(STATUS "${deb}: no ldconfig in its maintainer scripts")
  endif()
  file(REMOVE_RECURSE "${tree}")
endforeach()
