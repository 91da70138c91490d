/*
 * Defines the one link table that the header declares extern.
 */
#include "racer/frontend/myCF_ModelLayer.h"

myCF_ModelLayerLinkTable myCF_ModelLayerLinks;
