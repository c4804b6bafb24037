# The libraries of the Windows build, in place of the host packages' CMake files (which describe
# Linux builds). Header-only libraries come from a folder that holds links to exactly their header
# folders in /usr/include, so that no other host header can be picked up by mistake. utf8proc is
# compiled from Debian's source package (GLIMRA_UTF8PROC_SOURCE, fetched by
# scripts/fetch-utf8proc-source) and GoogleTest from the sources of Debian's googletest package.
enable_language(C)

set(GLIMRA_HOST_HEADERS ${PROJECT_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${GLIMRA_HOST_HEADERS})
foreach(folder date fmt nlohmann)
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} is missing: run scripts/install-deps --windows")
  endif()
  file(CREATE_LINK /usr/include/${folder} ${GLIMRA_HOST_HEADERS}/${folder} SYMBOLIC)
endforeach()

add_library(glimra-host-date INTERFACE)
target_include_directories(glimra-host-date SYSTEM INTERFACE ${GLIMRA_HOST_HEADERS})
add_library(date::date ALIAS glimra-host-date)
add_library(glimra-host-fmt INTERFACE)
target_include_directories(glimra-host-fmt SYSTEM INTERFACE ${GLIMRA_HOST_HEADERS})
target_compile_definitions(glimra-host-fmt INTERFACE FMT_HEADER_ONLY=1)
add_library(fmt::fmt-header-only ALIAS glimra-host-fmt)
add_library(glimra-host-nlohmann INTERFACE)
target_include_directories(glimra-host-nlohmann SYSTEM INTERFACE ${GLIMRA_HOST_HEADERS})
add_library(nlohmann_json::nlohmann_json ALIAS glimra-host-nlohmann)

set(GLIMRA_UTF8PROC_SOURCE "" CACHE PATH "utf8proc's unpacked source package")
if(NOT EXISTS ${GLIMRA_UTF8PROC_SOURCE}/utf8proc.c)
  message(FATAL_ERROR "GLIMRA_UTF8PROC_SOURCE must name utf8proc's source (make windows does)")
endif()
add_library(glimra-utf8proc STATIC ${GLIMRA_UTF8PROC_SOURCE}/utf8proc.c)
target_compile_definitions(glimra-utf8proc PUBLIC UTF8PROC_STATIC)
target_include_directories(glimra-utf8proc SYSTEM PUBLIC ${GLIMRA_UTF8PROC_SOURCE})

if(GLIMRA_TESTS)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # GoogleTest's own build names its targets GTest::gtest_main and GTest::gmock already.
endif()

# One program that needs nothing but Windows itself: the C and C++ runtimes and winpthreads
# linked in.
function(glimra_link_windows_program target)
  target_link_options(${target} PRIVATE -static)
endfunction()
# A program whose entry is wmain: its arguments as the user typed them, in UTF-16.
function(glimra_wide_entry target)
  target_link_options(${target} PRIVATE -municode)
endfunction()

# Tests and test programs run under Wine, in a prefix inside the build folder.
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine-run
                                  ${PROJECT_BINARY_DIR}/wine-prefix)
