#pragma once
#include <QByteArray>
#include <QPixmap>

class QLabel;

namespace kolva::ui {

// A picture stored in a blob (PNG, JPEG or BMP, told apart by its bytes); a null pixmap when
// the blob is empty or cannot be decoded.
QPixmap pictureFromBlob(const QByteArray& blob);

// Shows the blob's picture in the label, or clears the label when there is none.
void showPicture(QLabel* label, const QByteArray& blob);

} // namespace kolva::ui
