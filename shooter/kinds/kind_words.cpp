#include "shooter/kinds/kind_words.h"

uint32_t KindTexPointer = 0;
int8_t BossDefeatStep = 0;
