file(REMOVE_RECURSE
  "CMakeFiles/test_level.dir/tests/level/nodes_freedoom_test.cpp.o"
  "CMakeFiles/test_level.dir/tests/level/nodes_freedoom_test.cpp.o.d"
  "CMakeFiles/test_level.dir/tests/level/nodes_test.cpp.o"
  "CMakeFiles/test_level.dir/tests/level/nodes_test.cpp.o.d"
  "test_level"
  "test_level.pdb"
  "test_level[1]_tests.cmake"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/test_level.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
