/*
 * Fits line edits with Qt input masks, moves text between its stored and masked forms, and can
 * force typed text to lower case.
 */
#include "kolva/registers/ui_mascaras.h"
#include "kolva/registers/documentos.h"

namespace kolva::ui {

void mascara(QLineEdit* edit, const char* mask) {
    edit->setMaxLength(32767);
    edit->setInputMask(QString::fromLatin1(mask));
}

void poeTexto(QLineEdit* edit, const QString& texto) {
    QString t = texto;
    // Stored blanks become the mask's blank "_", so unfilled places stay empty.
    if (!edit->inputMask().isEmpty()) t.replace(u' ', u'_');
    edit->setText(t);
}

QString textoGravado(const QLineEdit* edit) {
    return edit->inputMask().isEmpty() ? edit->text() : documentos::textoMascara(edit->displayText());
}

void minusculas(QLineEdit* edit) {
    // textEdited fires only on user edits, so the setText below does not trigger this again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString lower = text.toLower();
        if (lower != text) {
            const int pos = edit->cursorPosition();
            edit->setText(lower);
            edit->setCursorPosition(pos);
        }
    });
}

} // namespace kolva::ui
