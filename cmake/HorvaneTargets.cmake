# SPDX-FileCopyrightText: The Horvane developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Helpers that turn a folder into a library and a test folder into one
# test program per source file. Sources are globbed so that a new file joins
# the build without touching CMake; CONFIGURE_DEPENDS re-globs on each build.
#
# Include paths name the repository path of the header:
# #include "data/DM.h", #include "engine/public/EngineTable.h". No target sees
# the whole repository, though: each sees only the folders it was given,
# so the build refuses an include that crosses a layer's boundary.

# horvane_expose(<target> <PUBLIC|PRIVATE|INTERFACE> <path>...)
# Lets <target> (and, with PUBLIC or INTERFACE, those linking it) include
# the headers under each repository <path>, and nothing beside them. Each
# path is linked into an include folder of its own in the build tree.
function(horvane_expose target scope)
  foreach(path ${ARGN})
    string(REPLACE "/" "_" id ${path})
    set(root ${CMAKE_BINARY_DIR}/include/${id})
    if(NOT IS_SYMLINK ${root}/${path})
      get_filename_component(parent ${root}/${path} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
    endif()
    target_include_directories(${target} ${scope} ${root})
  endforeach()
endfunction()

# horvane_library(<folder> [PUBLIC_HEADERS <subfolder>] [DEPENDS <lib>...])
# Builds every .cpp under <folder>/ (subfolders too) into the static library
# horvane_<folder>. Its own sources see the whole folder; users see
# <folder>/<subfolder> when PUBLIC_HEADERS names one, else the whole folder.
function(horvane_library name)
  cmake_parse_arguments(ARG "" "PUBLIC_HEADERS" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_library(horvane_${name} STATIC ${sources})
  if(ARG_PUBLIC_HEADERS)
    horvane_expose(horvane_${name} PRIVATE ${name})
    horvane_expose(horvane_${name} INTERFACE ${name}/${ARG_PUBLIC_HEADERS})
  else()
    horvane_expose(horvane_${name} PUBLIC ${name})
  endif()
  foreach(dep ${ARG_DEPENDS})
    if(TARGET horvane_${dep})
      target_link_libraries(horvane_${name} PUBLIC horvane_${dep})
    endif()
  endforeach()
endfunction()

# horvane_tests(<folder>)
# Every tests/<folder>/*Test.cpp becomes the program <folder>_<stem>, linked
# with horvane_<folder> and GoogleTest, its cases registered with CTest.
# Other .cpp files in the folder are shared test support linked into each.
# The tests of a layer see all of its folder, its internals included.
function(horvane_tests name)
  set(dir ${CMAKE_SOURCE_DIR}/tests/${name})
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/*Test.cpp)
  file(GLOB all CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(support ${all})
  if(tests)
    list(REMOVE_ITEM support ${tests})
  endif()
  # Support sources are compiled once, into a library of their own.
  if(support)
    add_library(${name}_test_support STATIC ${support})
    target_include_directories(${name}_test_support PUBLIC ${dir})
    horvane_expose(${name}_test_support PUBLIC tests/${name} ${name})
    if(TARGET horvane_${name})
      target_link_libraries(${name}_test_support PUBLIC horvane_${name})
    endif()
    target_link_libraries(${name}_test_support PUBLIC GTest::gtest GTest::gmock)
  endif()
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    set(target ${name}_${stem})
    add_executable(${target} ${src})
    horvane_expose(${target} PRIVATE tests/${name} ${name})
    if(support)
      target_link_libraries(${target} PRIVATE ${name}_test_support)
    endif()
    if(TARGET horvane_${name})
      target_link_libraries(${target} PRIVATE horvane_${name})
    endif()
    target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
                         PROPERTIES LABELS ${name}
                         ENVIRONMENT "HORVANE_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp"
                         # A second property: the discovered tests' properties
                         # take no lists.
                         ENVIRONMENT_MODIFICATION
                           "LSAN_OPTIONS=set:suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
  endforeach()
endfunction()

# horvane_gui_tests()
# Every tests/gui/*Test.cpp becomes the Qt Test program gui_<stem>, linked
# with the program's windows (horvane_app). They run on Qt's offscreen
# platform with a home of their own; screenshots go to <build>/screenshots.
# Other .cpp files in the folder, and the scripted prompt of the data tests,
# are shared support.
function(horvane_gui_tests)
  set(dir ${CMAKE_SOURCE_DIR}/tests/gui)
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/*Test.cpp)
  file(GLOB all CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(support ${all})
  if(tests)
    list(REMOVE_ITEM support ${tests})
  endif()
  add_library(gui_test_support STATIC ${support} ${CMAKE_SOURCE_DIR}/tests/data/ScriptedPrompt.cpp)
  set_target_properties(gui_test_support PROPERTIES AUTOMOC ON)
  target_include_directories(gui_test_support PUBLIC ${dir} ${CMAKE_SOURCE_DIR}/tests/data)
  target_link_libraries(gui_test_support PUBLIC horvane_app Qt6::Test)
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    set(target gui_${stem})
    add_executable(${target} ${src})
    set_target_properties(${target} PROPERTIES AUTOMOC ON
                          RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${target} PRIVATE gui_test_support)
    # Some tests read what the window saved back with the command-line tool.
    if(TARGET horvane-cli)
      target_compile_definitions(${target} PRIVATE HORVANE_CLI="$<TARGET_FILE:horvane-cli>")
      add_dependencies(${target} horvane-cli)
    endif()
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES LABELS gui
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HORVANE_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp;HORVANE_SCREENSHOTS=${CMAKE_BINARY_DIR}/screenshots;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
  endforeach()
endfunction()
