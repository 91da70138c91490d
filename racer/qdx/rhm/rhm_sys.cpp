/*
 * Brings RHM up through two separate calls. RhmLib_Init prints the banner around the start of the
 * texture manager and then the surface manager, and stops at the first that fails. RhmSys_Init
 * starts the heap, the DMA service and GS memory in that order, resets the graphics paths and
 * fills RhmState through ResetView. RhmScreen.initialised is raised last, so a start that failed
 * part way can be tried again while a finished one is refused.
 */
#include "racer/qdx/rhm/rhm_sys.h"

#include "platform/core/console.h"
#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "platform/dav/dma_service.h"
#include "platform/dav/gs_memory.h"
#include "platform/dav/heap.h"
#include "platform/dma/library.h"
#include "racer/qdx/qdx_status.h"
#include "racer/qdx/rhm/rhm_screen.h"
#include "racer/qdx/rhm/rhm_state.h"
#include "racer/qdx/rhm/rhm_surf.h"
#include "racer/qdx/rhm/rhm_texmgr.h"

namespace {

// The DaV heap's buffer, taken once a run.
void* heap = nullptr;
// Only the initialiser matters here: it registers a hook that forgets the buffer at a platform
// reset, so the next run allocates its own instead of reusing a stale pointer.
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] { heap = nullptr; });

constexpr const char* kHashLine =
    "############################################################################\n";
constexpr const char* kDashLine =
    "----------------------------------------------------------------------------\n";
// 76 hashes and the terminating zero make 77; the newline of kHashLine is not in this literal.
static_assert(sizeof("############################################################################") ==
              77);

constexpr RhmMatrix kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

void ResetView() {
  RhmRenderState& s = RhmState;
  s.localWorld = s.camera = s.viewScreen = s.worldView = s.worldScreen = kIdentity;
  s.materials[0] = RhmVec4{1, 1, 1, 0.5f};
  for (int i = 1; i < 4; ++i) s.materials[i] = RhmVec4{1, 1, 1, 0};
  for (int i = 0; i < 3; ++i) {
    RhmLight& l = s.lights[i];
    // Clears the fields not set below, so lights 1 and 2 keep the default type and only light 0
    // gets type 1.
    l = RhmLight{};
    l.position = RhmVec4{0, 0, 0, 0};
    l.direction = RhmVec4{0, -1, 0, 0};
    l.colour = RhmVec4{1, 1, 1, 1};
    l.last = RhmVec4{1, 1, 1, 1};
  }
  s.lights[0].type = 1;
  s.projection.screenDist = 2800.0f;
  RhmProj_Derive();
  s.projection.nearZ = 1.0f;
  RhmProj_Derive();
  s.projection.farZ = 300.0f;
  // The first derivation to see all three projection values; the two before it work with whatever
  // the later fields still hold.
  RhmProj_Derive();
  // The cast keeps the bit pattern, giving -100916, so the start lies below the end (1917588).
  s.depthStart = int32_t(0xFFFE75CCu);
  s.depthEnd = 0x1D4294;
}

}  // namespace

int32_t RhmLib_Init() {
  platform::Printf("\n");
  platform::Printf("%s", kHashLine);
  platform::Printf("> QDX [ RHM ] Initializing.\n");
  platform::Printf("> RHM library for PlayStation2 GraphicSynthesizer.\n");
  // Both numbers print in hexadecimal, so 0x10 appears as 10 and the line reads 1.10.
  platform::Printf("> Version %x.%02x\n", 1, 0x10);
  platform::Printf("%s", kDashLine);
  if (RhmTexMgr_Init() != 0) {
    platform::Printf("> RHM Texture Loader Manager Initialize - failed...\n");
    return QDX_ERR_LOAD;
  }
  platform::Printf("> RHM Texture Loader Manager Initialized...\n");
  if (RhmSurf_Init() != 0) {
    platform::Printf("> RHM Surface Manager Initialize - failed...\n");
    return QDX_ERR_LOAD;
  }
  platform::Printf("> RHM Surface Manager Initialized...\n");
  platform::Printf("%s", kDashLine);
  platform::Printf("> [ RHM ] Initialize complete!!\n");
  platform::Printf("%s", kHashLine);
  platform::Printf("\n");
  return QDX_OK;
}

int32_t RhmSys_Init() {
  if (RhmScreen.initialised) return QDX_ERR_ALREADY_INIT;
  // A start that failed after taking the heap buffer keeps it for the next try (in this run).
  if (!heap) heap = ee::Memalign(64, kRhmHeapBytes);
  if (!heap || dav::StartHeap(heap, kRhmHeapBytes) != 0) return QDX_ERR_LOAD;
  if (dav::StartDma(kRhmChainBytes) != 0) return QDX_ERR_LOAD;
  if (dav::StartGsMemory(0, kRhmGsWords) != 0) return QDX_ERR_LOAD;
  sceGsResetPath();
  RhmState.blendMode = kRhmNone;
  RhmState.microprogram = kRhmNone;
  ResetView();
  // Width and height are read here, so they must be set before RhmSys_Init is called.
  RhmScreen.log2Width = RhmScreen_Log2(RhmScreen.width);
  RhmScreen.log2Height = RhmScreen_Log2(RhmScreen.height);
  RhmScreen.initialised = 1;
  return QDX_OK;
}
