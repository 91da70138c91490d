// Collision grids read from the disc.
#include "platform/core/memory.h"
#include "racer/qdx/qdx_file.h"
#include "racer/qdx/rhm/rhm_qcp.h"

// Reads the image with QdxFile_Load, lets RhmQcp_Parse copy it into a grid, then frees the image
// either way.
RhmQcpGrid* RhmQcp_Load(const char* path) {
  uint32_t size = 0;
  uint8_t* image = QdxFile_Load(path, &size);
  if (image == nullptr) return nullptr;
  RhmQcpGrid* grid = RhmQcp_Parse(image, size);
  ee::Free(image);
  return grid;
}
