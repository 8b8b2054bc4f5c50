// The program's mode: Writer (an author edits the course) or Reader (a
// learner works through it). The program starts in Reader mode; a course
// run from the program's own executable is always read.
#pragma once

#include "platform/core/Types.h"

BOOL IsWriterMode();
void SetWriterMode(BOOL bWriter);
