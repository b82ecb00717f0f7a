# Writes OUTPUT with the commit the build was made from (and "-dirty" when files were changed
# since) and the date of the build, for the about box and the error report. Run at every build;
# the file is rewritten only when its content changes, so nothing is compiled again otherwise.
# Without git, or outside a git checkout, the commit is "unknown".
set(commit "unknown")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} describe --always --dirty --abbrev=12
    WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE described RESULT_VARIABLE result
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(result EQUAL 0 AND described)
    set(commit ${described})
  endif()
endif()
string(TIMESTAMP date "%Y-%m-%d")
set(content "// Written by cmake/BuildStamp.cmake at every build.\n#define QUILLMARROW_COMMIT \"${commit}\"\n#define QUILLMARROW_BUILD_DATE \"${date}\"\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL content)
  file(WRITE ${OUTPUT} "${content}")
endif()
