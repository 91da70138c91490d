// The files the racer's start-up reads from the disc before the game begins: the I/O processor's
// replacement image and the platform modules, in their load order (the sound modules follow
// them, loaded by the sound client).
#pragma once

// The directories of the build report.
extern const char kRacerDataDir[];   // "cdrom0:\ZEPT\DATA\"
extern const char kRacerHostDir[];   // the development host's, printed only
// The module directory; a module's path is the directory and its file name.
extern const char kRacerModuleDir[];     // "cdrom0:\ZEPT\MODULES\"
extern const char kRacerIopImagePath[];  // "cdrom0:\ZEPT\MODULES\IOPRP280.IMG;1"
constexpr int kRacerPlatformModules = 6;
// Loaded one by one from the module directory, without arguments.
extern const char* const RacerPlatformModuleNames[kRacerPlatformModules];
// The sound modules and voicesrv, loaded after the platform modules by the sound client.
constexpr int kRacerSoundModules = 7;
extern const char* const RacerSoundModuleNames[kRacerSoundModules];
