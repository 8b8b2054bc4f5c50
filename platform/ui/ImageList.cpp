/*
 * Keeps rows of equally sized pictures as QImages and draws them by index or shows one beside the
 * cursor during a drag. A list's handle is the address of its data object; Create enters it in a
 * process-wide set and DeleteImageList takes it out, so lookups by handle check the set first. The
 * Add overloads turn bitmaps and icons into 32-bit pictures of the list's size, and drawing, icon
 * extraction and dragging fetch them through ImageListPicture. Dragging uses one shared state for
 * all lists, in the order BeginDrag, DragEnter, DragMove, EndDrag.
 */
#include "platform/ui/ImageList.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/CommonControlsInternal.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>

#include <mutex>
#include <unordered_set>

namespace platform {

namespace {

// The addresses of the live lists' data. A handle counts as valid while its address is in this
// set.
std::unordered_set<ImageListData*>& Lists()
{
    static std::unordered_set<ImageListData*> lists;
    return lists;
}

// Copies without scaling, from the top left corner: what reaches beyond cx by cy is cut off, and
// what the source does not cover stays transparent.
QImage Fit(const QImage& src, int cx, int cy)
{
    QImage out(cx, cy, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawImage(0, 0, src);
    return out;
}

// A bitmap as 32-bit pixels; null when it has none.
QImage BitmapArgb(CBitmap* pBitmap)
{
    QImage img = BitmapToImage(static_cast<HBITMAP>(pBitmap->GetSafeHandle()));
    return img.isNull() ? img : img.convertToFormat(QImage::Format_ARGB32);
}

// Cuts a strip of pictures side by side into the list's size and appends
// them; the index of the first.
int AppendStrip(ImageListData& d, const QImage& strip)
{
    int first = static_cast<int>(d.images.size());
    // Leftover columns are dropped and a narrow strip still gives one picture: with cx 16, a width
    // of 70 gives 4 pictures and loses 6 columns, and a width of 10 gives 1. Create refuses a cx
    // of 0 or less, so the division holds.
    int count = std::max(1, strip.width() / d.cx);
    for (int i = 0; i < count; ++i)
        d.images.push_back(Fit(strip.copy(i * d.cx, 0, d.cx, d.cy), d.cx, d.cy));
    return first;
}

// The drag image: a frameless window that follows the cursor.
struct DragState {
    QImage image;
    // The point of the picture that stays under the cursor, counted from its top left corner.
    QPoint hotSpot;
    QPointer<QLabel> label;
    // The window whose client coordinates the drag points use; null means that they are screen
    // coordinates.
    QPointer<QWidget> lockWidget;
    bool shown = false;
};
DragState& Drag()
{
    static DragState state;
    return state;
}

// Moves the label so that its hot spot lies on the point. With the lock window's client area at
// (100, 50) on the screen, point (20, 10) and hot spot (4, 4), the label goes to (116, 56).
void PlaceDragLabel(QPoint clientPoint)
{
    DragState& d = Drag();
    if (!d.label)
        return;
    QPoint screen = d.lockWidget ? d.lockWidget->mapToGlobal(clientPoint) : clientPoint;
    d.label->move(screen - d.hotSpot);
}

} // namespace

// Compares the handle as a bare address and reads nothing through it, so a null handle or that of
// a deleted list gives null.
ImageListData* LookupImageList(HIMAGELIST h)
{
    auto* d = reinterpret_cast<ImageListData*>(h);
    return d && Lists().count(d) ? d : nullptr;
}

// A null image stands for both an unknown handle and an index out of range. The returned QImage
// shares its pixels with the list until one side is written to, so callers may paint on it without
// changing the list.
QImage ImageListPicture(HIMAGELIST h, int index)
{
    ImageListData* d = LookupImageList(h);
    if (!d || index < 0 || index >= static_cast<int>(d->images.size()))
        return QImage();
    return d->images[static_cast<size_t>(index)];
}

} // namespace platform

using platform::ImageListData;

CImageList::CImageList() = default;

CImageList::~CImageList()
{
    DeleteImageList();
}

// Finds the object through the owner pointer set in Create; this holds because a CImageList cannot
// be copied.
CImageList* CImageList::FromHandle(HIMAGELIST h)
{
    ImageListData* d = platform::LookupImageList(h);
    return d ? d->owner : nullptr;
}

ImageListData* CImageList::Data() const
{
    return m_data.get();
}

// An existing list is deleted before the size is checked, so a call with a bad size also leaves
// the object without a list.
BOOL CImageList::Create(int cx, int cy, UINT nFlags, int, int)
{
    DeleteImageList();
    if (cx <= 0 || cy <= 0)
        return FALSE;
    m_data = std::make_unique<ImageListData>();
    m_data->cx = cx;
    m_data->cy = cy;
    m_data->flags = nFlags;
    m_data->owner = this;
    platform::Lists().insert(m_data.get());
    m_hImageList = reinterpret_cast<HIMAGELIST>(m_data.get());
    return TRUE;
}

// The bitmap's height becomes the picture height and cx cuts it into pictures. The bitmap is
// loaded first, so when that fails the old list is kept.
BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask)
{
    CBitmap bmp;
    if (!bmp.LoadBitmap(nBitmapID))
        return FALSE;
    QImage img = platform::BitmapToImage(static_cast<HBITMAP>(bmp.GetSafeHandle()));
    if (img.isNull() || !Create(cx, img.height(), ILC_COLOR32 | ILC_MASK, 0, nGrow))
        return FALSE;
    return Add(&bmp, crMask) >= 0 || img.width() < cx;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_data)
        return FALSE;
    // The address must leave the set while m_data still holds it; after the reset it could no
    // longer be looked up.
    platform::Lists().erase(m_data.get());
    m_data.reset();
    m_hImageList = nullptr;
    return TRUE;
}

