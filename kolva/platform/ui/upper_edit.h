#pragma once
#include <QLineEdit>

namespace kolva::ui {

// An edit that turns every typed letter into a capital (logins, passwords, names).
class UpperEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit UpperEdit(QWidget* parent = nullptr);
};

} // namespace kolva::ui
