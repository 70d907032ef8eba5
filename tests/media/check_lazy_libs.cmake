# SPDX-FileCopyrightText: 2024-2026 The Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Run by ctest: fails when korvex links a library it should open on first
# use, when libkorvex_gst.so exports more than its two entries, or when
# libTqArith.so lacks the entry the hash page looks up.
execute_process(COMMAND readelf -d ${KORVEX} OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf cannot read ${KORVEX}")
endif()
foreach(lib libgstreamer libgio libgobject libTqArith)
  if(dynamic MATCHES "NEEDED[^\n]*${lib}")
    message(FATAL_ERROR "korvex links ${lib}; it is opened on first use")
  endif()
endforeach()
if(NOT dynamic MATCHES "NEEDED[^\n]*libQt6Core")
  message(FATAL_ERROR "no NEEDED list read from ${KORVEX}")
endif()

execute_process(COMMAND nm -D --defined-only ${MODULE} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm cannot read ${MODULE}")
endif()
string(REGEX REPLACE "[^\n]* (korvex_new_media_control|korvex_prepare_media)\n" "" others "${symbols}")
if(NOT symbols MATCHES "korvex_new_media_control" OR NOT symbols MATCHES "korvex_prepare_media"
   OR NOT others STREQUAL "")
  message(FATAL_ERROR "libkorvex_gst.so exports:\n${symbols}")
endif()

execute_process(COMMAND nm -D --defined-only ${ENGINE} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm cannot read ${ENGINE}")
endif()
if(NOT symbols MATCHES "T tqarith_new_hash_engine\n")
  message(FATAL_ERROR "libTqArith.so does not export tqarith_new_hash_engine")
endif()
