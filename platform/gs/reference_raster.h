// The plain rasterizer the fast one is held to, used by the tests only: one is made per
// primitive from the registers that the primitive uses, then walks the bounding box, tests each
// pixel against the three edges, interpolates every attribute by division and runs the pixel
// through the texture unit and the pixel pipeline with the memory's own addressing.
// `DrawWithReference` is a Gs drawer (see Gs::SetDrawer).
#pragma once

#include <cstdint>

#include "platform/gs/gs.h"
#include "platform/gs/raster_math.h"

namespace gs {


class ReferenceRasterizer {
 public:
  ReferenceRasterizer(Gs& gs, uint64_t prim_attributes);
  void Draw(uint32_t type, const Vertex* v);

 private:
  void DrawPoint(const Vertex& v);
  void DrawLine(const Vertex& a, const Vertex& b);
  void DrawTriangle(const Vertex& a, const Vertex& b, const Vertex& c);
  void DrawSprite(const Vertex& a, const Vertex& b);
  void Shade(int x, int y, Fragment& frag);
  void Texture(const Fragment& frag, int& r, int& g, int& b, int& a);
  uint32_t Texel(int level, int x, int y) const;
  void Write(int x, int y, uint32_t z, int r, int g, int b, int a);

  Gs& gs_;
  LocalMemory& mem_;
  // Primitive attributes.
  bool iip_, tme_, fge_, abe_, fst_;
  // Frame and depth buffers.
  uint32_t fbp_, fbw_, fpsm_, fbmsk_;
  uint32_t zbp_, zpsm_;
  bool zmsk_;
  uint32_t zmax_;
  // Tests.
  bool ate_, date_, datm_, zte_;
  uint32_t atst_, aref_, afail_, ztst_;
  // Blending and output.
  uint32_t ba_, bb_, bc_, bd_, fix_;
  bool pabe_, colclamp_, dither_;
  uint32_t fba_;
  int dimx_[4][4];
  int sx0_, sx1_, sy0_, sy1_;
  uint32_t scanmsk_;
  int fog_r_, fog_g_, fog_b_;
  // Texture.
  uint32_t tbp_[7], tbw_[7];
  uint32_t tpsm_, tw_, th_, tfx_, cpsm_, csa_;
  bool tcc_;
  uint32_t ta0_, ta1_;
  bool aem_;
  uint32_t wms_, wmt_, minu_, maxu_, minv_, maxv_;
  bool lcm_;
  uint32_t mxl_, mmag_, mmin_;
  int lod_l_;
  double lod_k_;
};

void DrawWithReference(Gs& gs, uint64_t prim_attributes, uint32_t type, const Vertex* v);

}  // namespace gs
