file(REMOVE_RECURSE
  "CMakeFiles/test_objects.dir/tests/objects/geometry_fixture.cpp.o"
  "CMakeFiles/test_objects.dir/tests/objects/geometry_fixture.cpp.o.d"
  "CMakeFiles/test_objects.dir/tests/objects/picking_test.cpp.o"
  "CMakeFiles/test_objects.dir/tests/objects/picking_test.cpp.o.d"
  "CMakeFiles/test_objects.dir/tests/objects/things_test.cpp.o"
  "CMakeFiles/test_objects.dir/tests/objects/things_test.cpp.o.d"
  "CMakeFiles/test_objects.dir/tests/objects/typenames_test.cpp.o"
  "CMakeFiles/test_objects.dir/tests/objects/typenames_test.cpp.o.d"
  "test_objects"
  "test_objects.pdb"
  "test_objects[1]_tests.cmake"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/test_objects.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
