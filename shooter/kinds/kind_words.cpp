/*
 * Gives the shared boss defeat step its one definition.
 */
#include "shooter/kinds/kind_words.h"

int8_t BossDefeatStep = 0;
