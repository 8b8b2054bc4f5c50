#include "images/FacePictureReader.h"

#include "images/Image.h"
#include "images/PackedDib.h"
#include "platform/core/Modal.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/Gdi.h"
#include "store/PmtStore.h"

HBITMAP ReadFacePicture(const CString& strFile, CPmtStore* pStore, int cx, int cy)
{
    if (strFile.IsEmpty() || cx <= 0 || cy <= 0)
        return nullptr;
    CImage image;
    image.m_pStore = pStore;
    // A face too large to show is told by the picture, once while its
    // course is open, as a picture of the course is; the button keeps its
    // text face.
    if (!image.LoadImageFile(strFile.GetString(), TRUE))
        return nullptr;
    const BYTE* pDib = image.GetDib();
    if (pDib == nullptr || DibWidth(pDib) == 0 || DibHeight(pDib) == 0)
        return nullptr;
    CDC memDC;
    if (!memDC.CreateCompatibleDC(nullptr))
        return nullptr;
    CBitmap bitmap;
    if (!bitmap.CreateCompatibleBitmap(nullptr, cx, cy))
        return nullptr;
    CBitmap* pOld = memDC.SelectObject(&bitmap);
    memDC.SetStretchBltMode(COLORONCOLOR);
    StretchDIBits(memDC.GetSafeHdc(), 0, 0, cx, cy, 0, 0, DibWidth(pDib), DibHeight(pDib), FindDibBits(pDib),
                  reinterpret_cast<const BITMAPINFO*>(pDib), DIB_RGB_COLORS, SRCCOPY);
    memDC.SelectObject(pOld);
    return static_cast<HBITMAP>(bitmap.Detach());
}
