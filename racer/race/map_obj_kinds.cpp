// The course-object types in their dispatch order. A row of null routines is a type that is not
// built: it has no instances.
#include "racer/race/map_obj.h"
#include "racer/race/map_obj_fixtures.h"
#include "racer/race/map_obj_props.h"

const MapObjKindRow MapObjKindTable[kObjKinds] = {
    {"yz", myOb_Yz_Create, myOb_Yz_Update, myOb_Yz_Draw, myOb_Yz_Release},
    {"Cow", nullptr, nullptr, nullptr, nullptr},
    {"gate", myOb_Gate_Create, myOb_Gate_Update, myOb_Gate_Draw, myOb_Gate_Release},
    {"tori", nullptr, nullptr, nullptr, nullptr},
    {"Yacht", nullptr, nullptr, nullptr, nullptr},
    {"yashi", myOb_Yashi_Create, myOb_Yashi_Update, myOb_Yashi_Draw, myOb_Yashi_Release},
    {"kan", myOb_Kan_Create, myOb_Kan_Update, myOb_Kan_Draw, myOb_Kan_Release},
    {"ya_mi", myOb_YaMi_Create, myOb_YaMi_Update, myOb_YaMi_Draw, myOb_YaMi_Release},
    {"ys", myOb_Ys_Create, myOb_Ys_Update, myOb_Ys_Draw, myOb_Ys_Release},
    {"sya", myOb_Sya_Create, myOb_Sya_Update, myOb_Sya_Draw, myOb_Sya_Release},
};
