// POSITION: the opaque iterator of lists and maps (and of the few window
// classes that hand out positions). Callers only pass it back and test it.
#pragma once

struct BrevalPositionTag__ {};
typedef BrevalPositionTag__* POSITION;

// The "before the first element" marker some iterations start from.
#define BEFORE_START_POSITION (reinterpret_cast<POSITION>(static_cast<intptr_t>(-1)))
