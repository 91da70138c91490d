// The benchmark's game frame through the whole data path: the render library builds it (a model
// object of 3000 Gouraud, perspective-textured, blended triangles in blocks the VU1 microprogram
// transforms, and 300 blended 32 x 32 sprites through the put list), DMA carries it through the
// ring to VIF1, the microprogram and VIF1's DIRECTHL hand it to the GIF, and the GIF to the GS.
// The texture is the game frame's: 256 x 256 8-bit indices with a 256-colour palette, bilinear,
// modulated, repeated; depth is tested and written in the library's 24-bit depth buffer.
#pragma once

namespace bench {

// Sets the library up on a reset data path and GS (the caller has reset memory and connected
// the GIF to the GS) and builds the frame's object and sprites, the same on every call.
void SetUpWholePath();
// Draws the frame and shows it.
void DrawWholePath();

}  // namespace bench
