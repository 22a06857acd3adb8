# Makes the Debian package of a build tree into an empty folder: cmake -DCPACK=<cpack> -DCONFIG=<CPackConfig>
# -DOUTPUT=<folder> -P MakePackage.cmake. The folder is emptied first so that it holds exactly one package.
if(NOT EXISTS "${CONFIG}")
    message(FATAL_ERROR "${CONFIG} is missing: the build tree was configured without cmake/Packaging.cmake")
endif()
file(REMOVE_RECURSE "${OUTPUT}")
file(MAKE_DIRECTORY "${OUTPUT}")
execute_process(COMMAND "${CPACK}" -G DEB -B "${OUTPUT}" --config "${CONFIG}" COMMAND_ERROR_IS_FATAL ANY)
# CPack leaves its staging tree beside the package; only the package is wanted.
file(REMOVE_RECURSE "${OUTPUT}/_CPack_Packages")
