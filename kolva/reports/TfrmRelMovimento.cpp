/*
 * Shows the finished sales of a period bounded to the minute, adds up four totals, and lets one
 * sale be reversed from the grid's context menu. ler checks the period, reads MovimentoDados into
 * dados_, binds its list to the ReportRowsModel and writes the sums into the four labels. The
 * model holds a pointer into dados_.lista, so every path that replaces or drops the list clears
 * the model first, including the destructor. The period strings kept by the last ler are reused
 * when the list is re-read after a reversal. The page report takes its sums from the label texts,
 * so it depends on a ler having run.
 */
#include "kolva/reports/TfrmRelMovimento.h"
#include "kolva/app/app.h"
#include "kolva/platform/text/format.h"
#include "kolva/platform/ui/dialogs.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/reports/TfrmRelatorioTermicoGeral.h"
#include "kolva/reports/report_rows.h"
#include "kolva/reports/ui_hour_edits.h"
#include "kolva/reports/ui_rows_model.h"
#include "kolva/sale/TfrmPDV.h"
#include "kolva/sale/caixa_totais.h"
#include "kolva/sale/venda.h"
#include "kolva/shell/TfrmInicial.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTime>
#include <QVBoxLayout>

namespace kolva {

using namespace reports;

namespace {

const QString Caption = QStringLiteral("Estorno Movimento");

// Returns the trimmed text when it parses as HH:mm, otherwise the fallback; for example, " 07:30"
// gives "07:30" and "25:00" gives the fallback.
QString horaOr(const QString& text, const QString& fallback) {
    const QString t = text.trimmed();
    return QTime::fromString(t, QStringLiteral("HH:mm")).isValid() ? t : fallback;
}

} // namespace

TfrmRelMovimento::TfrmRelMovimento(QWidget* parent) : ReportFrame(parent) {
    setWindowTitle(QStringLiteral("Realatório de Movimentação"));
    addHourEdits(*this, edHoraIni, edHoraFim, QStringLiteral("Data/Hora Inicial:"),
                 QStringLiteral("Data/Hora Final:"));

    const auto dataHora = [](const QVariant& v) {
        return text::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), v.toDateTime());
    };
    // Money columns go through the money conversion and are then grouped with two decimals, for
    // example 1234.5 shows as "1,234.50" in the default separators.
    const auto valor = [](const QVariant& v) {
        return text::formatFloat(QStringLiteral("#,##0.00"), sale::moneyOf(v));
    };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter, centre = Qt::AlignCenter;
    // Each entry gives the caption, the column name looked up in the rows, an optional text
    // formatter and an optional alignment. The names must exist in dados_.lista.
    model_ = new ReportRowsModel({{QStringLiteral("Cód."), QStringLiteral("COD"), {}, right},
                                  {QStringLiteral("Cliente"), QStringLiteral("NOMECLI"), {}},
                                  {QStringLiteral("Data/Hora"), QStringLiteral("DATAHORA"), dataHora},
                                  {QStringLiteral("Valor Total"), QStringLiteral("VALOR"), valor, centre},
                                  {QStringLiteral("Desconto"), QStringLiteral("DESCONTO"), valor, centre},
                                  {QStringLiteral("Valor Pago"), QStringLiteral("VALORPAGO"), valor, centre},
                                  {QStringLiteral("Troco"), QStringLiteral("TROCO"), valor, centre},
                                  {QStringLiteral("Usuário"), QStringLiteral("NOME"), {}}},
                                 this);
    grdMov = ui::makeGrid(body(), "grdMov", model_);
    grdMov->horizontalHeader()->setStretchLastSection(true);
    grdMov->setColumnWidth(1, 220);
    grdMov->setColumnWidth(2, 150);
    // With this policy, right-clicking the grid shows the actions added to it, here only the
    // reversal.
    grdMov->setContextMenuPolicy(Qt::ActionsContextMenu);
    CancelarMovimento1 = new QAction(QStringLiteral("Estornar Movimento"), grdMov);
    CancelarMovimento1->setObjectName(QStringLiteral("CancelarMovimento1"));
    grdMov->addAction(CancelarMovimento1);
    connect(CancelarMovimento1, &QAction::triggered, this,
            [this] { ui::guarded([this] { CancelarMovimento1Click(); }); });

    auto* resumo = new QGroupBox(QStringLiteral("Resumo Movimentação"), body());
    auto* grid = new QGridLayout(resumo);
    const QString captions[] = {QStringLiteral("Soma Valor Total:"), QStringLiteral("Soma Descontos:"),
                                QStringLiteral("Soma Valor Pago:"), QStringLiteral("Soma Troco:")};
    QLabel** labels[] = {&lblSomaValorTotal, &lblSomaDescontos, &lblSomaValorPago, &lblSomaTroco};
    const char* names[] = {"lblSomaValorTotal", "lblSomaDescontos", "lblSomaValorPago", "lblSomaTroco"};
    // The four captions and values share one row: caption i sits at column i*2 and its value at
    // column i*2+1, so "Soma Valor Pago:" (i=2) is at column 4 with its value at column 5.
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(captions[i], resumo), 0, i * 2);
        *labels[i] = new QLabel(resumo);
        (*labels[i])->setObjectName(QString::fromLatin1(names[i]));
        (*labels[i])->setMinimumWidth(110);
        grid->addWidget(*labels[i], 0, i * 2 + 1);
    }
    auto* box = new QVBoxLayout(body());
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(grdMov, 1);
    box->addWidget(resumo);
    resize(1000, 600);
}

