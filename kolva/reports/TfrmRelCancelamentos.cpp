/*
 * Lists cancelled sales or cancelled sale items in a date and hour range, optionally for one user
 * and ordered by date or by user, and builds the page report and thermal receipt from them. The
 * two grids share the window, and only the one matching the chosen type is shown and filled. ler
 * reads the list shown on screen. prepareOutput reads again and keeps in itens_ the cancelled
 * items of the same period and user; every printed form uses them, even when the screen shows
 * sales.
 */
#include "kolva/reports/TfrmRelCancelamentos.h"
#include "kolva/app/app.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/text/format.h"
#include "kolva/platform/ui/dialogs.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/reports/TfrmRelatorioTermicoGeral.h"
#include "kolva/reports/report_rows.h"
#include "kolva/reports/ui_hour_edits.h"
#include "kolva/sale/caixa_totais.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTime>
#include <QVBoxLayout>

namespace kolva {

using namespace reports;

namespace {

QRadioButton* radio(QWidget* parent, const char* name, const QString& caption) {
    auto* r = new QRadioButton(caption, parent);
    r->setObjectName(QString::fromLatin1(name));
    return r;
}

QGroupBox* grupo(QWidget* parent, const QString& title, QRadioButton* a, QRadioButton* b) {
    auto* g = new QGroupBox(title, parent);
    auto* l = new QHBoxLayout(g);
    l->addWidget(a);
    l->addWidget(b);
    // The button group keeps each pair exclusive on its own, apart from the other pair in the
    // window.
    auto* group = new QButtonGroup(g);
    group->addButton(a);
    group->addButton(b);
    return g;
}

} // namespace

TfrmRelCancelamentos::TfrmRelCancelamentos(QWidget* parent) : ReportFrame(parent) {
    setWindowTitle(QStringLiteral("Realatório de Cancelamentos"));
    addHourEdits(*this, edHoraIni, edHoraFim);
    cbUsuarios = new QComboBox(body());
    cbUsuarios->setObjectName(QStringLiteral("cbUsuarios"));
    cbUsuarios->setMinimumWidth(220);
    rdoData = radio(body(), "rdoData", QStringLiteral("Data"));
    rdoUsuario = radio(body(), "rdoUsuario", QStringLiteral("Usuário"));
    rdoMovimentos = radio(body(), "rdoMovimentos", QStringLiteral("Movimentos"));
    rdoItens = radio(body(), "rdoItens", QStringLiteral("Itens"));
    auto* filtros = new QHBoxLayout;
    filtros->addWidget(new QLabel(QStringLiteral("Nome do Usuário:"), body()));
    filtros->addWidget(cbUsuarios);
    filtros->addWidget(grupo(body(), QStringLiteral("Organizar por:"), rdoData, rdoUsuario));
    filtros->addWidget(grupo(body(), QStringLiteral("Tipo"), rdoMovimentos, rdoItens));
    filtros->addStretch();

    movModel_ = new QStandardItemModel(0, 7, this);
    movModel_->setHorizontalHeaderLabels({QStringLiteral("Cód."), QStringLiteral("Data/Hora"),
                                          QStringLiteral("Total Valor"), QStringLiteral("Desconto"),
                                          QStringLiteral("Valor Pago"), QStringLiteral("Troco"),
                                          QStringLiteral("Usuário")});
    itensModel_ = new QStandardItemModel(0, 5, this);
    itensModel_->setHorizontalHeaderLabels({QStringLiteral("Produto"), QStringLiteral("Quant. Estoque"),
                                            QStringLiteral("Valor Total"), QStringLiteral("Data / Hora"),
                                            QStringLiteral("Usuário")});
    gridMovCancelados = ui::makeGrid(body(), "gridMovCancelados", movModel_);
    gridItensCancelados = ui::makeGrid(body(), "gridItensCancelados", itensModel_);
    gridMovCancelados->setColumnWidth(1, 150);
    gridItensCancelados->setColumnWidth(0, 300);
    gridItensCancelados->setColumnWidth(3, 150);
    for (QTableView* g : {gridMovCancelados, gridItensCancelados})
        g->horizontalHeader()->setStretchLastSection(true);
    lblSomaValorTotal = new QLabel(body());
    lblSomaValorTotal->setObjectName(QStringLiteral("lblSomaValorTotal"));
    lblSomaValorTotal->setMinimumWidth(120);
    auto* total = new QHBoxLayout;
    total->addStretch();
    total->addWidget(new QLabel(QStringLiteral("Valor Total:"), body()));
    total->addWidget(lblSomaValorTotal);
    auto* box = new QVBoxLayout(body());
    box->setContentsMargins(0, 0, 0, 0);
    box->addLayout(filtros);
    box->addWidget(gridMovCancelados, 1);
    box->addWidget(gridItensCancelados, 1);
    box->addLayout(total);
    // Both type buttons run the same handler, which reads the new state from rdoItens.
    onClick(rdoMovimentos, [this] { rdoTiposClick(); });
    onClick(rdoItens, [this] { rdoTiposClick(); });
    resize(1000, 600);
}

void TfrmRelCancelamentos::FormShow() {
    // Set before the base FormShow runs, so it starts from the whole day, 00:00 to 23:59.
    edHoraIni->setText(QStringLiteral("00:00"));
    edHoraFim->setText(QStringLiteral("23:59"));
    ReportFrame::FormShow();
}

void TfrmRelCancelamentos::rdoTiposClick() {
    const bool itens = rdoItens->isChecked();
    gridMovCancelados->setVisible(!itens);
    gridItensCancelados->setVisible(itens);
    // Both models are cleared, not only the hidden one, so after a switch neither grid shows rows
    // of the earlier type, and lista_ is emptied too.
    movModel_->removeRows(0, movModel_->rowCount());
    itensModel_->removeRows(0, itensModel_->rowCount());
    lista_ = {};
}

void TfrmRelCancelamentos::Novo() {
    // Calling rdoTiposClick directly keeps the grids in step with the reset type even when
    // rdoMovimentos was already checked.
    rdoMovimentos->setChecked(true);
    rdoTiposClick();
    lblSomaValorTotal->clear();
    rdoData->setChecked(true);
    // With itens_ dropped, GeraCupomTermico does nothing until the next prepared output.
    itens_.reset();
    cbUsuarios->clear();
    // The blank first item stands for no user, and login() answers an empty text for it.
    cbUsuarios->addItem(QString(), QVariant());
    db::Query q(App::instance().db(), "select * from senhas where DEL='N' order by NOME;");
    q.exec();
    for (q.first(); !q.eof(); q.next())
        cbUsuarios->addItem(q.str("NOME"), q.value("COD"));
}

bool TfrmRelCancelamentos::periodo(QString& ini, QString& fim) const {
    const auto p = periodOf(*this, edHoraIni, edHoraFim);
    // An invalid range from periodOf stops the read before any query runs; only the first 16
    // characters of each bound are passed on.
    if (!p) return false;
    ini = p->first.left(16);
    fim = p->second.left(16);
    return true;
}

// The chosen user's login (the lines keep the login, the list shows the name).
QString TfrmRelCancelamentos::login() const {
    if (cbUsuarios->currentText().trimmed().isEmpty()) return {};
    db::Query q(App::instance().db(), "select LOGIN from senhas where COD=:C");
    q.bind("C", cbUsuarios->currentData()).exec();
    return q.isEmpty() ? QStringLiteral("\x01") : q.str("LOGIN").trimmed(); // a removed user matches nothing
}

// Answers false only for an invalid range, and then neither the grid nor lista_ changes.
bool TfrmRelCancelamentos::ler() {
    QString ini, fim;
    if (!periodo(ini, fim)) return false;
    const bool itens = rdoItens->isChecked();
    lista_ = Cancelamentos::ler(App::instance().db(),
                                itens ? TipoCancelamento::Itens : TipoCancelamento::Movimentos, ini, fim,
                                login(), rdoUsuario->isChecked());
    // Columns are looked up by name in each cell, so the grid does not depend on their order in
    // the table.
    const report::TableData& t = *lista_.lista;
    QStandardItemModel* model = itens ? itensModel_ : movModel_;
    // Only the model of the chosen type is cleared here; rdoTiposClick already emptied the other
    // one when the type changed.
    model->removeRows(0, model->rowCount());
    const auto fmt = [](const QVariant& v) {
        // Amounts pass through sale::moneyOf and are shown with two decimals and grouped
        // thousands.
        return text::formatFloat(QStringLiteral("#,##0.00"), sale::moneyOf(v));
    };
    const auto dh = [](const QVariant& v) {
        return text::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), v.toDateTime());
    };
    for (int r = 0; r < t.rowCount(); ++r) {
        const auto v = [&](const char* c) { return t.value(r, t.column(QString::fromLatin1(c))); };
        QList<QStandardItem*> row;
        if (itens) {
            row = {new QStandardItem(v("NOME").toString()),
                   new QStandardItem(text::floatToStr(sale::moneyOf(v("QUANT")))),
                   new QStandardItem(fmt(v("VALOR"))), new QStandardItem(dh(v("DATA"))),
                   new QStandardItem(v("USUARIO").toString())};
            row[1]->setTextAlignment(Qt::AlignCenter);
            row[2]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row[3]->setTextAlignment(Qt::AlignCenter);
        } else {
            row = {new QStandardItem(v("CODMOVANTIGO").toString()),
                   new QStandardItem(dh(v("DATACANCEL"))),
                   new QStandardItem(fmt(v("VALOR"))),
                   new QStandardItem(fmt(v("DESCONTO"))),
                   new QStandardItem(fmt(v("VALORPAGO"))),
                   new QStandardItem(fmt(v("TROCO"))),
                   new QStandardItem(v("USUARIO").toString())};
            row[0]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Columns 2 to 5 hold the four amounts: total, discount, paid and change.
            for (int c = 2; c <= 5; ++c)
                row[c]->setTextAlignment(Qt::AlignCenter);
        }
        model->appendRow(row);
    }
    // Shows the total the reader computed, not a sum of the grid cells.
    lblSomaValorTotal->setText(reais(lista_.total));
    return true;
}

