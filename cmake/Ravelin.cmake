# ravelin_glob_sources(<var> <dir>): every .cpp/.h under <dir>, re-globbed on build
# so that adding a unit needs no edit of a shared CMakeLists.
function(ravelin_glob_sources var dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS
    ${dir}/*.cpp ${dir}/*.h)
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# ravelin_add_test(<name> SOURCES ... LIBS ...): one GoogleTest executable,
# registered with CTest test by test, run headless.
function(ravelin_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock ravelin_warnings)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${RAVELIN_OUTPUT_DIR}
    # Tests never see the user's own settings: each executable gets a
    # settings home of its own below the build folder.
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/${name}/config;XDG_CONFIG_DIRS=${CMAKE_BINARY_DIR}/test-home/${name}/etc"
    DISCOVERY_TIMEOUT 60)
endfunction()

# ravelin_add_console_test(<name> SOURCES ...): a console test that runs the
# frame, its views and dialogs headless against the reference daemons, with
# the shared fixtures of tests/app, tests/views, tests/data and tests/remoting.
function(ravelin_add_console_test name)
  cmake_parse_arguments(T "" "" "SOURCES" ${ARGN})
  set(tests ${PROJECT_SOURCE_DIR}/tests)
  set(fixtures
    ${tests}/app/AppFixture.cpp
    ${tests}/data/DaemonTestSupport.cpp
    ${tests}/data/DataTestSupport.cpp
    ${tests}/remoting/DaemonProcess.cpp)
  if(NOT "${tests}/views/ViewsFixture.cpp" IN_LIST T_SOURCES)
    list(APPEND fixtures ${tests}/views/ViewsFixture.cpp)
  endif()
  ravelin_add_test(${name}
    SOURCES ${T_SOURCES} ${fixtures} $<TARGET_OBJECTS:GadraTestMain>
    LIBS RavelinViews RavelinMain RavelinDialogs GadraTesting RemotingDiagnostics DocuvaneProto gRPC::grpc++ Qt6::Test)
  target_include_directories(${name} PRIVATE ${tests}/views ${tests}/app ${tests}/data ${tests}/remoting)
  foreach(runtime RPCClientWrappers docuvaned Saxtrel)
    if(TARGET ${runtime})
      add_dependencies(${name} ${runtime})
    endif()
  endforeach()
endfunction()