void TfrmRelMovimento::Novo() {
    // The grid is shown again in case an output pass left it hidden.
    grdMov->show();
    for (QLabel* l : {lblSomaValorTotal, lblSomaDescontos, lblSomaValorPago, lblSomaTroco})
        l->clear();
    // The model lets go of the list before dados_ is emptied, which frees it.
    model_->setRows(nullptr);
    dados_ = {};
    // Nothing writes these columns: an empty or invalid one gives the whole day.
    QString ini, fim;
    if (auto* main = App::instance().form<TfrmInicial>()) {
        ini = main->QueryConfig.str(QStringLiteral("HORAINI"));
        fim = main->QueryConfig.str(QStringLiteral("HORAFIM"));
    }
    // Configured hours are used only when they parse; otherwise the day runs from 00:00 to 23:59.
    edHoraIni->setText(horaOr(ini, QStringLiteral("00:00")));
    edHoraFim->setText(horaOr(fim, QStringLiteral("23:59")));
}

TfrmRelMovimento::~TfrmRelMovimento() {
    // The grid may still be asked for rows while the window goes; the rows go first.
    model_->setRows(nullptr);
}

bool TfrmRelMovimento::ler() {
    // The period stays empty when an hour is invalid, and nothing is read or changed then.
    const auto periodo = periodOf(*this, edHoraIni, edHoraFim);
    if (!periodo) return false;
    dataIni_ = periodo->first;
    dataFim_ = periodo->second;
    model_->setRows(nullptr); // the grid reads the rows it shows
    // The new list only reaches the grid through mostraLista, which binds it again.
    dados_ = MovimentoDados::ler(App::instance().db(), dataIni_, dataFim_);
    mostraLista();
    lblSomaValorTotal->setText(reais(dados_.somas.valor));
    lblSomaDescontos->setText(reais(dados_.somas.desconto));
    lblSomaValorPago->setText(reais(dados_.somas.pago));
    lblSomaTroco->setText(reais(dados_.somas.troco));
    return true;
}

void TfrmRelMovimento::mostraLista() {
    model_->setRows(dados_.lista.get());
    // Columns as wide as their texts (the first rows tell; a long list is not measured whole).
    grdMov->horizontalHeader()->setStretchLastSection(false);
    grdMov->horizontalHeader()->setResizeContentsPrecision(200);
    grdMov->resizeColumnsToContents();
}

bool TfrmRelMovimento::prepareOutput() {
    // Output always re-reads with the current dates and hours, and the grid stays hidden during
    // that reading.
    grdMov->hide();
    const bool ok = ler();
    grdMov->show();
    return ok;
}

std::unique_ptr<PageReport> TfrmRelMovimento::pageReport() {
    // The sums are passed as the already formatted label texts, not recomputed from the rows.
    MovimentoLabels l{cboDataIni->date(),       cboDataFim->date(),       lblSomaValorTotal->text(),
                      lblSomaDescontos->text(), lblSomaValorPago->text(), lblSomaTroco->text()};
    return movimentoPageReport(l, dados_.lista.get(), logo());
}

bool TfrmRelMovimento::hasRows() const {
    return dados_.lista && dados_.lista->rowCount() > 0;
}

void TfrmRelMovimento::GeraCupomTermico() {
    auto* termica = App::instance().form<TfrmRelatorioTermicoGeral>();
    // gerando_ stops a second receipt from starting while one is being made; Busy clears it again
    // on every return, including the early one after a failed ler.
    if (!termica || gerando_) return;
    struct Busy {
        bool& b;
        explicit Busy(bool& flag) : b(flag) { b = true; }
        ~Busy() { b = false; }
    } busy(gerando_);
    // Each bound is the formatted date, a space and the hour text, for example a date followed by
    // " 08:00".
    const QString ini = text::formatDate(cboDataIni->date()) + " " + edHoraIni->text();
    const QString fim = text::formatDate(cboDataFim->date()) + " " + edHoraFim->text();
    if (!ler()) return;
    // ini and fim are locals captured by reference, valid only while GeraRelatorio runs.
    termica->GeraRelatorio(ThermalReport::Movimento, [this, &ini, &fim](const ThermalReportFrame& f) {
        return movimentoThermalBody(f, ini, fim, *dados_.lista, dados_.somas);
    });
}

void TfrmRelMovimento::CancelarMovimento1Click() {
    const QModelIndex current = grdMov->currentIndex();
    // Nothing happens with no selected cell, no list, or a row past the list's end.
    if (!current.isValid() || !dados_.lista || current.row() >= dados_.lista->rowCount()) return;
    const int cod = dados_.lista->value(current.row(), dados_.lista->column("COD")).toInt();
    if (!ui::dialogs().question(Caption, QStringLiteral("Deseja estornar movimento?"))) return;
    if (!estornaMovimento(cod)) return;
    // The list is re-read with the same period; the sums wait for the next reading.
    model_->setRows(nullptr);
    // Only the list is taken from the new reading, so the sum labels still show the totals from
    // before the reversal.
    dados_.lista = MovimentoDados::ler(App::instance().db(), dataIni_, dataFim_).lista;
    mostraLista();
    ui::dialogs().information(Caption, QStringLiteral("Movimento estornado com sucesso!"));
}

bool TfrmRelMovimento::estornaMovimento(int cod) {
    auto* pdv = App::instance().form<TfrmPDV>();
    if (!pdv) return false;
    // Without the PDV form nothing is reversed, and false is returned.
    return pdv->venda().CancelarPedido(cod);
}

} // namespace kolva
