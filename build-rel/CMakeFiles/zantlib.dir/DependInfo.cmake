
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/nodes/build-rel/generated/font8x8.cpp" "CMakeFiles/zantlib.dir/generated/font8x8.cpp.o" "gcc" "CMakeFiles/zantlib.dir/generated/font8x8.cpp.o.d"
  "/work/wt/nodes/src/editor/dialogs.cpp" "CMakeFiles/zantlib.dir/src/editor/dialogs.cpp.o" "gcc" "CMakeFiles/zantlib.dir/src/editor/dialogs.cpp.o.d"
  "/work/wt/nodes/src/editor/graphics.cpp" "CMakeFiles/zantlib.dir/src/editor/graphics.cpp.o" "gcc" "CMakeFiles/zantlib.dir/src/editor/graphics.cpp.o.d"
  "/work/wt/nodes/src/editor/mouse.cpp" "CMakeFiles/zantlib.dir/src/editor/mouse.cpp.o" "gcc" "CMakeFiles/zantlib.dir/src/editor/mouse.cpp.o.d"
  "/work/wt/nodes/src/level/blockmap.cpp" "CMakeFiles/zantlib.dir/src/level/blockmap.cpp.o" "gcc" "CMakeFiles/zantlib.dir/src/level/blockmap.cpp.o.d"
  "/work/wt/nodes/src/level/level.cpp" "CMakeFiles/zantlib.dir/src/level/level.cpp.o" "gcc" "CMakeFiles/zantlib.dir/src/level/level.cpp.o.d"
  "/work/wt/nodes/src/level/nodes.cpp" "CMakeFiles/zantlib.dir/src/level/nodes.cpp.o" "gcc" "CMakeFiles/zantlib.dir/src/level/nodes.cpp.o.d"
  "/work/wt/nodes/src/level/reject.cpp" "CMakeFiles/zantlib.dir/src/level/reject.cpp.o" "gcc" "CMakeFiles/zantlib.dir/src/level/reject.cpp.o.d"
  "/work/wt/nodes/src/level/save.cpp" "CMakeFiles/zantlib.dir/src/level/save.cpp.o" "gcc" "CMakeFiles/zantlib.dir/src/level/save.cpp.o.d"
  "/work/wt/nodes/src/level/texnames.cpp" "CMakeFiles/zantlib.dir/src/level/texnames.cpp.o" "gcc" "CMakeFiles/zantlib.dir/src/level/texnames.cpp.o.d"
  "/work/wt/nodes/src/objects/edit.cpp" "CMakeFiles/zantlib.dir/src/objects/edit.cpp.o" "gcc" "CMakeFiles/zantlib.dir/src/objects/edit.cpp.o.d"
  "/work/wt/nodes/src/objects/picking.cpp" "CMakeFiles/zantlib.dir/src/objects/picking.cpp.o" "gcc" "CMakeFiles/zantlib.dir/src/objects/picking.cpp.o.d"
  "/work/wt/nodes/src/objects/selection.cpp" "CMakeFiles/zantlib.dir/src/objects/selection.cpp.o" "gcc" "CMakeFiles/zantlib.dir/src/objects/selection.cpp.o.d"
  "/work/wt/nodes/src/objects/things.cpp" "CMakeFiles/zantlib.dir/src/objects/things.cpp.o" "gcc" "CMakeFiles/zantlib.dir/src/objects/things.cpp.o.d"
  "/work/wt/nodes/src/objects/typenames.cpp" "CMakeFiles/zantlib.dir/src/objects/typenames.cpp.o" "gcc" "CMakeFiles/zantlib.dir/src/objects/typenames.cpp.o.d"
  "/work/wt/nodes/src/objects/vertices.cpp" "CMakeFiles/zantlib.dir/src/objects/vertices.cpp.o" "gcc" "CMakeFiles/zantlib.dir/src/objects/vertices.cpp.o.d"
  "/work/wt/nodes/src/platform/bgi.cpp" "CMakeFiles/zantlib.dir/src/platform/bgi.cpp.o" "gcc" "CMakeFiles/zantlib.dir/src/platform/bgi.cpp.o.d"
  "/work/wt/nodes/src/platform/clock.cpp" "CMakeFiles/zantlib.dir/src/platform/clock.cpp.o" "gcc" "CMakeFiles/zantlib.dir/src/platform/clock.cpp.o.d"
  "/work/wt/nodes/src/platform/console.cpp" "CMakeFiles/zantlib.dir/src/platform/console.cpp.o" "gcc" "CMakeFiles/zantlib.dir/src/platform/console.cpp.o.d"
  "/work/wt/nodes/src/platform/display.cpp" "CMakeFiles/zantlib.dir/src/platform/display.cpp.o" "gcc" "CMakeFiles/zantlib.dir/src/platform/display.cpp.o.d"
  "/work/wt/nodes/src/platform/files.cpp" "CMakeFiles/zantlib.dir/src/platform/files.cpp.o" "gcc" "CMakeFiles/zantlib.dir/src/platform/files.cpp.o.d"
  "/work/wt/nodes/src/platform/keyboard.cpp" "CMakeFiles/zantlib.dir/src/platform/keyboard.cpp.o" "gcc" "CMakeFiles/zantlib.dir/src/platform/keyboard.cpp.o.d"
  "/work/wt/nodes/src/platform/memory.cpp" "CMakeFiles/zantlib.dir/src/platform/memory.cpp.o" "gcc" "CMakeFiles/zantlib.dir/src/platform/memory.cpp.o.d"
  "/work/wt/nodes/src/platform/mousedriver.cpp" "CMakeFiles/zantlib.dir/src/platform/mousedriver.cpp.o" "gcc" "CMakeFiles/zantlib.dir/src/platform/mousedriver.cpp.o.d"
  "/work/wt/nodes/src/platform/speaker.cpp" "CMakeFiles/zantlib.dir/src/platform/speaker.cpp.o" "gcc" "CMakeFiles/zantlib.dir/src/platform/speaker.cpp.o.d"
  "/work/wt/nodes/src/shell/prompt.cpp" "CMakeFiles/zantlib.dir/src/shell/prompt.cpp.o" "gcc" "CMakeFiles/zantlib.dir/src/shell/prompt.cpp.o.d"
  "/work/wt/nodes/src/shell/settings.cpp" "CMakeFiles/zantlib.dir/src/shell/settings.cpp.o" "gcc" "CMakeFiles/zantlib.dir/src/shell/settings.cpp.o.d"
  "/work/wt/nodes/src/shell/startup.cpp" "CMakeFiles/zantlib.dir/src/shell/startup.cpp.o" "gcc" "CMakeFiles/zantlib.dir/src/shell/startup.cpp.o.d"
  "/work/wt/nodes/src/wad/memory.cpp" "CMakeFiles/zantlib.dir/src/wad/memory.cpp.o" "gcc" "CMakeFiles/zantlib.dir/src/wad/memory.cpp.o.d"
  "/work/wt/nodes/src/wad/swap.cpp" "CMakeFiles/zantlib.dir/src/wad/swap.cpp.o" "gcc" "CMakeFiles/zantlib.dir/src/wad/swap.cpp.o.d"
  "/work/wt/nodes/src/wad/utilities.cpp" "CMakeFiles/zantlib.dir/src/wad/utilities.cpp.o" "gcc" "CMakeFiles/zantlib.dir/src/wad/utilities.cpp.o.d"
  "/work/wt/nodes/src/wad/wadfile.cpp" "CMakeFiles/zantlib.dir/src/wad/wadfile.cpp.o" "gcc" "CMakeFiles/zantlib.dir/src/wad/wadfile.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
