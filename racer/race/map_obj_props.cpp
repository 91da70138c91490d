#include "racer/race/map_obj_props.h"

ObjSet ObjYz;
ObjSet ObjYashi;
ObjSet ObjYaMi;

namespace {

int32_t yashi_hit = -1;

const ObjPlacement* Table(int32_t type) {
  return MapObj_Placements(type, MapObjLinks.course(), myOb_TwoPlayer() ? 1 : 0);
}

}  // namespace

void myOb_Yz_Create() { myOb_CreateInstances(&ObjYz, Table(kObjTableYz)); }
void myOb_Yz_Update() {}
void myOb_Yz_Draw() { myOb_DrawSet(ObjYz); }
void myOb_Yz_Release() { myOb_ReleaseInstances(&ObjYz); }

void myOb_Yashi_Create() {
  if (!myOb_TwoPlayer()) myOb_CreateInstances(&ObjYashi, Table(kObjTableYashi));
  if (ObjYashi.count > 0) yashi_hit = -1;
}
void myOb_Yashi_Update() {}
void myOb_Yashi_Draw() { myOb_DrawSet(ObjYashi); }
void myOb_Yashi_Release() { myOb_ReleaseInstances(&ObjYashi); }
void myOb_Yashi_CheckHit() {}
int32_t myOb_Yashi_GetHit() { return ObjYashi.count > 0 ? yashi_hit : 0; }
void myOb_Yashi_GetHitPos(Vec4* out, int32_t index) {
  *out = Vec4{0, -9.614f, 0, 0};
  if (ObjYashi.count > 0) out->x += ObjYashi.items[index].pos.x;
}
void myOb_Yashi_ClearHit() {
  if (ObjYashi.count > 0) yashi_hit = -1;
}

void myOb_YaMi_Create() {
  if (!myOb_TwoPlayer()) myOb_CreateInstances(&ObjYaMi, Table(kObjTableYaMi));
}
void myOb_YaMi_Update() {}
void myOb_YaMi_Draw() { myOb_DrawSet(ObjYaMi); }
void myOb_YaMi_Release() { myOb_ReleaseInstances(&ObjYaMi); }

int32_t myOb_Prop_HitCallback(const RhmQcpTri*, const Vec4*, const float*, const Vec4*, void*, float,
                              float, float) {
  return 1;
}
