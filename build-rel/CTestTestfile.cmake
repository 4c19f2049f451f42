# CMake generated Testfile for 
# Source directory: /work/wt/nodes
# Build directory: /work/wt/nodes/build-rel
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/wt/nodes/build-rel/test_platform[1]_include.cmake")
include("/work/wt/nodes/build-rel/test_shell[1]_include.cmake")
include("/work/wt/nodes/build-rel/test_wad[1]_include.cmake")
include("/work/wt/nodes/build-rel/test_level[1]_include.cmake")
include("/work/wt/nodes/build-rel/test_objects[1]_include.cmake")
include("/work/wt/nodes/build-rel/test_editor[1]_include.cmake")
include("/work/wt/nodes/build-rel/test_e2e[1]_include.cmake")
