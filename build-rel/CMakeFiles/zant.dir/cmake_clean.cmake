file(REMOVE_RECURSE
  "CMakeFiles/zant.dir/src/main.cpp.o"
  "CMakeFiles/zant.dir/src/main.cpp.o.d"
  "zant"
  "zant.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/zant.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
