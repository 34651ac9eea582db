# Build helpers shared by every subsystem.

# Warnings as errors for our own code only (never for generated moc/dbus sources).
function(vyd_warnings target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Werror -Wno-missing-field-initializers>
    $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra -Werror>)
  if(VYD_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# Under ThreadSanitizer a program holds Qt's libraries from its start. The sanitizer's
# called_from_lib suppressions (scripts/sanitize-thread.supp) name them, and it ends a
# process that unloads a library matched by one: a program that gets Qt only through a
# library it loads and closes (libkelvra.so with dlopen and dlclose) would end there.
function(vyd_keep_qt_loaded target)
  if(VYD_SANITIZE_THREAD)
    target_link_libraries(${target} PRIVATE "-Wl,--no-as-needed" Qt6::Core Qt6::Gui Qt6::Widgets Qt6::DBus
                                            "-Wl,--as-needed")
  endif()
endfunction()

# vyd_library(name [SHARED|STATIC] SOURCES ... LIBS ...)
function(vyd_library name)
  cmake_parse_arguments(A "SHARED;STATIC" "" "SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
  set(kind STATIC)
  if(A_SHARED)
    set(kind SHARED)
  endif()
  add_library(${name} ${kind} ${A_SOURCES})
  vyd_warnings(${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(A_LIBS)
    target_link_libraries(${name} PRIVATE ${A_LIBS})
  endif()
  if(A_PUBLIC_LIBS)
    target_link_libraries(${name} PUBLIC ${A_PUBLIC_LIBS})
  endif()
endfunction()

# vyd_program(name SOURCES ... LIBS ...)
function(vyd_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  vyd_warnings(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  vyd_keep_qt_loaded(${name})
endfunction()

# vyd_test(name LABEL label SOURCES ... LIBS ... [ENV VAR=value ...])
# A GoogleTest program whose cases are registered one by one with CTest, labelled
# with the subsystem folder. The test main gives every test process a station folder, a
# runtime folder and a home of its own, and runs Qt on the offscreen platform.
function(vyd_test name)
  cmake_parse_arguments(A "SERIAL" "LABEL;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  math(EXPR A_TIMEOUT "${A_TIMEOUT} * ${VYD_TEST_TIMEOUT_FACTOR}")
  add_executable(${name} ${A_SOURCES})
  vyd_warnings(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} vydtestmain GTest::gtest GTest::gmock Threads::Threads)
  vyd_keep_qt_loaded(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # gtest_discover_tests keeps only the first element of a list-valued property, so the
  # test main sets the common environment itself (Qt offscreen, VYD_BIN_DIR, VYD_BUILD_DIR)
  # and ENV takes one extra VAR=value.
  set(env_property "")
  if(A_ENV)
    list(LENGTH A_ENV n_env)
    if(n_env GREATER 1)
      message(FATAL_ERROR "vyd_test(${name}): ENV takes one VAR=value")
    endif()
    set(env_property ENVIRONMENT "${A_ENV}")
  endif()
  # SERIAL: the test runs alone (ctest starts nothing else beside it)
  set(serial_property "")
  if(A_SERIAL)
    set(serial_property RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES
      LABELS "${A_LABEL}"
      TIMEOUT ${A_TIMEOUT}
      ${env_property}
      ${serial_property})
endfunction()

# vyd_benchmark(name SOURCES ... LIBS ...): a Google Benchmark program, run by hand.
function(vyd_benchmark name)
  if(NOT VYD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  vyd_warnings(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks)
endfunction()
