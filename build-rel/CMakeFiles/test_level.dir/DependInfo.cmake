
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/nodes/tests/level/nodes_freedoom_test.cpp" "CMakeFiles/test_level.dir/tests/level/nodes_freedoom_test.cpp.o" "gcc" "CMakeFiles/test_level.dir/tests/level/nodes_freedoom_test.cpp.o.d"
  "/work/wt/nodes/tests/level/nodes_test.cpp" "CMakeFiles/test_level.dir/tests/level/nodes_test.cpp.o" "gcc" "CMakeFiles/test_level.dir/tests/level/nodes_test.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/wt/nodes/build-rel/CMakeFiles/zanttestsupport.dir/DependInfo.cmake"
  "/work/wt/nodes/build-rel/CMakeFiles/zantlib.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
