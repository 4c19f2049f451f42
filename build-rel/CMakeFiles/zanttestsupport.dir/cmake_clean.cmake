file(REMOVE_RECURSE
  "CMakeFiles/zanttestsupport.dir/tests/support/bsp_check.cpp.o"
  "CMakeFiles/zanttestsupport.dir/tests/support/bsp_check.cpp.o.d"
  "CMakeFiles/zanttestsupport.dir/tests/support/level_arrays.cpp.o"
  "CMakeFiles/zanttestsupport.dir/tests/support/level_arrays.cpp.o.d"
  "CMakeFiles/zanttestsupport.dir/tests/support/reference_nodes.cpp.o"
  "CMakeFiles/zanttestsupport.dir/tests/support/reference_nodes.cpp.o.d"
  "CMakeFiles/zanttestsupport.dir/tests/support/testenv.cpp.o"
  "CMakeFiles/zanttestsupport.dir/tests/support/testenv.cpp.o.d"
  "CMakeFiles/zanttestsupport.dir/tests/support/wadwriter.cpp.o"
  "CMakeFiles/zanttestsupport.dir/tests/support/wadwriter.cpp.o.d"
  "libzanttestsupport.a"
  "libzanttestsupport.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/zanttestsupport.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
