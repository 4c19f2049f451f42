// The level's statistics, the consistency checks with their fixes, and the
// starting-point check made before every save.
#pragma once
#include <cstdint>

// The object a check stopped at because the user asked to see it; kind 0
// when the check ran to its end. The checks cannot move the view
// themselves: the editor loop owns it, and after a check it centres the map
// on this object (a sidedef through the linedef that uses it) and redraws.
struct CheckStop {
  int kind = 0;     // ObjectKind, or 0
  int number = -1;
};

void ShowLevelStatistics();
CheckStop VerifySectorsClosed();
CheckStop VerifyReferences();
CheckStop VerifyMissingTextures();
CheckStop VerifyTextureNames();
// Things, linedefs and sectors whose types the game in use does not know.
CheckStop VerifyKnownTypes();
// How many problems the checks have shown or offered to fix since the
// count was last set to 0 (for the notice of a check that found nothing).
extern int CheckProblemsShown;

// True when saving may go ahead, false to go back to the editor.
bool ConfirmStartingPoints();

// The small "Checking objects..." box; negative coordinates centre it.
void ShowCheckingNotice(int x, int y);
// Shows and logs one problem (line2 may be null); true when the user
// pressed Escape to see the object.
bool ReportCheckFailure(int x, int y, const char* line1, const char* line2, bool fatal);
// True when one of the count names of list equals the first 8 characters
// of name, ignoring case.
bool IsNameInList(const char* name, char* const* list, int count);
