# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack once the files are staged, before it packs them
# (CPACK_PRE_BUILD_SCRIPTS): takes the compiler's .comment section out of the
# programs and the converter, as the strip step of a Debian package build
# does. CPack has stripped their symbols before.
foreach(binary IN LISTS CPACK_K2_BINARIES)
  set(file "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${binary}")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${file} is not staged")
  endif()
  execute_process(COMMAND "${CPACK_K2_STRIP}" --remove-section=.comment "${file}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CPACK_K2_STRIP} failed on ${file}")
  endif()
endforeach()
