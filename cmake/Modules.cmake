# The application is split into static modules, one per folder of app/, so a
# test links only what it exercises; libappcore.so joins them all.
#
# Every module gets the same flags, include paths and precompiled header, so
# the header is compiled once and reused.

set(APP_WARNINGS -Wall -Wextra -Werror -Wno-unused-parameter -Wno-missing-field-initializers)
if(APP_SANITIZE)
  set(APP_SANITIZE_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${APP_SANITIZE_FLAGS})
  add_link_options(${APP_SANITIZE_FLAGS})
endif()

add_library(app_common INTERFACE)
target_include_directories(app_common INTERFACE
  "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/generated")
target_compile_options(app_common INTERFACE ${APP_WARNINGS})
target_link_libraries(app_common INTERFACE
  PkgConfig::GTKMM PkgConfig::SOUP PkgConfig::SECRET PkgConfig::PCRE2
  ZLIB::ZLIB nlohmann_json::nlohmann_json)
# libcrypto's headers only: the app opens the library when it first needs it
# (app/platform/crypto_library.h); programs that call it directly link it.
target_include_directories(app_common SYSTEM INTERFACE
  $<TARGET_PROPERTY:OpenSSL::Crypto,INTERFACE_INCLUDE_DIRECTORIES>)

# The header every module precompiles: the heavy library headers only.
add_library(app_pch STATIC "${CMAKE_SOURCE_DIR}/cmake/pch.cpp")
target_link_libraries(app_pch PUBLIC app_common)
target_precompile_headers(app_pch PUBLIC
  <gtkmm.h> <libsoup/soup.h> <nlohmann/json.hpp>
  <string> <vector> <map> <memory> <optional> <functional> <coroutine> <chrono>)

# app_module(NAME DIR [DEPS ...]): a static module of every .cpp under DIR
# (recursively, minus sub-folders that are modules of their own).
function(app_module name dir)
  cmake_parse_arguments(M "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  foreach(ex IN LISTS M_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${dir}/${ex}/")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC app_common ${M_DEPS})
    target_precompile_headers(${name} REUSE_FROM app_pch)
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE app_common ${M_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY APP_MODULES ${name})
endfunction()

# app_test(NAME DIR DEPS...): one GoogleTest program for a folder of tests.
function(app_test name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE test_support ${ARGN})
  # Executables compile as PIE, so they cannot share the libraries' header.
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <gtkmm.h> <nlohmann/json.hpp>)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "APP_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
               ENVIRONMENT_MODIFICATION "APP_BUNDLE_DIR=set:${BUNDLE_DIR}")
endfunction()
