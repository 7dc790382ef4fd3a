# smfexpand-batch in a musl build (the static release programs). It calls
# the C++ library's compiled parts (std::filesystem, std::thread), which
# Debian builds for glibc alone, so it cannot be linked on musl as
# smfexpand is: it is built here as a build of its own, with the same
# compiler for glibc (SMFEXPAND_GLIBC_TOOLCHAIN, set by the musl toolchain
# file; none for this machine's own), linked statically, and stands in
# this build as the imported program `smfexpand-batch`. Like smfexpand, it
# then needs no library on any Linux of its architecture.
include(ExternalProject)
set(static_batch_dir ${PROJECT_BINARY_DIR}/static-batch)
set(static_batch_args
  -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
  -DBUILD_TESTING=OFF
  -DSMFEXPAND_STATIC=ON
  -DSMFEXPAND_HOMEPAGE=${SMFEXPAND_HOMEPAGE}
  -DSMFEXPAND_CONTACT=${SMFEXPAND_CONTACT})
if(SMFEXPAND_GLIBC_TOOLCHAIN)
  list(APPEND static_batch_args
    -DCMAKE_TOOLCHAIN_FILE=${SMFEXPAND_GLIBC_TOOLCHAIN})
endif()
ExternalProject_Add(static_batch
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${static_batch_dir}
  CMAKE_ARGS ${static_batch_args}
  # Without this build's make flags, whose job server it cannot reach: its
  # jobs are CMAKE_BUILD_PARALLEL_LEVEL's, as every build's are.
  BUILD_COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MAKELEVEL
                ${CMAKE_COMMAND} --build ${static_batch_dir}
                --target smfexpand-batch
  INSTALL_COMMAND ""
  # Its sources are this build's: it is looked at whenever this one is.
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${static_batch_dir}/smfexpand-batch)
add_executable(smfexpand-batch IMPORTED GLOBAL)
set_target_properties(smfexpand-batch PROPERTIES
  IMPORTED_LOCATION ${static_batch_dir}/smfexpand-batch)
add_dependencies(smfexpand-batch static_batch)
# Where its link map is, for the notices and the SBOM.
set(SMFEXPAND_BATCH_LINK_MAP ${static_batch_dir}/smfexpand-batch.map)
