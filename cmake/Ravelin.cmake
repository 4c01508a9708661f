# ravelin_glob_sources(<var> <dir>): every .cpp/.h under <dir>, re-globbed on build
# so that adding a unit needs no edit of a shared CMakeLists.
function(ravelin_glob_sources var dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS
    ${dir}/*.cpp ${dir}/*.h)
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# ravelin_add_test(<name> SOURCES ... LIBS ...): one GoogleTest executable,
# registered with CTest test by test, run headless. Its main is the shared one
# of tests/support: one of the sources defines TestMainSetup.
function(ravelin_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} RavelinTestMain GTest::gtest GTest::gmock ravelin_warnings)
  # A sanitizer build lists the cases when CTest runs, under the test
  # preset's sanitizer options, rather than at build time without them.
  set(discovery POST_BUILD)
  if(RAVELIN_SANITIZE)
    set(discovery PRE_TEST)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${RAVELIN_OUTPUT_DIR}
    # The executable's name as label: ctest -L RemotingTests runs its cases.
    # One variable only: the discovery splits a list value into further
    # property names, so a second variable here would be lost. The settings
    # stores come from the test main instead (a folder of each run's own,
    # tests/support/TestMain.h), so tests never see the user's settings.
    PROPERTIES LABELS ${name}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE ${discovery})
endfunction()

# ravelin_add_console_test(<name> SOURCES ...): a console test that runs the
# frame, its views and dialogs headless against the reference daemons, with
# the shared fixtures of tests/app and tests/views (ConsoleTesting,
# tests/support) and those of testing/.
function(ravelin_add_console_test name)
  cmake_parse_arguments(T "" "" "SOURCES" ${ARGN})
  ravelin_add_test(${name}
    SOURCES ${T_SOURCES} $<TARGET_OBJECTS:GadraTestMain>
    LIBS ConsoleTesting)
  foreach(runtime RPCClientWrappers docuvaned Saxtrel)
    if(TARGET ${runtime})
      add_dependencies(${name} ${runtime})
    endif()
  endforeach()
endfunction()
