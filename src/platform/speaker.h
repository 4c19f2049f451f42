// The PC speaker, as the sound code expects it: a tone on, a wait, off.
#pragma once

void sound(unsigned hz);   // starts a square wave
void nosound();            // silences it
void delay(unsigned ms);   // waits; instant (virtual clock) when headless
