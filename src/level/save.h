// Saving the level as a one-level patch WAD.
#pragma once

void SaveLevel(const char* fileName);
