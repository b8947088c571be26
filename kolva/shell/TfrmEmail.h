#pragma once
#include "kolva/platform/ui/form.h"
#include <QLabel>

namespace kolva {

// The notice shown while the test mailing runs.
class TfrmEmail : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmEmail(QWidget* parent = nullptr);

    // Sets both lines and repaints at once.
    void mostra(const QString& linha1, const QString& linha2);

    QLabel* lbMsgMail1;
    QLabel* lbMsgMail2;

protected:
    void FormShow() override;
};

} // namespace kolva
