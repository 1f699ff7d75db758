# The web build's own unit tests, run under node: the model, the JSON text (the floating-point
# text comes from another library there) and the settings store (written in place, with no
# thread). GoogleTest is built here from Debian's own source of it (libgtest-dev).
set(KOVRAT_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source (libgtest-dev)")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${KOVRAT_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(KOVRAT_TESTS_DIR ${CMAKE_SOURCE_DIR}/tests)
file(GLOB KOVRAT_SUPPORT_SOURCES CONFIGURE_DEPENDS ${KOVRAT_TESTS_DIR}/support/*.cpp)
add_library(kovrat_web_test_support STATIC EXCLUDE_FROM_ALL ${KOVRAT_SUPPORT_SOURCES})
target_include_directories(kovrat_web_test_support PUBLIC ${KOVRAT_TESTS_DIR})
target_link_libraries(kovrat_web_test_support PUBLIC kovrat_core gtest gmock)
target_compile_options(kovrat_web_test_support PRIVATE ${KOVRAT_WARNINGS})
target_compile_definitions(kovrat_web_test_support PUBLIC
  KOVRAT_TEST_DATA="${KOVRAT_TESTS_DIR}/data")

find_program(KOVRAT_NODE node REQUIRED)
add_custom_target(kovrat_web_tests)
# name: the test program; FILTER: the tests left out, with the reason beside each call; the
# sources follow.
function(kovrat_web_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FILTER" "")
  add_executable(${name} EXCLUDE_FROM_ALL ${arg_UNPARSED_ARGUMENTS})
  target_compile_options(${name} PRIVATE ${KOVRAT_WARNINGS})
  target_link_libraries(${name} PRIVATE kovrat_web_test_support)
  # The real file system of the machine (scratch folders, the committed data), through node.
  target_link_options(${name} PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1
                      -sEXIT_RUNTIME=1)
  add_dependencies(kovrat_web_tests ${name})
  set(filter "")
  if(arg_FILTER)
    set(filter "--gtest_filter=-${arg_FILTER}")
  endif()
  add_test(NAME web.${name}
           COMMAND ${KOVRAT_NODE} --no-experimental-fetch $<TARGET_FILE:${name}> ${filter})
endfunction()

file(GLOB model_sources CONFIGURE_DEPENDS ${KOVRAT_TESTS_DIR}/model/*.cpp)
# The recorded games are replayed by the tests' bot, whose std::shuffle is each standard library's
# own; the deal itself is checked by the seed's own test.
kovrat_web_test(web_test_model ${model_sources}
                FILTER ModelSoak.TheScreensRecordedGamesReplayOnTheRulesAlone)
file(GLOB json_sources CONFIGURE_DEPENDS ${KOVRAT_TESTS_DIR}/json/*.cpp)
# No threads to race in this build.
kovrat_web_test(web_test_json ${json_sources} FILTER JsonWriter.SharedInstanceIsCreatedOnceAcrossThreads)
target_include_directories(web_test_json PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
target_compile_definitions(web_test_json PRIVATE
  KOVRAT_FUZZ_CORPUS="${CMAKE_SOURCE_DIR}/fuzz/corpus")
# The browser's file system has no FIFOs and no file locks (one page, one copy of the game), and
# a flush here is done when it returns: no writer thread to hold back.
kovrat_web_test(web_test_store ${KOVRAT_TESTS_DIR}/runtime/SettingsStoreTest.cpp
                FILTER "*AFileThatCannotBeReadIsLeftAloneAndNothingIsSaved:*WhileAnotherCopyHoldsTheFolderThisOneReadsButNeverWrites:*AFlushReturnsBeforeTheDiskIsDoneAndTheNewestContentsWin")

# The solver and its worker, which answers in the frame here; the games through the play screen
# are the desktop's to play.
kovrat_web_test(web_test_solver ${KOVRAT_TESTS_DIR}/solver/SolverTest.cpp)

# The page in headless Chromium, on a plain static server; its screenshots stay in the build tree
# (web-screens/) for a look.
find_program(KOVRAT_WEB_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(KOVRAT_WEB_PYTHON)
  add_test(NAME web.Playthrough
           COMMAND ${KOVRAT_WEB_PYTHON} ${KOVRAT_TESTS_DIR}/web/web_playthrough.py
                   --site ${KOVRAT_SITE} --out ${CMAKE_BINARY_DIR}/web-screens)
  set_tests_properties(web.Playthrough PROPERTIES TIMEOUT 300)
else()
  message(WARNING "/usr/bin/python3 missing: the page is not tested in a browser")
endif()
