file(REMOVE_RECURSE
  "CMakeFiles/test_e2e.dir/tests/e2e/prompt_commands_test.cpp.o"
  "CMakeFiles/test_e2e.dir/tests/e2e/prompt_commands_test.cpp.o.d"
  "CMakeFiles/test_e2e.dir/tests/e2e/prompt_run.cpp.o"
  "CMakeFiles/test_e2e.dir/tests/e2e/prompt_run.cpp.o.d"
  "CMakeFiles/test_e2e.dir/tests/e2e/prompt_startup_test.cpp.o"
  "CMakeFiles/test_e2e.dir/tests/e2e/prompt_startup_test.cpp.o.d"
  "test_e2e"
  "test_e2e.pdb"
  "test_e2e[1]_tests.cmake"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/test_e2e.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
