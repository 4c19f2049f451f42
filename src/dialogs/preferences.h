// The Preferences menu: the default textures and heights that new objects
// receive, changed for the rest of the run.
#pragma once

// x and y place the menu; a negative value centres it on that axis.
void EditPreferences(int x, int y);
