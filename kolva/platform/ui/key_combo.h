#pragma once
#include "kolva/platform/db/connection.h"
#include <QComboBox>
#include <QVector>
#include <utility>

namespace kolva::ui {

// A combo whose items carry an integer key (a row's COD); key -1 is "no item". Loading new
// items keeps the chosen key when it is still among them.
class KeyCombo : public QComboBox {
    Q_OBJECT
public:
    explicit KeyCombo(QWidget* parent = nullptr);

    void setItems(const QVector<std::pair<int, QString>>& items);
    // Items from a select: the key field and the text field of every row, in its order.
    void load(db::Connection& connection, const db::Sql& select, const QString& keyField,
              const QString& textField);
    int key() const;
    void setKey(int key);
};

} // namespace kolva::ui
