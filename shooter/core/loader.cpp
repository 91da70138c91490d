#include "shooter/core/loader.h"

int32_t LoaderBusy = 0;
