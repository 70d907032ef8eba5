# SPDX-FileCopyrightText: 2024-2026 The Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The AppStream releases and the package's version read from a Debian
# changelog: every entry, newest first, dated by its own trailer (a day
# below ten, a month's name), its changes as list items with continuation
# lines joined, XML's special characters and semicolons kept as text.
# Run: cmake -DSOURCE=<source folder> -DWORK=<scratch folder> -P changelog_releases.cmake
include(${SOURCE}/cmake/Changelog.cmake)
if(DEFINED READ_ONLY)
  korvex_read_changelog(${READ_ONLY} CL)
  return()
endif()

function(expect what got want)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "${what}:\n  got:  [${got}]\n  want: [${want}]")
  endif()
endfunction()

file(WRITE ${WORK}/changelog
"korvex (2.0-3) unstable; urgency=medium

  * Faster digests; fewer <bugs> & more
    of the same.
  * Second change.

 -- A B <a@example.org>  Tue, 01 Sep 2026 10:00:00 +0200

korvex (1.9) unstable; urgency=low

  * Old.

 -- A B <a@example.org>  Sun, 7 Jun 2026 23:59:59 -0700
")
korvex_read_changelog(${WORK}/changelog CL)
expect("version" "${CL_VERSION}" "2.0")
expect("revision" "${CL_REVISION}" "3")
string(FIND "${CL_RELEASES}" "<release version=\"2.0\" date=\"2026-09-01\">" newer)
string(FIND "${CL_RELEASES}" "<release version=\"1.9\" date=\"2026-06-07\">" older)
if(newer LESS 0 OR older LESS newer)
  message(FATAL_ERROR "releases not 2.0 of 2026-09-01, then 1.9 of 2026-06-07:${CL_RELEASES}")
endif()
string(REGEX MATCHALL "<li>" items "${CL_RELEASES}")
list(LENGTH items n)
expect("number of changes" "${n}" "3")
string(FIND "${CL_RELEASES}" "<li>Faster digests; fewer &lt;bugs&gt; &amp; more of the same.</li>" at)
if(at LESS 0)
  message(FATAL_ERROR "the first change is not kept as text:${CL_RELEASES}")
endif()

# A changelog without a complete entry is refused.
file(WRITE ${WORK}/broken "korvex (1.0) unstable; urgency=low\n\n  * No trailer.\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DREAD_ONLY=${WORK}/broken -DSOURCE=${SOURCE} -P ${CMAKE_CURRENT_LIST_FILE}
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(rc EQUAL 0)
  message(FATAL_ERROR "a changelog without a trailer line was read")
endif()
message(STATUS "changelog releases OK")
