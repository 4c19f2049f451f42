
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/nodes/tests/support/bsp_check.cpp" "CMakeFiles/zanttestsupport.dir/tests/support/bsp_check.cpp.o" "gcc" "CMakeFiles/zanttestsupport.dir/tests/support/bsp_check.cpp.o.d"
  "/work/wt/nodes/tests/support/level_arrays.cpp" "CMakeFiles/zanttestsupport.dir/tests/support/level_arrays.cpp.o" "gcc" "CMakeFiles/zanttestsupport.dir/tests/support/level_arrays.cpp.o.d"
  "/work/wt/nodes/tests/support/reference_nodes.cpp" "CMakeFiles/zanttestsupport.dir/tests/support/reference_nodes.cpp.o" "gcc" "CMakeFiles/zanttestsupport.dir/tests/support/reference_nodes.cpp.o.d"
  "/work/wt/nodes/tests/support/testenv.cpp" "CMakeFiles/zanttestsupport.dir/tests/support/testenv.cpp.o" "gcc" "CMakeFiles/zanttestsupport.dir/tests/support/testenv.cpp.o.d"
  "/work/wt/nodes/tests/support/wadwriter.cpp" "CMakeFiles/zanttestsupport.dir/tests/support/wadwriter.cpp.o" "gcc" "CMakeFiles/zanttestsupport.dir/tests/support/wadwriter.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/wt/nodes/build-rel/CMakeFiles/zantlib.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
