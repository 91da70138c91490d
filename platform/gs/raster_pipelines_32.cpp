// The pixel pipelines of 32-bit frame buffers.
#include "platform/gs/raster_pipelines.h"

namespace gs::pipeline {

constexpr FramePipelines kPipelines32 = MakeFramePipelines<kBuf32>();

}  // namespace gs::pipeline
