// Turning one sector into a working door or lift in one step.
#pragma once

void BuildDoor(int sector);
void BuildLift(int sector);
