#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/ui/form.h"
#include "kolva/platform/ui/key_combo.h"
#include "kolva/platform/ui/row_table_model.h"
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace kolva {

// "Remarcação de Preços": new sale prices typed beside the products (staged in REMARCAR),
// then confirmed or cancelled as a whole.
class TfrmRemarcacao : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmRemarcacao(QWidget* parent = nullptr);

    enum Coluna { colNome, colCodBarras, colCodPers, colPreco, colRemarcar };

    QPushButton *btNovo, *btSair;
    ui::KeyCombo* cboProcuraCategProd;
    QRadioButton *rbNome, *rbCodPers, *rbCodBarras;
    QLineEdit* edBuscaNome;
    QTableView* grdServicos;
    QPushButton* btCadCli;       // "Confirma Remarcação"
    QPushButton* AdvGlowButton3; // "Cancela Remarcação"

    ui::RowTableModel& lista() { return *lista_; }

    void btNovoClick();
    void btSairClick();
    void rbNomeClick();
    void edBuscaNomeChange();
    void cboProcuraCategProdCloseUp();
    void btCadCliClick();
    void AdvGlowButton3Click();
    // Reads the list again as stored (after a write's box), standing where it stood.
    void releLista();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    db::Connection& banco();
    void abreLista();

    ui::RowTableModel* lista_;
    int categoria_ = -2; // the list's filter: -2 none yet (every live product), -1 every category
};

} // namespace kolva
