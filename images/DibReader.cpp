/*
 * Gets the picture's rectangle from the packed DIB, passing m_pBits along.
 */
#include "images/DibReader.h"

#include "images/PackedDib.h"

CRect CDibReader::GetRect()
{
    return images::PictureRect(m_pDib, m_pBits);
}
