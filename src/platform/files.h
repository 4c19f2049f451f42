// Files, as the rest of the program sees them: stdio streams whose names are
// resolved without regard to case, because the program upper-cases the names
// the user types while Linux keeps them as created.
#pragma once
#include <cstdio>
#include <string>

// Opens like fopen. For reading, and when writing over a file that already
// exists under another case, a name that does not exist exactly is looked up
// case-insensitively one path component at a time.
FILE* OpenFile(const char* name, const char* mode);
bool FileExists(const char* name);              // exists under any case
int RemoveFile(const char* name);               // 0 on success
int RenameFile(const char* from, const char* to); // 0 on success
// The name an existing file really has on disk (the name itself if none).
std::string ResolveFileName(const char* name);

// A fresh, unused temporary file name in $TMPDIR (or /tmp) whose file part
// begins with the prefix. Empty when none can be had.
std::string MakeTempFileName(const char* prefix);
