file(REMOVE_RECURSE
  "CMakeFiles/test_wad.dir/tests/wad/memory_test.cpp.o"
  "CMakeFiles/test_wad.dir/tests/wad/memory_test.cpp.o.d"
  "CMakeFiles/test_wad.dir/tests/wad/swap_test.cpp.o"
  "CMakeFiles/test_wad.dir/tests/wad/swap_test.cpp.o.d"
  "CMakeFiles/test_wad.dir/tests/wad/utilities_test.cpp.o"
  "CMakeFiles/test_wad.dir/tests/wad/utilities_test.cpp.o.d"
  "CMakeFiles/test_wad.dir/tests/wad/wadfile_test.cpp.o"
  "CMakeFiles/test_wad.dir/tests/wad/wadfile_test.cpp.o.d"
  "test_wad"
  "test_wad.pdb"
  "test_wad[1]_tests.cmake"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/test_wad.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
