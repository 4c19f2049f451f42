file(REMOVE_RECURSE
  "CMakeFiles/zantdemo.dir/tests/programs/zantdemo.cpp.o"
  "CMakeFiles/zantdemo.dir/tests/programs/zantdemo.cpp.o.d"
  "zantdemo"
  "zantdemo.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/zantdemo.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
