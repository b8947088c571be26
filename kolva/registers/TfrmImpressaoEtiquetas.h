#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/ui/form.h"
#include "kolva/platform/ui/row_table_model.h"
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace kolva {

// "Impressão Etiquetas": products ticked with a number of labels each (kept in the shared
// table), printed three to a row on the label printer.
class TfrmImpressaoEtiquetas : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmImpressaoEtiquetas(QWidget* parent = nullptr);

    enum Coluna { colSel, colCodigo, colCodBarras, colNome, colQuant };

    QPushButton* btNovo;
    QPushButton* btSair;
    QLineEdit* edQuant; // "Quantidade por linha:"
    QPushButton* btImprimir;
    QTableView* grdTipos;
    QLineEdit* edBusca;
    QRadioButton *rbCodBarras, *rbCodPers, *rbNome;

    ui::RowTableModel& lista() { return *lista_; }

    void btNovoClick();
    void ImprimeEtiquetes();

protected:
    void FormShow() override;

private:
    db::Connection& banco();
    ui::RowTableModel* lista_;
};

} // namespace kolva
