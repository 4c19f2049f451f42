// PROVISIONAL: the Settings with their defaults, without the option table.
#include "shell/settings.h"

static char DefaultMain[] = "HERETIC1.WAD";
static char DefaultConfig[] = "ZANT.INI";
static char DefaultBgi[] = "VESA";
static char DefaultWall[9] = "GRSTNPB";
static char DefaultLower[9] = "CHAINSD";
static char DefaultUpper[9] = "METL2";
static char DefaultFloor[9] = "FLOOR00";
static char DefaultCeil[9] = "FLOOR04";

int16_t debug = 0, quiet = 0, quieter = 0, expert = 0, swapbuttons = 0;
char* mainwad = DefaultMain;
char** pwad = nullptr;
char* config = DefaultConfig;
int16_t zoom = 8, video = 2;
char* bgi = DefaultBgi;
int16_t fakecursor = 0, cirruscursor = 0, color2 = 0, infobar = 1, addselbox = 0;
int16_t splitfactor = 8;
char* walltexture = DefaultWall;
char* lowertexture = DefaultLower;
char* uppertexture = DefaultUpper;
char* floortexture = DefaultFloor;
char* ceiltexture = DefaultCeil;
int16_t floorheight = 0, ceilheight = 128;
int16_t select0 = 1, reminder1 = 1;
