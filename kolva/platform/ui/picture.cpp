#include "kolva/platform/ui/picture.h"
#include <QLabel>

namespace kolva::ui {

QPixmap pictureFromBlob(const QByteArray& blob) {
    QPixmap pixmap;
    if (!blob.isEmpty()) pixmap.loadFromData(blob);
    return pixmap;
}

void showPicture(QLabel* label, const QByteArray& blob) {
    const QPixmap pixmap = pictureFromBlob(blob);
    if (pixmap.isNull())
        label->clear();
    else
        label->setPixmap(pixmap);
}

} // namespace kolva::ui
