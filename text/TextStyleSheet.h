// CTextStyleSheet: the kit's one global style sheet of named character and
// paragraph styles, kept in a style-sheet file: the sheet's styles in use,
// TERSTYLE_SIZE (192) bytes each, no header. A sheet holds at most
// TERSTYLE_MAX (225) styles; records past that in a file are not loaded.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

class CTer;

class CTextStyleSheet {
public:
    // A new sheet filled with the styles of the window's document (each
    // name once).
    explicit CTextStyleSheet(CTer* pTer);
    // The sheet of a style-sheet file, saved back there when destroyed.
    explicit CTextStyleSheet(LPCSTR lpszPath);
    ~CTextStyleSheet();

    // Loads the file into the sheet (a missing file is created empty);
    // FALSE when it could not be opened (the sheet is then unchanged) or
    // held more styles than a sheet takes (the first ones are loaded).
    BOOL Load(LPCSTR lpszPath);
    // Writes the sheet's styles in use; the old file stays until the new
    // one is complete. FALSE when it could not be written.
    BOOL Save(LPCSTR lpszPath);
    // Opens the kit's style editor on a new style of the window's document
    // and adds it to the sheet; a name the sheet holds already is refused
    // ("Style Name already chosen"). FALSE when nothing was added.
    static BOOL NewStyle(CTer* pTer);
    // Lets the author choose a sheet style of the kind (TERSTYLE_CHAR or
    // TERSTYLE_PARA) and applies it to the window's selection; OK with no
    // line chosen applies the plain style. FALSE on Cancel.
    static BOOL ChooseStyle(CTer* pTer, int nKind);
    // Whether the sheet holds a style of that name.
    static BOOL HasStyle(LPCSTR lpszName);

    BOOL m_bSaveOnDestroy = FALSE;
    CString m_strPath;
};
