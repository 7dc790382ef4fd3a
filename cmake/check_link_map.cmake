# Fails when the link map MAP shows a member of the C++ library linked in:
# smfexpand-batch is built for musl too, where the C++ library (built for
# glibc) must not be linked (batch/list.h).
#   cmake -DMAP=... -P check_link_map.cmake
file(STRINGS "${MAP}" linked REGEX "lib(std|sup)c\\+\\+\\.a\\(")
if(linked)
  list(GET linked 0 first)
  message(FATAL_ERROR "${MAP}: the program links the C++ library: ${first}")
endif()
