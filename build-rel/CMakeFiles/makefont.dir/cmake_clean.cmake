file(REMOVE_RECURSE
  "CMakeFiles/makefont.dir/tools/makefont.cpp.o"
  "CMakeFiles/makefont.dir/tools/makefont.cpp.o.d"
  "makefont"
  "makefont.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/makefont.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
