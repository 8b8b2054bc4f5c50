// Makes writes that would take a file past the limit fail with EFBIG, as a
// full disk would, for as long as it lives: one of the file faults.
#pragma once

#include "tests/support/FileFaults.h"
