// The kit's style editor: a small dialog of a style's name, kind, font,
// effects, colour and paragraph alignment. Internal to platform/.
#pragma once

#include "platform/richtext/TerKit.h"

class QWidget;

namespace platform::richtext {

// Asks the modal hook first, then shows the dialog; true on OK, with the
// edited values in edit.
bool RunStyleEditor(TERSTYLEEDIT& edit, QWidget* parent);

} // namespace platform::richtext
