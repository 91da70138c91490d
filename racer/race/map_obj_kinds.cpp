// The course-object types in their dispatch order. A row of null routines is a type that is not
// built: it has no instances.
#include "racer/race/map_obj.h"
#include "racer/race/map_obj_cows.h"
#include "racer/race/map_obj_fixtures.h"
#include "racer/race/map_obj_props.h"
#include "racer/race/map_obj_tori.h"
#include "racer/race/map_obj_yachts.h"

const MapObjKindRow MapObjKindTable[kObjKinds] = {
    {"yz", myOb_Yz_Create, myOb_Yz_Update, myOb_Yz_Draw, myOb_Yz_Release},
    {"Cow", myOb_Cow_Create, myOb_Cow_Update, myOb_Cow_Draw, myOb_Cow_Release},
    {"gate", myOb_Gate_Create, myOb_Gate_Update, myOb_Gate_Draw, myOb_Gate_Release},
    {"tori", myOb_Tori_Create, myOb_Tori_Update, myOb_Tori_Draw, myOb_Tori_Release},
    {"Yacht", myOb_Yacht_Create, myOb_Yacht_Update, myOb_Yacht_Draw, myOb_Yacht_Release},
    {"yashi", myOb_Yashi_Create, myOb_Yashi_Update, myOb_Yashi_Draw, myOb_Yashi_Release},
    {"kan", myOb_Kan_Create, myOb_Kan_Update, myOb_Kan_Draw, myOb_Kan_Release},
    {"ya_mi", myOb_YaMi_Create, myOb_YaMi_Update, myOb_YaMi_Draw, myOb_YaMi_Release},
    {"ys", myOb_Ys_Create, myOb_Ys_Update, myOb_Ys_Draw, myOb_Ys_Release},
    {"sya", myOb_Sya_Create, myOb_Sya_Update, myOb_Sya_Draw, myOb_Sya_Release},
};
