#include "shooter/stages/model_colours.h"

#include "shooter/tav/nlformat.h"
#include "shooter/tav/nlobject.h"

namespace {

struct Visit {
  void (*visit)(uint32_t*, void*);
  void* context;
};

// Block words: the 10 words of the head, 3n of positions, an unpack code, n normal words (3n
// when the normals are floats), an unpack code, then the n colours.
void VisitBlock(void* block, int, void* context, void*) {
  auto* w = static_cast<uint32_t*>(block);
  const uint32_t n = w[1];
  const uint32_t normals = (w[2] & kTavBlockFlagFloatNormals) ? 3 * n : n;
  uint32_t* colours = w + 12 + 3 * n + normals;
  const Visit& v = *static_cast<const Visit*>(context);
  for (uint32_t i = 0; i < n; ++i) v.visit(colours + i, v.context);
}

}  // namespace

void ForEachVertexColour(void* object, void (*visit)(uint32_t*, void*), void* context) {
  if (object == nullptr) return;
  Visit v{visit, context};
  nlMdlWalk(object, nullptr, VisitBlock, &v);
}
