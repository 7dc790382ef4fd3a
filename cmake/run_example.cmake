# The test "runs the example": smfexpand on examples/scale.mid must print
# nothing, end with 0 and write examples/scale-expanded.mid, byte for byte.
#   cmake -DPROGRAM=... -DEMULATOR=... -DEXAMPLES=... -DOUT=... -P run_example.cmake
# EMULATOR is the build's (qemu-user, Wine; empty for a native build).
# SMFEXPAND_PROGRAM in the environment names another program to run in
# PROGRAM's place: the one a package holds, say.
if(DEFINED ENV{SMFEXPAND_PROGRAM})
  set(PROGRAM "$ENV{SMFEXPAND_PROGRAM}")
endif()
file(REMOVE "${OUT}")
execute_process(
  COMMAND ${EMULATOR} "${PROGRAM}" "${EXAMPLES}/scale.mid" "${OUT}"
  RESULT_VARIABLE status OUTPUT_VARIABLE printed ERROR_VARIABLE errors
  TIMEOUT 120)
if(NOT status STREQUAL "0" OR NOT printed STREQUAL "")
  message(FATAL_ERROR "${PROGRAM}: status ${status}, printed:\n${printed}${errors}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
  "${OUT}" "${EXAMPLES}/scale-expanded.mid" RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "${PROGRAM}: ${OUT} is not examples/scale-expanded.mid")
endif()
file(REMOVE "${OUT}")
list(JOIN EMULATOR " " words)
message(STATUS "runs the example: ${words} ${PROGRAM}")
