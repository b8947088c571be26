/*
 * Lists the cash registers opened in a date range and prepares the data and labels of a page
 * report or thermal receipt. The output covers the selected register or, when "Unificado" is
 * checked, every listed one. Visualizar fills the grid and linhas_ row for row, so a grid row
 * number indexes linhas_. prepareOutput must run before pageReport, hasRows, GeraCupomTermico and
 * the period getters, which read the dados_, labels_, unificado_ and fileDate_ it sets.
 */
#include "kolva/reports/TfrmRelCaixas.h"
#include "kolva/app/app.h"
#include "kolva/platform/text/format.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/reports/TfrmRelatorioTermicoGeral.h"
#include "kolva/reports/report_rows.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace kolva {

using namespace reports;

namespace {
// Date and time pattern of the grid and of single-register labels.
const QString DataHora = QStringLiteral("dd/mm/yyyy - hh:nn");
}

TfrmRelCaixas::TfrmRelCaixas(QWidget* parent) : ReportFrame(parent) {
    setWindowTitle(QStringLiteral("Relatório de Caixas"));
    chkUnificado = new QCheckBox(QStringLiteral("Unificado"), this);
    chkUnificado->setObjectName(QStringLiteral("chkUnificado"));
    model_ = new QStandardItemModel(0, 7, this);
    model_->setHorizontalHeaderLabels({"COD", "STATUS", "DATAA", "DATAF", "VALORA", "VALORF", "LOGIN"});
    grdMov = ui::makeGrid(body(), "grdMov", model_);
    grdMov->horizontalHeader()->setStretchLastSection(true);
    grdMov->setColumnWidth(2, 140);
    grdMov->setColumnWidth(3, 140);
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(chkUnificado);
    layout->addWidget(grdMov, 1);

    rdoComProdutos = new QRadioButton(QStringLiteral("Com Produtos"), panelImpressora);
    rdoSemProdutos = new QRadioButton(QStringLiteral("Sem Produtos"), panelImpressora);
    rdoComProdutos->setObjectName(QStringLiteral("rdoComProdutos"));
    rdoSemProdutos->setObjectName(QStringLiteral("rdoSemProdutos"));
    auto* radios = new QHBoxLayout;
    radios->addWidget(rdoComProdutos);
    radios->addWidget(rdoSemProdutos);
    static_cast<QVBoxLayout*>(panelImpressora->layout())->addLayout(radios);
    // Each print starts from "Com Produtos".
    onClick(btImprimir, [this] { rdoComProdutos->setChecked(true); });
    resize(900, 560);
}

ReportId TfrmRelCaixas::reportId() const {
    // Follows the last prepared output, not the check box as it is now.
    return unificado_ ? ReportId::CaixaUnificado : ReportId::CaixaUm;
}

void TfrmRelCaixas::Novo() {
    model_->removeRows(0, model_->rowCount());
    linhas_.clear();
    listed_ = false;
}

void TfrmRelCaixas::Visualizar() {
    Novo();
    db::Query q(App::instance().db(), "SELECT caixa.COD, caixa.STATUS, caixa.DATAA, caixa.DATAF, \n"
                                      "caixa.VALORA, caixa.VALORF, Senhas.LOGIN\nFROM caixa\n"
                                      "   INNER JOIN senhas Senhas\n   ON  (caixa.CODUSUA = Senhas.COD)  \n"
                                      "WHERE caixa.DATAA BETWEEN :DataIni and :DataFim");
    // DATAA is compared from the start of the first day to the end of the last, so both whole days
    // count.
    q.bind("DataIni", dayStart(cboDataIni->date())).bind("DataFim", dayEnd(cboDataFim->date())).exec();
    for (q.first(); !q.eof(); q.next()) {
        const Linha l{q.toInt("COD"), q.value("DATAA").toDateTime(), q.value("DATAF").toDateTime(),
                      q.str("LOGIN")};
        // Appended in the same order as the model rows; listaCaixas and prepareOutput rely on
        // that.
        linhas_.append(l);
        QList<QStandardItem*> row;
        // The closing cell is empty for a register without a valid closing time.
        row << new QStandardItem(QString::number(l.cod)) << new QStandardItem(q.str("STATUS"))
            << new QStandardItem(text::formatDateTime(DataHora, l.dataA))
            << new QStandardItem(l.dataF.isValid() ? text::formatDateTime(DataHora, l.dataF) : QString())
            << new QStandardItem(money(sale::moneyOf(q.value("VALORA"))))
            << new QStandardItem(money(sale::moneyOf(q.value("VALORF")))) << new QStandardItem(l.login);
        row[0]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row[4]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row[5]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        model_->appendRow(row);
    }
    listed_ = true;
    // The listed range, kept apart from the date boxes, titles a unified report even if the boxes
    // change afterwards.
    listedIni_ = cboDataIni->date();
    listedFim_ = cboDataFim->date();
}

