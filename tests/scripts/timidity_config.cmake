# write_timidity_config(FREEPATS_CFG PATCH_DIR OUT)
#
# Writes OUT, the interop tests' own TiMidity++ configuration. TiMidity++
# reads the system's /etc/timidity/timidity.cfg (and ~/.timidity.cfg)
# before any file it is given, and what those map stays mapped unless a
# later file maps it again; Debian's maps Fluid R3 when fluid-soundfont-gm
# is installed, and TiMidity++ renders that sound font differently from
# run to run. So every program of every bank and every note of every drum
# set is mapped here, to a freepats patch named by its full path; programs
# and notes that freepats lacks take its first patch of their kind.
function(write_timidity_config freepats_cfg patch_dir out)
  file(STRINGS ${freepats_cfg} lines)
  set(kind "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^(bank|drumset)[ \t]+0[ \t]*$")
      set(kind ${CMAKE_MATCH_1})
    elseif(line MATCHES "^(bank|drumset)")
      set(kind "")  # another bank: freepats has none, and none is taken
    elseif(kind AND line MATCHES "^[ \t]*([0-9]+)[ \t]+([^ \t]+)(.*)$")
      string(STRIP "${CMAKE_MATCH_3}" options)
      set(${kind}_${CMAKE_MATCH_1} "${patch_dir}/${CMAKE_MATCH_2} ${options}")
      if(NOT DEFINED ${kind}_first)
        set(${kind}_first "${${kind}_${CMAKE_MATCH_1}}")
      endif()
    endif()
  endforeach()
  if(NOT DEFINED bank_first OR NOT DEFINED drumset_first)
    message(FATAL_ERROR "${freepats_cfg} maps no program or no drum")
  endif()

  set(text "# Written by CMake for the interop tests: every instrument is freepats'.\n")
  foreach(kind bank drumset)
    # One bank's mapping, written for each of the 128 banks.
    set(block "")
    foreach(n RANGE 127)
      if(DEFINED ${kind}_${n})
        set(patch "${${kind}_${n}}")
      else()
        set(patch "${${kind}_first}")
      endif()
      string(STRIP "${n} ${patch}" entry)
      string(APPEND block "${entry}\n")
    endforeach()
    foreach(b RANGE 127)
      string(APPEND text "${kind} ${b}\n${block}")
    endforeach()
  endforeach()
  file(WRITE ${out} "${text}")
endfunction()
