# The test "batch runs the example": smfexpand-batch --version must print
# its version line; then smfexpand-batch on the examples folder must end
# with 0, print the one summary line, and write each example expanded:
# examples/scale-expanded.mid, byte for byte, for both files (the expanded
# one expands to itself).
#   cmake -DPROGRAM=... -DEMULATOR=... -DEXAMPLES=... -DOUT=... -DVERSION=...
#     -P run_batch_example.cmake
# EMULATOR is the build's (qemu-user, Wine; empty for a native build).
# SMFEXPAND_BATCH_PROGRAM in the environment names another program to run
# in PROGRAM's place: the one a package holds, say.
if(DEFINED ENV{SMFEXPAND_BATCH_PROGRAM})
  set(PROGRAM "$ENV{SMFEXPAND_BATCH_PROGRAM}")
endif()
execute_process(COMMAND ${EMULATOR} "${PROGRAM}" --version
  RESULT_VARIABLE status OUTPUT_VARIABLE printed ERROR_VARIABLE errors
  TIMEOUT 120)
string(REPLACE "\r\n" "\n" printed "${printed}")
if(NOT status STREQUAL "0" OR NOT printed STREQUAL "smfexpand-batch version ${VERSION}\n")
  message(FATAL_ERROR "${PROGRAM} --version: status ${status}, printed:\n${printed}${errors}")
endif()

file(REMOVE_RECURSE "${OUT}")
execute_process(
  COMMAND ${EMULATOR} "${PROGRAM}" --jobs 2 "${EXAMPLES}" "${OUT}"
  RESULT_VARIABLE status OUTPUT_VARIABLE printed ERROR_VARIABLE errors
  TIMEOUT 120)
string(REPLACE "\r\n" "\n" printed "${printed}")
set(summary "^2 expanded, 0 refused, 0 could not be read, 0 could not be written, 0 kept as they were, 0 cancelled, 1 skipped; [0-9.]+ MiB in [0-9.]+ s\n$")
if(NOT status STREQUAL "0" OR NOT printed MATCHES "${summary}" OR NOT errors STREQUAL "")
  message(FATAL_ERROR "${PROGRAM}: status ${status}, printed:\n${printed}${errors}")
endif()
file(GLOB_RECURSE written RELATIVE "${OUT}" "${OUT}/*")
list(SORT written)
if(NOT written STREQUAL "examples/scale-expanded.mid;examples/scale.mid")
  message(FATAL_ERROR "${PROGRAM} wrote ${written}")
endif()
foreach(file IN LISTS written)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
    "${OUT}/${file}" "${EXAMPLES}/scale-expanded.mid" RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${PROGRAM}: ${OUT}/${file} is not examples/scale-expanded.mid")
  endif()
endforeach()
file(REMOVE_RECURSE "${OUT}")
list(JOIN EMULATOR " " words)
message(STATUS "batch runs the example: ${words} ${PROGRAM}")
