// The racer's model files: parsed, then every record the parse gives read back.
#include "racer/race/model_data.h"
#include "tests/fuzz/fuzz_support.h"

// Loads the input into emulated memory and, when the parse accepts it, walks shapes, materials,
// geometries with their vertices, and texture names. Everything runs inside the guard.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzz::kMaxInput) return 0;
  fuzz::Begin();
  fuzz::Guard([&] {
    const uint8_t* file = fuzz::LoadIntoMemory(data, size);
    davmodel::Parse p;
    if (davmodel::ParseModel(file, uint32_t(size), &p) != 0) return;
    // The caps here and below bound the work when a file claims huge counts; the vertex loops make
    // at most 256 * 64 * 4 = 65536 reads.
    for (uint32_t i = 0; i < p.shapeCount && i < 256; ++i) davmodel::GetShape(p, i);
    for (uint32_t i = 0; i < p.materialCount && i < 256; ++i) davmodel::GetMaterial(p, i);
    for (uint32_t i = 0; i < p.geometryCount && i < 256; ++i) {
      davmodel::Geometry g = davmodel::GetGeometry(p, i);
      for (uint32_t v = 0; v < g.vertexCount && v < 64; ++v)
        for (int which = 0; which < 4; ++which) davmodel::GetVertexVector(g, v, which);
    }
    char name[32];
    for (uint32_t i = 0; i < p.textures.count && i < 64; ++i) davmodel::GetTextureName(p, i, name);
  });
  return 0;
}
