file(REMOVE_RECURSE
  "CMakeFiles/test_shell.dir/tests/shell/settings_test.cpp.o"
  "CMakeFiles/test_shell.dir/tests/shell/settings_test.cpp.o.d"
  "CMakeFiles/test_shell.dir/tests/shell/startup_test.cpp.o"
  "CMakeFiles/test_shell.dir/tests/shell/startup_test.cpp.o.d"
  "test_shell"
  "test_shell.pdb"
  "test_shell[1]_tests.cmake"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/test_shell.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
