# Fetches the brand's display face from its npm package into OUTPUT; copies STAND_IN there when npm is missing or the
# package cannot be had, so that the build goes on with the stand-in face.
set(package "@expo-google-fonts/unbounded@0.4.1")
set(face "package/700Bold/Unbounded_700Bold.ttf")

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(fetched FALSE)
if(NPM)
    execute_process(COMMAND ${NPM} pack ${package} --silent --pack-destination ${WORK_DIR}
        WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE result OUTPUT_VARIABLE tarball OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_QUIET TIMEOUT 120)
    if(result EQUAL 0 AND tarball)
        execute_process(COMMAND ${CMAKE_COMMAND} -E tar xzf ${WORK_DIR}/${tarball} ${face}
            WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE result)
        if(result EQUAL 0 AND EXISTS ${WORK_DIR}/${face})
            file(COPY_FILE ${WORK_DIR}/${face} ${OUTPUT})
            set(fetched TRUE)
        endif()
    endif()
endif()
if(NOT fetched)
    message(STATUS "The display face could not be fetched; Inter stands in for it")
    file(COPY_FILE ${STAND_IN} ${OUTPUT})
endif()
file(REMOVE_RECURSE ${WORK_DIR})
