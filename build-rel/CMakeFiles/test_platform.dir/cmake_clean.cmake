file(REMOVE_RECURSE
  "CMakeFiles/test_platform.dir/tests/platform/files_test.cpp.o"
  "CMakeFiles/test_platform.dir/tests/platform/files_test.cpp.o.d"
  "CMakeFiles/test_platform.dir/tests/platform/font_test.cpp.o"
  "CMakeFiles/test_platform.dir/tests/platform/font_test.cpp.o.d"
  "CMakeFiles/test_platform.dir/tests/platform/input_test.cpp.o"
  "CMakeFiles/test_platform.dir/tests/platform/input_test.cpp.o.d"
  "CMakeFiles/test_platform.dir/tests/platform/memory_test.cpp.o"
  "CMakeFiles/test_platform.dir/tests/platform/memory_test.cpp.o.d"
  "CMakeFiles/test_platform.dir/tests/platform/modes_test.cpp.o"
  "CMakeFiles/test_platform.dir/tests/platform/modes_test.cpp.o.d"
  "CMakeFiles/test_platform.dir/tests/platform/raster_test.cpp.o"
  "CMakeFiles/test_platform.dir/tests/platform/raster_test.cpp.o.d"
  "test_platform"
  "test_platform.pdb"
  "test_platform[1]_tests.cmake"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/test_platform.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
