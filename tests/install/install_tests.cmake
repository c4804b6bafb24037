# The program as a user gets it: installed into a temporary root, packed into a Debian package and
# unpacked again, and its shell completions asked in bash, zsh and fish. Each script exits with 77
# (skipped) when a tool it needs is missing.
set(man_page $<IF:$<BOOL:${GLIMRA_SCDOC}>,with-man-page,without-man-page>)

add_test(NAME Install.Layout
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/installed_layout_test.sh ${PROJECT_BINARY_DIR}
                 ${PROJECT_VERSION} ${man_page})
# Only a build with the C++ runtime linked in makes the package the README describes; the
# sanitizer build, for one, depends on the sanitizers' runtimes as well.
if(GLIMRA_STATIC_RUNTIME AND GLIMRA_HAS_STATIC_RUNTIME)
  set(package_kind as-shipped)
else()
  set(package_kind other-runtime)
endif()
add_test(NAME Install.DebianPackage
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/debian_package_test.sh ${PROJECT_BINARY_DIR}
                 ${PROJECT_VERSION} ${man_page} ${package_kind})
foreach(shell bash zsh fish)
  add_test(NAME Completion.${shell}
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/completion_test.sh ${shell}
                   ${PROJECT_SOURCE_DIR}/completions)
endforeach()

set_tests_properties(Install.Layout Install.DebianPackage Completion.bash Completion.zsh
                     Completion.fish PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
