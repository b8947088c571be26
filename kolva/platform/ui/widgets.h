#pragma once
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QTableView>

class QAbstractItemModel;
class QStatusBar;

namespace kolva::ui {

// A push button named as the window names it; Enter never clicks it by default.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption);

// An edit named as the window names it, held to its column's width.
template <typename Edit = QLineEdit> Edit* makeEdit(QWidget* parent, const char* name, int maxLength) {
    auto* e = new Edit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

// Wide enough to show `chars` capitals at once.
void showChars(QLineEdit* edit, int chars);
// The width that shows `chars` capitals in this widget's font.
int charsWidth(const QWidget* widget, int chars);

// A read-only view of counter-printer text: fixed-width font, no wrapping, wide enough for
// `columns` characters and at least `minHeight` tall.
QPlainTextEdit* makeReceiptView(QWidget* parent, const char* name, int columns, int minHeight);

// A read-only grid over a table model: whole rows, one at a time, no row numbers. Made editable,
// a cell whose value the model refuses is edited again.
QTableView* makeGrid(QWidget* parent, const char* name, QAbstractItemModel* model);

// The caption of the boxes a grid's cells show (text refused in a number cell): the window's title
// unless set here, for a window whose other boxes carry another caption.
void setCellBoxCaption(QTableView* grid, const QString& caption);

// Sets a grid column wide enough for `sample` in a cell and for the column's own caption.
void fitColumn(QTableView* grid, int column, const QString& sample);

// The window's status bar "StatusBar1", without a size grip.
QStatusBar* makeStatusBar(QWidget* parent);

} // namespace kolva::ui
