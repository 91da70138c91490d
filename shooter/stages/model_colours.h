// The vertex colours of a model object: every primitive block carries one colour word per vertex
// (r, g, b, a from the low byte, 0x80 is 1.0) after its positions and normals. Scenery that
// recolours or pulses its models at run time changes these words in place; the next put sends
// them.
#pragma once

#include <cstdint>

// Calls visit(colour word, context) for every vertex colour of every block of the object, in
// material and block order. A null object visits nothing.
void ForEachVertexColour(void* object, void (*visit)(uint32_t* colour, void* context), void* context);
