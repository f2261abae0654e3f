/*
 * Turns the shared fuzz::timeline routine into this fuzz target's entry.
 */
#include "FuzzTargets.h"

TARSIVO_FUZZ_ENTRY (fuzz::timeline)
