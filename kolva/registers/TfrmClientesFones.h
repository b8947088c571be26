#pragma once
#include "kolva/platform/ui/form.h"
#include "kolva/platform/ui/row_table_model.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace kolva {

// The phone list of one customer (the one current when the window was shown): add with the
// default area code, change a number, delete one.
class TfrmClientesFones : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmClientesFones(QWidget* parent = nullptr);

    QLabel* lbTitulo;
    QTableView* gridTelefones;
    QLineEdit* edFone;
    QPushButton *btAdicionarFones, *btEditFones, *btExcluir, *btFecharJanela;

    ui::RowTableModel& telefones() { return telefones_; }
    int codCli() const { return codCli_; }

    // Shows the phones of customer `codCli`.
    void mostra(int codCli);
    void Verifica();
    void btAdicionarFonesClick();
    void btEditFonesClick();
    void btExcluirClick();
    void btFecharJanelaClick();
    void edFoneKeyUp();

protected:
    void FormShow() override;

private:
    bool numeroValido();
    void recarrega();
    QString dddPadrao() const;

    ui::RowTableModel telefones_;
    int codCli_ = 0;
};

} // namespace kolva
