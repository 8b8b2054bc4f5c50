// Shared pieces of the common controls' implementation. Internal to
// platform/: includes Qt.
#pragma once

#include "platform/core/Codepage.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/WindowRecord.h"

#include <QImage>
#include <QModelIndex>
#include <QString>

#include <vector>

class CImageList;

namespace platform {

struct ImageListData {
    int cx = 16;
    int cy = 16;
    UINT flags = 0;
    COLORREF bkColor = CLR_NONE;
    std::vector<QImage> images; // ARGB32, cx x cy
    CImageList* owner = nullptr;
};
ImageListData* LookupImageList(HIMAGELIST h);
// The image as an ARGB32 picture, or a null image.
QImage ImageListPicture(HIMAGELIST h, int index);

inline QString ToQ(const CString& s) { return QString::fromStdString(ToUtf8(s.str())); }
inline CString FromQ(const QString& s) { return FromUtf8(s.toStdString()); }

// The record's control widget of type T, or nullptr.
template <class T>
T* ControlWidget(HWND hWnd)
{
    WindowRecord* rec = WindowRecord::FromHandle(hWnd);
    return rec && rec->alive ? dynamic_cast<T*>(rec->inner.data()) : nullptr;
}
template <class T>
T* ControlWidget(WindowRecord* rec)
{
    return rec && rec->alive ? dynamic_cast<T*>(rec->inner.data()) : nullptr;
}

// Sends a WM_NOTIFY with the header filled in to the control's parent;
// returns the parent's answer (0 without a parent).
LRESULT SendNotify(WindowRecord* rec, UINT code, NMHDR* hdr);

// The in-place editor of a list or tree label, made room for the label
// whole and what may be typed to it: a label a course gives may be far
// longer than the usual limit of typed text, and ending the edit must not
// cut it.
QWidget* LabelEditorForWholeText(QWidget* editor, const QModelIndex& index);

// The widget makers of the common controls, registered by
// RegisterCommonControls.
QWidget* CreateListViewWidget(WindowRecord* rec);
QWidget* CreateTreeViewWidget(WindowRecord* rec);
QWidget* CreateTabWidget(WindowRecord* rec);
LRESULT ListViewProc(WindowRecord* rec, UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
LRESULT TreeViewProc(WindowRecord* rec, UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
QWidget* CreateProgressWidget(WindowRecord* rec);
QWidget* CreateTrackBarWidget(WindowRecord* rec);
QWidget* CreateUpDownWidget(WindowRecord* rec);
LRESULT ProgressProc(WindowRecord* rec, UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
LRESULT TrackBarProc(WindowRecord* rec, UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
LRESULT UpDownProc(WindowRecord* rec, UINT message, WPARAM wParam, LPARAM lParam, bool& handled);

} // namespace platform
