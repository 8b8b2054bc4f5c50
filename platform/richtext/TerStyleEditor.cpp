/*
 * Edits one TERSTYLEEDIT through a modal form and writes the user's choices back only when the
 * form is accepted. The modal hook is asked first, and when it answers, no form is built.
 * Otherwise the fields fill the controls, a picked colour waits in a local, and after OK the
 * controls are read back together. Field and CopyField carry text between the fixed char arrays
 * and strings.
 */
#include "platform/richtext/TerStyleEditor.h"

#include "platform/core/Modal.h"
#include "platform/ui/CommonControlsInternal.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace platform::richtext {

namespace {

// Clears the whole array and copies at most room - 1 bytes, so the last byte stays zero: with room
// 32, a text of 40 bytes keeps 31. room must be at least 1.
void CopyField(char* dest, size_t room, const CString& text)
{
    std::memset(dest, 0, room);
    std::strncpy(dest, text.GetString(), room - 1);
}

// Looks for the terminator only within room, so an array filled to its last byte is not read past
// its end.
CString Field(const char* text, size_t room)
{
    return CString(std::string(text, strnlen(text, room)).c_str());
}

} // namespace

bool RunStyleEditor(TERSTYLEEDIT& edit, QWidget* parent)
{
    CancelModes();
    ModalStep step;
    step.kind = ModalKind::Dialog;
    step.caption = "Style";
    step.window = &edit;
    // The hook can reach edit through step.window; what it leaves there stands, and an answer
    // other than IDOK counts as Cancel.
    if (std::optional<int> answer = AskModalHook(step))
        return *answer == IDOK;

    QDialog dlg(parent);
    dlg.setWindowTitle("Style");
    auto* form = new QFormLayout;
    auto* name = new QLineEdit(ToQ(Field(edit.name, sizeof edit.name)));
    name->setMaxLength(static_cast<int>(sizeof edit.name) - 1);
    form->addRow("&Name:", name);
    auto* kind = new QComboBox;
    kind->addItem("Character");
    kind->addItem("Paragraph");
    kind->setCurrentIndex(edit.kind == TERSTYLE_PARA ? 1 : 0);
    // An existing style keeps its kind.
    kind->setEnabled(edit.isNew != FALSE);
    form->addRow("&Kind:", kind);
    auto* face = new QFontComboBox;
    const CString faceText = Field(edit.face, sizeof edit.face);
    if (!faceText.IsEmpty())
        face->setCurrentFont(QFont(ToQ(faceText)));
    form->addRow("&Font:", face);
    auto* size = new QSpinBox;
    size->setRange(1, 1638);
    // A size of 0 or less shows as 12, and 2000 would show as 1638, the top of the range; OK
    // stores the number shown.
    size->setValue(edit.pointSize > 0 ? edit.pointSize : 12);
    form->addRow("&Size:", size);
    auto* effects = new QHBoxLayout;
    auto* bold = new QCheckBox("&Bold");
    auto* italic = new QCheckBox("&Italic");
    auto* underline = new QCheckBox("&Underline");
    auto* strike = new QCheckBox("S&trikeout");
    bold->setChecked(edit.style & TERSTYLE_BOLD);
    italic->setChecked(edit.style & TERSTYLE_ITALIC);
    underline->setChecked(edit.style & TERSTYLE_ULINE);
    strike->setChecked(edit.style & TERSTYLE_STRIKE);
    for (QCheckBox* box : {bold, italic, underline, strike})
        effects->addWidget(box);
    form->addRow("Effects:", effects);
    // Held apart from edit so that Cancel drops a picked colour. CLR_INVALID opens the picker at
    // black, yet is stored back as it was if nothing is picked.
    COLORREF colour = edit.text;
    auto* colourButton = new QPushButton("&Colour...");
    QObject::connect(colourButton, &QPushButton::clicked, &dlg, [&] {
        QColor initial = colour == CLR_INVALID ? QColor(Qt::black)
                                               : QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
        QColor chosen = QColorDialog::getColor(initial, &dlg, "Colour");
        if (chosen.isValid())
            colour = RGB(chosen.red(), chosen.green(), chosen.blue());
    });
    form->addRow("Text:", colourButton);
    auto* align = new QComboBox;
    for (const char* text : {"Left", "Centre", "Right", "Justify"})
        align->addItem(text);
    align->setCurrentIndex(std::clamp(edit.alignment, 0, 3));
    form->addRow("&Alignment:", align);
    // Run once by hand, since the signal comes only when the kind changes. A disabled box still
    // has its index stored on OK.
    auto updateAlign = [&] { align->setEnabled(kind->currentIndex() == 1); };
    updateAlign();
    QObject::connect(kind, &QComboBox::currentIndexChanged, &dlg, updateAlign);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dlg);
    layout->addLayout(form);
    layout->addWidget(buttons);
    if (dlg.exec() != QDialog::Accepted)
        return false;

    CopyField(edit.name, sizeof edit.name, FromQ(name->text().trimmed()));
    edit.kind = kind->currentIndex() == 1 ? TERSTYLE_PARA : TERSTYLE_CHAR;
    CopyField(edit.face, sizeof edit.face, FromQ(face->currentFont().family()));
    edit.pointSize = size->value();
    edit.style = (bold->isChecked() ? TERSTYLE_BOLD : 0) | (italic->isChecked() ? TERSTYLE_ITALIC : 0) |
                 (underline->isChecked() ? TERSTYLE_ULINE : 0) | (strike->isChecked() ? TERSTYLE_STRIKE : 0);
    edit.text = colour;
    edit.alignment = align->currentIndex();
    return true;
}

} // namespace platform::richtext
