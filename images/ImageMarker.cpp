/*
 * Gives a new marker its look from the registry settings and moves its fields to and from the
 * variables of a record. The look and text use ids 19002 to 19013, the rectangle ids 0 to 3.
 * Values that are read replace the constructor's defaults, and the edges and point size are then
 * limited to their ranges.
 */
#include "images/ImageMarker.h"

#include "foundation/RegistrySettings.h"
#include "store/DataChunk.h"
#include "store/model/PageElement.h"

CImageMarker::CImageMarker()
{
    m_bBorder = g_regMarkersHasBorder.GetValue() != 0;
    m_crBackground = static_cast<COLORREF>(g_regMarkersBkgColor.GetValue());
    LOGFONT& lf = m_font.GetLogFont();
    // Cleared before the fields are filled, so that the ones not set below are zero. The face name
    // has to follow this, or it would be wiped.
    lf = LOGFONT{};
    lf.lfHeight = g_regMarkersHeight.GetValue();
    lf.lfWeight = g_regMarkersWeight.GetValue();
    lf.lfItalic = g_regMarkersItalic.GetValue() != 0 ? 1 : 0;
    // 1 is DEFAULT_CHARSET, which leaves the character set to the system locale.
    lf.lfCharSet = 1;
    m_font.SetFaceName(g_regMarkersDefaultFont.GetValue().GetString());
}

CImageMarker::~CImageMarker() = default;

void CImageMarker::UpdateDataChunk(int nDirection, CDataChunk* pRecord)
{
    if (!pRecord)
        return;
    // Done in both directions, so reading renames the record too.
    pRecord->SetName("MARKER");
    if (nDirection == 1) {
        pRecord->SetInt(19002, m_bTransparent);
        pRecord->SetInt(19003, m_bBlink);
        pRecord->SetInt(19004, m_bBorder);
        // Colours are stored as plain integers: the default 0xC0C0C0 becomes 12632256 and is cast
        // back on reading.
        pRecord->SetInt(19005, static_cast<int>(m_crBackground));
        pRecord->SetInt(19006, static_cast<int>(m_crText));
        pRecord->SetInt(19007, m_nDirection);
        pRecord->SetInt(19008, m_nShape);
        pRecord->SetInt(19009, m_nPointSize);
        pRecord->SetString(19010, m_strText);
        pRecord->SetInt(19012, m_nBitmap);
        pRecord->SetDouble(19013, m_dScaledFontHeight);
        pRecord->SetString(19011, m_font.ToText());
        pRecord->SetInt(0, m_rect.left);
        pRecord->SetInt(1, m_rect.top);
        pRecord->SetInt(2, m_rect.right);
        pRecord->SetInt(3, m_rect.bottom);
        return;
    }
    // Colours are unsigned and cannot be passed to GetInt directly, so they go through n, as the
    // flags do. Each is assigned only on success; otherwise a missing variable would take the
    // value left from the one before.
    int n = 0;
    if (pRecord->GetInt(19002, n))
        m_bTransparent = n;
    if (pRecord->GetInt(19003, n))
        m_bBlink = n;
    if (pRecord->GetInt(19004, n))
        m_bBorder = n;
    if (pRecord->GetInt(19005, n))
        m_crBackground = static_cast<COLORREF>(n);
    if (pRecord->GetInt(19006, n))
        m_crText = static_cast<COLORREF>(n);
    pRecord->GetInt(19007, m_nDirection);
    pRecord->GetInt(19008, m_nShape);
    pRecord->GetInt(19009, m_nPointSize);
    pRecord->LookupString(19010, m_strText);
    pRecord->GetInt(19012, m_nBitmap);
    pRecord->GetDouble(19013, m_dScaledFontHeight);
    CString font;
    // The font text is parsed only when it was found, so a record without one keeps the font from
    // the settings.
    if (pRecord->LookupString(19011, font))
        m_font.FromText(font.GetString());
    pRecord->GetInt(0, m_rect.left);
    pRecord->GetInt(1, m_rect.top);
    pRecord->GetInt(2, m_rect.right);
    pRecord->GetInt(3, m_rect.bottom);
    // The edges and the point size come from the file: held to their
    // ranges before anything is drawn or measured with them.
    m_rect.SetRect(HeldElementCoordinate(m_rect.left), HeldElementCoordinate(m_rect.top),
                   HeldElementCoordinate(m_rect.right), HeldElementCoordinate(m_rect.bottom));
    m_nPointSize = HeldElementSize(m_nPointSize);
}
