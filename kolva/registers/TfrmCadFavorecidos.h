/*
 * Declares the payee and paying-source form, whose widgets and click handlers are public members
 * and whose grid model lista_ it owns privately, lending it out by reference through lista().
 */
#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/ui/form.h"
#include "kolva/platform/ui/row_table_model.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace kolva {

// Payees and payers: adding and soft deleting.
class TfrmCadFavorecidos : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmCadFavorecidos(QWidget* parent = nullptr);

    // Grid column positions, matching the order of the columns given to lista_.
    enum Coluna { colNome, colPessoa, colTipo };

    QLineEdit* edNome;
    QRadioButton* rdoFisica;
    QRadioButton* rdoJuridica;
    QComboBox* cboTipo;
    QPushButton* btNovo;
    QPushButton* btConfirmar;
    QPushButton* btCancelar;
    QPushButton* btExcluir;
    QPushButton* btSair;
    QTableView* grdInsumos;
    ui::RowTableModel& lista() { return lista_; }

    void btNovoClick();
    void btConfirmarClick();
    void btExcluirClick();

protected:
    void FormShow() override;
    void FormHide() override;

private:
    ui::RowTableModel lista_;
};

} // namespace kolva
