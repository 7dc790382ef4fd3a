# The web page's toolchain: emscripten's own toolchain file, from the
# emscripten found as $EMSCRIPTEN_ROOT, or as em-config tells, or where
# Debian's package (emscripten) puts it.
set(root "$ENV{EMSCRIPTEN_ROOT}")
if(NOT root)
  find_program(SMFEXPAND_EM_CONFIG em-config)
  if(SMFEXPAND_EM_CONFIG)
    execute_process(COMMAND ${SMFEXPAND_EM_CONFIG} EMSCRIPTEN_ROOT
      OUTPUT_VARIABLE root OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
endif()
if(NOT root)
  set(root /usr/share/emscripten)
endif()
include(${root}/cmake/Modules/Platform/Emscripten.cmake)

# emcc runs JavaScript tools of its own when it links, which need acorn: in
# emscripten's own node_modules, or (Debian) among the system's Node.js
# modules, which a Node.js other than Debian's does not search.
if(NOT EXISTS ${root}/node_modules/acorn)
  find_path(SMFEXPAND_NODE_MODULES acorn/package.json
    HINTS /usr/share/nodejs /usr/lib/nodejs /usr/local/lib/node_modules
    NO_CMAKE_FIND_ROOT_PATH)
  if(SMFEXPAND_NODE_MODULES)
    set(CMAKE_CXX_LINKER_LAUNCHER
      ${CMAKE_COMMAND} -E env NODE_PATH=${SMFEXPAND_NODE_MODULES})
  endif()
endif()
