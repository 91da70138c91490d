// The table of pixel pipelines, by frame kind, depth kind and texel kind. Internal to the
// rasterizer: raster.cpp chooses a pipeline per draw state, and the three
// raster_pipelines_*.cpp files instantiate those of one frame kind each (so that they compile
// side by side).
#pragma once

#include <array>
#include <utility>

#include "platform/gs/raster_sprite.h"
#include "platform/gs/raster_triangle.h"

namespace gs::pipeline {

// ---- The table of pipelines ----------------------------------------------------------------

using TriangleFn = void (*)(const RasterState&, const Clip&, uint8_t*, const Vertex&,
                            const Vertex&, const Vertex&);
using SpriteFn = void (*)(const RasterState&, const Clip&, uint8_t*, const Vertex&,
                          const Vertex&);
struct Pipeline {
  TriangleFn triangle;
  SpriteFn sprite;
};
// The pipelines of one frame kind, by depth kind and texel kind.
constexpr int kFramePipelines = kDepthKinds * kTexKinds;
using FramePipelines = std::array<Pipeline, kFramePipelines>;
constexpr int PipelineIndex(int f, int z, int t) { return (f * kDepthKinds + z) * kTexKinds + t; }

template <int F, int I>
constexpr Pipeline PipelineAt() {
  constexpr int z = I / kTexKinds, t = I % kTexKinds;
  return {DrawTriangle<F, z, t>, DrawSprite<F, z, t>};
}
template <int F, int... I>
constexpr FramePipelines MakeFramePipelines(std::integer_sequence<int, I...>) {
  return FramePipelines{PipelineAt<F, I>()...};
}
template <int F>
constexpr FramePipelines MakeFramePipelines() {
  return MakeFramePipelines<F>(std::make_integer_sequence<int, kFramePipelines>());
}

extern const FramePipelines kPipelines32;   // raster_pipelines_32.cpp
extern const FramePipelines kPipelines24;   // raster_pipelines_24.cpp
extern const FramePipelines kPipelinesAny;  // raster_pipelines_any.cpp

}  // namespace gs::pipeline
