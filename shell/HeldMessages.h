// The held messages of a save live with the store's steps that use them too.
#pragma once

#include "foundation/HeldMessages.h"
