/*
 * Constant strings only: the two paths are complete, while the array's bare names still need the
 * folder and ";1" added.
 */
#include "shooter/data/boot_files.h"

const char kIopImagePath[] = "cdrom0:\\MODULES\\IOPRP280.IMG;1";
const char* const IopModuleNames[kIopModules] = {
    "SIO2MAN.IRX", "SIO2D.IRX",  "DBCMAN.IRX",   "MC2_S1.IRX",   "LIBSD.IRX",
    "SDRDRV.IRX",  "MODHSYN.IRX", "STRADPCM.IRX", "SKSOUND.IRX", "SKSADPCM.IRX",
    "MODSESQ.IRX", "SKHSYNTH.IRX", "SKSESQ.IRX",
};
const char kPadModulePath[] = "cdrom0:\\MODULES\\PADMAN.IRX;1";
