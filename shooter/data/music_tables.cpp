/*
 * Constant data giving each music track its stream file and, where it loops, the point to return
 * to.
 */
#include "shooter/data/music_tables.h"

// Row position identifies the track and does not follow the file names (M_LBS sits between M_S07
// and M_S08), so inserting or sorting rows would renumber tracks. Rows with loop 0 also have
// offset 0. The offset counts one channel only: 0x61fd0 in the first row means 0xc3fa0 in the
// file. Each offset is a multiple of 16.
const BgmTrackFile BgmTrackFiles[kBgmTracks] = {
    {"\\TELVO\\SOUND\\BGM1\\M_S01.VB;1", 1, 0x61fd0},  {"\\TELVO\\SOUND\\BGM1\\M_S02.VB;1", 1, 0x91770},
    {"\\TELVO\\SOUND\\BGM1\\M_S03.VB;1", 1, 0x807c0},  {"\\TELVO\\SOUND\\BGM1\\M_S04.VB;1", 1, 0x62f40},
    {"\\TELVO\\SOUND\\BGM1\\M_S05J.VB;1", 1, 0x7a1b0}, {"\\TELVO\\SOUND\\BGM1\\M_S06.VB;1", 1, 0xb0130},
    {"\\TELVO\\SOUND\\BGM1\\M_S07.VB;1", 1, 0x30260},  {"\\TELVO\\SOUND\\BGM2\\M_LBS.VB;1", 1, 0x300a0},
    {"\\TELVO\\SOUND\\BGM1\\M_S08.VB;1", 1, 0xc3770},  {"\\TELVO\\SOUND\\BGM1\\M_S09.VB;1", 1, 0x84d50},
    {"\\TELVO\\SOUND\\BGM1\\M_S10.VB;1", 1, 0x91f40},  {"\\TELVO\\SOUND\\BGM1\\M_S11.VB;1", 1, 0x72c00},
    {"\\TELVO\\SOUND\\BGM1\\M_S01I.VB;1", 1, 0x888e0}, {"\\TELVO\\SOUND\\BGM2\\M_LBSI.VB;1", 1, 0x38960},
    {"\\TELVO\\SOUND\\BGM2\\M_SPCL.VB;1", 1, 0x8d80},  {"\\TELVO\\SOUND\\BGM2\\M_CLRJ.VB;1", 0, 0},
    {"\\TELVO\\SOUND\\BGM2\\M_SHOP1.VB;1", 1, 0xe6e0}, {"\\TELVO\\SOUND\\BGM2\\M_BOSS.VB;1", 1, 0x5fb0},
    {"\\TELVO\\SOUND\\BGM2\\M_MISS.VB;1", 0, 0},       {"\\TELVO\\SOUND\\BGM2\\M_OVER.VB;1", 0, 0},
    {"\\TELVO\\SOUND\\BGM2\\M_END.VB;1", 0, 0},        {"\\TELVO\\SOUND\\BGM2\\M_NAME.VB;1", 0, 0},
    {"\\TELVO\\SOUND\\BGM2\\M_MENU.VB;1", 1, 0x33c20}, {"\\TELVO\\SOUND\\BGM1\\M_S05U.VB;1", 1, 0x7a180},
    {"\\TELVO\\SOUND\\BGM2\\M_SHOP2.VB;1", 1, 0xe6e0}, {"\\TELVO\\SOUND\\BGM2\\M_CLRU.VB;1", 0, 0},
};