bool TfrmRelCancelamentos::prepareOutput() {
    if (!ler()) return false;
    // The printed, exported and mailed forms are made from the items of the same period and user.
    if (rdoItens->isChecked()) {
        // In items mode the list just read already holds the items, so it is copied instead of
        // read again.
        itens_ = std::make_unique<report::TableData>(*lista_.lista);
    } else {
        QString ini, fim;
        // ler has just accepted the same edits, so the result is not checked again.
        periodo(ini, fim);
        itens_ = Cancelamentos::ler(App::instance().db(), TipoCancelamento::Itens, ini, fim, login(),
                                    rdoUsuario->isChecked())
                     .lista;
    }
    return true;
}

QString TfrmRelCancelamentos::labelIni() const {
    // Joins the date box and the hour box as typed, one space apart.
    return text::formatDate(cboDataIni->date()) + " " + edHoraIni->text();
}

QString TfrmRelCancelamentos::labelFim() const {
    return text::formatDate(cboDataFim->date()) + " " + edHoraFim->text();
}

std::unique_ptr<PageReport> TfrmRelCancelamentos::pageReport() {
    // Always printed from itens_, the cancelled items, whatever type the grid shows.
    return cancelamentosPageReport(labelIni(), labelFim(), itens_.get(), logo());
}

void TfrmRelCancelamentos::GeraCupomTermico() {
    auto* termica = App::instance().form<TfrmRelatorioTermicoGeral>();
    // Without a prepared output there is no itens_, and nothing is printed.
    if (!termica || !itens_) return;
    const QString ini = labelIni(), fim = labelFim();
    termica->GeraRelatorio(ThermalReport::Cancelamentos, [&](const ThermalReportFrame& f) {
        return cancelamentosThermalBody(f, ini, fim, *itens_);
    });
}

} // namespace kolva