QList<int> TfrmRelCaixas::listaCaixas() const {
    QList<int> list;
    if (chkUnificado->isChecked()) {
        for (const Linha& l : linhas_)
            list << l.cod;
    } else {
        const QModelIndex current = grdMov->currentIndex();
        // With no current row, or one beyond linhas_, the list is empty.
        if (current.isValid() && current.row() < linhas_.size()) list << linhas_[current.row()].cod;
    }
    return list;
}

bool TfrmRelCaixas::prepareOutput() {
    const QList<int> list = listaCaixas();
    // With nothing to report, nothing is read and the previous output stays.
    if (list.isEmpty()) return false;
    unificado_ = chkUnificado->isChecked();
    dados_ = CaixaDados::ler(App::instance().db(), list);
    labels_ = {};
    labels_.totais = dados_.totais;
    if (unificado_) {
        // A unified report has no single user or time, so both responsible labels read "UNIFICADO"
        // and the dates are the listed range.
        labels_.respAbertura = labels_.respFechamento = QStringLiteral("UNIFICADO");
        labels_.abertura = text::formatDate(listedIni_);
        labels_.fechamento = text::formatDate(listedFim_);
    } else {
        // The list being non-empty proves that the current row is valid here.
        const Linha& l = linhas_[grdMov->currentIndex().row()];
        labels_.respAbertura = l.login;
        labels_.abertura = text::formatDateTime(DataHora, l.dataA);
        // The closing responsible is the user logged in now, not one stored with the register.
        labels_.respFechamento = App::instance().session().login();
        // A register still open has no closing: its file goes by its opening day.
        labels_.fechamento =
            l.dataF.isValid() ? text::formatDateTime(DataHora, l.dataF) : QStringLiteral("EM ABERTO");
        fileDate_ = l.dataF.isValid() ? l.dataF.date() : l.dataA.date();
    }
    return true;
}

QDate TfrmRelCaixas::periodIni() const {
    // A single register spans one day, so both bounds are fileDate_.
    return unificado_ ? listedIni_ : fileDate_;
}

QDate TfrmRelCaixas::periodFim() const {
    return unificado_ ? listedFim_ : fileDate_;
}

std::unique_ptr<PageReport> TfrmRelCaixas::pageReport() {
    return caixaPageReport(labels_, dados_, logo());
}

bool TfrmRelCaixas::hasRows() const {
    return dados_.produtos && dados_.produtos->rowCount() > 0;
}

void TfrmRelCaixas::GeraCupomTermico() {
    auto* termica = App::instance().form<TfrmRelatorioTermicoGeral>();
    if (!termica) return;
    const bool com = rdoComProdutos->isChecked();
    termica->GeraRelatorio(ThermalReport::Caixa, [this, com](const ThermalReportFrame& f) {
        // labels_ and dados_ are read when the body is built, so they must still be those of the
        // prepared output.
        return caixaThermalBody(f, labels_, dados_.produtos.get(), com);
    });
}

} // namespace kolva
