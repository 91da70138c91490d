/*
 * Defines the one shared ship record, zero-filled at program start.
 */
#include "shooter/core/base/ship_record.h"

ShipRecord Ship;
