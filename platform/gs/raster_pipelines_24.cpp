// The pixel pipelines of 24-bit frame buffers.
#include "platform/gs/raster_pipelines.h"

namespace gs::pipeline {

constexpr FramePipelines kPipelines24 = MakeFramePipelines<kBuf24>();

}  // namespace gs::pipeline
