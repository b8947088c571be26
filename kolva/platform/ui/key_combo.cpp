/*
 * Keeps integer keys as the item data of a combo: setItems and load refill it, and key and setKey
 * read and choose the item by its key, with -1 meaning none.
 */
#include "kolva/platform/ui/key_combo.h"
#include "kolva/platform/db/query.h"

namespace kolva::ui {

KeyCombo::KeyCombo(QWidget* parent) : QComboBox(parent) {
    setInsertPolicy(QComboBox::NoInsert);
}

void KeyCombo::setItems(const QVector<std::pair<int, QString>>& items) {
    const int chosen = key();
    // Signals stay blocked through setKey as well, so a refill emits no change; a chosen key that
    // is no longer listed leaves the index at -1.
    QSignalBlocker block(this);
    clear();
    for (const auto& [k, text] : items)
        addItem(text, k);
    setKey(chosen);
}

void KeyCombo::load(db::Connection& connection, const db::Sql& select, const QString& keyField,
                    const QString& textField) {
    db::Query q(connection, select);
    q.exec();
    QVector<std::pair<int, QString>> items;
    items.reserve(q.recordCount());
    for (q.first(); !q.eof(); q.next())
        items.append({q.toInt(keyField), q.str(textField)});
    setItems(items);
}

int KeyCombo::key() const {
    const int i = currentIndex();
    return i < 0 ? -1 : itemData(i).toInt();
}

void KeyCombo::setKey(int key) {
    setCurrentIndex(key < 0 ? -1 : findData(key));
}

} // namespace kolva::ui
