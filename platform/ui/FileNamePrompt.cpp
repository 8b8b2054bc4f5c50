#include "platform/ui/FileNamePrompt.h"

#include "platform/core/Codepage.h"
#include "platform/core/Modal.h"
#include "platform/ui/WindowRecord.h"

#include <QFileDialog>

namespace platform {

BOOL PromptFileName(bool open, CString& path, const CString& caption, const CString& filter)
{
    ModalStep step;
    step.kind = ModalKind::FileDialog;
    step.caption = caption;
    step.text = path;
    step.type = open ? 1 : 0;
    if (auto answer = AskModalHook(step)) {
        if (*answer != IDOK)
            return FALSE;
        path = step.text;
        return TRUE;
    }
    QString qfilter;
    // "Text|*.ext|Other|*.o||" -> "Text (*.ext);;Other (*.o)"
    std::string f = filter.str();
    if (f.find('|') != std::string::npos) {
        std::vector<std::string> parts;
        size_t start = 0;
        for (size_t i = 0; i <= f.size(); ++i) {
            if (i == f.size() || f[i] == '|') {
                parts.push_back(f.substr(start, i - start));
                start = i + 1;
            }
        }
        QStringList list;
        for (size_t i = 0; i + 1 < parts.size(); i += 2) {
            if (parts[i].empty())
                break;
            std::string pattern = parts[i + 1];
            for (char& c : pattern)
                if (c == ';')
                    c = ' ';
            list << QString::fromStdString(ToUtf8(parts[i])) + " (" + QString::fromStdString(ToUtf8(pattern)) + ")";
        }
        qfilter = list.join(";;");
    }
    QWidget* parent = nullptr;
    if (CWnd* main = CurrentMainWindow())
        if (WindowRecord* rec = WindowRecord::FromHandle(main->GetSafeHwnd()))
            parent = rec->window();
    QString start = QString::fromStdString(ToUtf8(path.str()));
    QString title = QString::fromStdString(ToUtf8(caption.str()));
    QString chosen = open ? QFileDialog::getOpenFileName(parent, title, start, qfilter)
                          : QFileDialog::getSaveFileName(parent, title, start, qfilter);
    if (chosen.isEmpty())
        return FALSE;
    path = FromUtf8(chosen.toStdString());
    return TRUE;
}

} // namespace platform