int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask)
{
    if (!m_data || !pbmImage)
        return -1;
    QImage img = platform::BitmapArgb(pbmImage);
    if (img.isNull())
        return -1;
    if (pbmMask && pbmMask->GetSafeHandle()) {
        // White mask pixels are transparent.
        QImage mask = platform::BitmapToImage(static_cast<HBITMAP>(pbmMask->GetSafeHandle()));
        // Where the mask is smaller than the bitmap, the pixels beyond it keep their own
        // transparency.
        for (int y = 0; y < img.height() && y < mask.height(); ++y)
            for (int x = 0; x < img.width() && x < mask.width(); ++x)
                if (qGray(mask.pixel(x, y)) > 127)
                    img.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
    return platform::AppendStrip(*m_data, img);
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask)
{
    if (!m_data || !pbmImage)
        return -1;
    QImage img = platform::BitmapArgb(pbmImage);
    if (img.isNull())
        return -1;
    if (crMask != CLR_NONE) {
        // COLORREF holds red in its lowest byte and QRgb holds blue there, so the channels are put
        // in order first: RGB(255, 128, 0) is 0x000080FF as a COLORREF and 0xFFFF8000 as the key.
        QRgb key = qRgb(GetRValue(crMask), GetGValue(crMask), GetBValue(crMask));
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            // The comparison leaves out alpha, so a pixel of the key colour matches whatever its
            // opacity; 0 makes it fully transparent.
            for (int x = 0; x < img.width(); ++x)
                if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF))
                    line[x] = 0;
        }
    }
    return platform::AppendStrip(*m_data, img);
}

