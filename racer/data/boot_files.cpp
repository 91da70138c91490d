/*
 * Defines the start-up paths and the two module lists; a list shorter than its count in the header
 * would end in null pointers, and a longer one does not compile.
 */
#include "racer/data/boot_files.h"

const char kRacerDataDir[] = "cdrom0:\\ZEPT\\DATA\\";
const char kRacerHostDir[] = "host0:d:\\ZEPT\\DATA\\";
const char kRacerModuleDir[] = "cdrom0:\\ZEPT\\MODULES\\";
const char kRacerIopImagePath[] = "cdrom0:\\ZEPT\\MODULES\\IOPRP280.IMG;1";
const char* const RacerPlatformModuleNames[kRacerPlatformModules] = {
    "SIO2MAN.IRX", "MCMAN.IRX", "MCSERV.IRX", "PADMAN.IRX", "USBD.IRX", "lgdev.irx",
};
const char* const RacerSoundModuleNames[kRacerSoundModules] = {
    "LIBSD.IRX", "SDRDRV.IRX", "MODSEIN.IRX", "MODMIDI.IRX", "MODHSYN.IRX", "CDVDSTM.IRX",
    "VOICESRV.IRX",
};
