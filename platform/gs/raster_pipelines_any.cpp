// The pixel pipelines of frame buffers of every other format.
#include "platform/gs/raster_pipelines.h"

namespace gs::pipeline {

constexpr FramePipelines kPipelinesAny = MakeFramePipelines<kBufAny>();

}  // namespace gs::pipeline