int CImageList::Add(HICON hIcon)
{
    if (!m_data)
        return -1;
    QImage img = platform::IconToImage(hIcon);
    if (img.isNull())
        return -1;
    // Icons are stretched to the list's size, unlike bitmaps, which are cut or padded.
    if (img.width() != m_data->cx || img.height() != m_data->cy)
        img = img.scaled(m_data->cx, m_data->cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_data->images.push_back(img.convertToFormat(QImage::Format_ARGB32));
    return static_cast<int>(m_data->images.size()) - 1;
}

int CImageList::Replace(int nImage, HICON hIcon)
{
    if (!m_data)
        return -1;
    // Index -1 appends instead of replacing, and the result is then the new index.
    if (nImage == -1)
        return Add(hIcon);
    if (nImage < 0 || nImage >= GetImageCount())
        return -1;
    QImage img = platform::IconToImage(hIcon);
    if (img.isNull())
        return -1;
    m_data->images[static_cast<size_t>(nImage)] =
        img.scaled(m_data->cx, m_data->cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
    return nImage;
}

int CImageList::Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask)
{
    if (!m_data || nImage < 0 || nImage >= GetImageCount())
        return -1;
    // Borrows Add for conversion and masking: the strip goes to the end, its first picture is
    // copied to nImage, and the list is cut back. With 5 pictures and a strip of 3, entries 5 to 7
    // appear, 5 is copied, and the count returns to 5.
    size_t before = m_data->images.size();
    if (Add(pbmImage, pbmMask) < 0)
        return -1;
    m_data->images[static_cast<size_t>(nImage)] = m_data->images[before];
    m_data->images.resize(before);
    return nImage;
}

BOOL CImageList::Remove(int nImage)
{
    if (!m_data)
        return FALSE;
    if (nImage == -1) {
        m_data->images.clear();
        return TRUE;
    }
    if (nImage < 0 || nImage >= GetImageCount())
        return FALSE;
    // The pictures after it move down by one, so indexes kept elsewhere for them must be adjusted.
    m_data->images.erase(m_data->images.begin() + nImage);
    return TRUE;
}

int CImageList::GetImageCount() const
{
    return m_data ? static_cast<int>(m_data->images.size()) : 0;
}

BOOL CImageList::SetImageCount(UINT uNewCount)
{
    if (!m_data)
        return FALSE;
    // Growing fills the new places with transparent pictures for a later Replace; shrinking drops
    // pictures from the end.
    QImage blank(m_data->cx, m_data->cy, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    m_data->images.resize(uNewCount, blank);
    return TRUE;
}

BOOL CImageList::GetIconSize(int* cx, int* cy) const
{
    if (!m_data)
        return FALSE;
    if (cx)
        *cx = m_data->cx;
    if (cy)
        *cy = m_data->cy;
    return TRUE;
}

HICON CImageList::ExtractIcon(int nImage)
{
    QImage img = platform::ImageListPicture(m_hImageList, nImage);
    return img.isNull() ? nullptr : platform::IconFromImage(img, QPoint(), true);
}

COLORREF CImageList::SetBkColor(COLORREF cr)
{
    if (!m_data)
        return CLR_NONE;
    COLORREF old = m_data->bkColor;
    m_data->bkColor = cr;
    return old;
}

COLORREF CImageList::GetBkColor() const
{
    return m_data ? m_data->bkColor : CLR_NONE;
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle)
{
    if (!m_data)
        return FALSE;
    SIZE sz{m_data->cx, m_data->cy};
    return DrawEx(pDC, nImage, pt, sz, CLR_DEFAULT, CLR_DEFAULT, nStyle);
}

BOOL CImageList::DrawEx(CDC* pDC, int nImage, POINT pt, SIZE sz, COLORREF clrBk, COLORREF, UINT nStyle)
{
    QImage img = platform::ImageListPicture(m_hImageList, nImage);
    if (img.isNull() || !pDC || !pDC->GetSafeHdc())
        return FALSE;
    // CLR_DEFAULT stands for the list's own background and CLR_NONE for no fill. m_data is not
    // null here, since a picture was found through the handle.
    COLORREF bk = clrBk == CLR_DEFAULT ? m_data->bkColor : clrBk;
    if (!(nStyle & ILD_TRANSPARENT) && bk != CLR_NONE) {
        QImage filled(img.size(), QImage::Format_ARGB32);
        filled.fill(QColor(GetRValue(bk), GetGValue(bk), GetBValue(bk)));
        QPainter p(&filled);
        p.drawImage(0, 0, img);
        p.end();
        img = filled;
    }
    if (nStyle & (ILD_BLEND50 | ILD_BLEND25)) {
        // Selected images are tinted with the highlight colour.
        QPainter p(&img);
        // SourceAtop keeps the picture's alpha, so transparent parts take no tint. With
        // ILD_BLEND50 a white pixel becomes about (127, 127, 191).
        p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        p.fillRect(img.rect(), QColor(0, 0, 128, (nStyle & ILD_BLEND50) ? 128 : 64));
    }
    HICON icon = platform::IconFromImage(img, QPoint(), true);
    if (!icon)
        return FALSE;
    // A size of 0 or less means the picture's own size in that direction.
    int cx = sz.cx > 0 ? sz.cx : img.width();
    int cy = sz.cy > 0 ? sz.cy : img.height();
    BOOL ok = DrawIconEx(pDC->GetSafeHdc(), pt.x, pt.y, icon, cx, cy, 0, nullptr, DI_NORMAL);
    // The icon was made for this one call, so it is destroyed whether or not the drawing
    // succeeded.
    DestroyIcon(icon);
    return ok;
}

BOOL CImageList::BeginDrag(int nImage, CPoint ptHotSpot)
{
    QImage img = platform::ImageListPicture(m_hImageList, nImage);
    if (img.isNull())
        return FALSE;
    // Comes after the index check, so a bad index leaves a running drag alone, and before the
    // fields are set, because EndDrag clears the image.
    EndDrag();
    platform::DragState& d = platform::Drag();
    d.image = img;
    d.hotSpot = QPoint(ptHotSpot.x, ptHotSpot.y);
    return TRUE;
}

BOOL CImageList::DragEnter(CWnd* pWndLock, CPoint point)
{
    platform::DragState& d = platform::Drag();
    if (d.image.isNull())
        return FALSE;
    d.lockWidget = pWndLock ? platform::WidgetOf(pWndLock->GetSafeHwnd()) : nullptr;
    if (!d.label) {
        // The window lets mouse input through to what lies beneath it and does not take the
        // activation when shown, so the drag does not disturb the window under the cursor.
        d.label = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
        d.label->setAttribute(Qt::WA_TranslucentBackground);
        d.label->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    QImage semi = d.image;
    {
        QPainter p(&semi);
        // DestinationIn scales the picture's alpha by 160/255, about 63 percent, and keeps its
        // colours. The painting goes to a copy, so entering another window does not fade the
        // picture again.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.fillRect(semi.rect(), QColor(0, 0, 0, 160));
    }
    d.label->setPixmap(QPixmap::fromImage(semi));
    d.label->resize(semi.size());
    platform::PlaceDragLabel(QPoint(point.x, point.y));
    d.label->show();
    d.shown = true;
    return TRUE;
}

BOOL CImageList::DragMove(CPoint pt)
{
    platform::DragState& d = platform::Drag();
    if (!d.label)
        return FALSE;
    platform::PlaceDragLabel(QPoint(pt.x, pt.y));
    return TRUE;
}

BOOL CImageList::DragLeave(CWnd*)
{
    platform::DragState& d = platform::Drag();
    // The label is hidden but kept, along with the image, so a later DragEnter can show it again.
    if (d.label)
        d.label->hide();
    d.shown = false;
    return TRUE;
}

BOOL CImageList::DragShowNolock(BOOL bShow)
{
    platform::DragState& d = platform::Drag();
    if (!d.label)
        return FALSE;
    d.label->setVisible(bShow != FALSE);
    d.shown = bShow != FALSE;
    return TRUE;
}

void CImageList::EndDrag()
{
    platform::DragState& d = platform::Drag();
    if (d.label) {
        d.label->hide();
        // The widget lives on until the event loop deletes it; clearing the pointer at once makes
        // DragMove return FALSE from here on.
        d.label->deleteLater();
        d.label = nullptr;
    }
    d.image = QImage();
    d.lockWidget = nullptr;
    d.shown = false;
}
