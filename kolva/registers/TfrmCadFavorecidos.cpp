/*
 * Registers payees and paying sources, each with a name, a person kind and a kind, beside a grid
 * of those already stored. Showing the form and each successful add or delete run btNovoClick,
 * which reloads the grid from favorecidos::ListaSql and blanks the inputs; hiding the form empties
 * the grid. btConfirmarClick checks the three inputs in order, asks for confirmation and writes
 * through favorecidos::incluiFavorecido. btExcluirClick deletes the record under the grid's
 * current cell, identified by its key.
 */
#include "kolva/registers/TfrmCadFavorecidos.h"
#include "kolva/app/app.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/registers/favorecidos.h"
#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

namespace kolva {

namespace {
const QString Caption = QStringLiteral("Cadastro Favorecido/Fonte Pagadora");
const QString CaptionExclusao = QStringLiteral("Exclusão Favorecido/Fonte Pagadora");
} // namespace

// The three grid columns are given in the same order as the Coluna enum, so colNome, colPessoa and
// colTipo index them.
TfrmCadFavorecidos::TfrmCadFavorecidos(QWidget* parent)
    : ui::Form(parent), lista_({ui::GridColumn::text(QStringLiteral("NOME"), QStringLiteral("Nome")),
                                ui::GridColumn::text(QStringLiteral("PESSOA"), QStringLiteral("Tipo Pessoa")),
                                ui::GridColumn::text(QStringLiteral("NOMETIPO"), QStringLiteral("Tipo"))}) {
    setObjectName(QStringLiteral("frmCadFavorecidos"));
    setWindowTitle(QStringLiteral("Cadastro de Favorecidos e Fontes Pagadoras"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(640, 520);

    edNome = ui::makeEdit(this, "edNome", 60);
    auto* pessoa = new QWidget(this);
    pessoa->setObjectName(QStringLiteral("rdoTipoPessoa"));
    rdoFisica = new QRadioButton(QStringLiteral("Física"), pessoa);
    rdoJuridica = new QRadioButton(QStringLiteral("Jurídica"), pessoa);
    // The button group makes the two radios mutually exclusive, and btNovoClick reaches it through
    // rdoFisica->group().
    auto* grupo = new QButtonGroup(pessoa);
    grupo->addButton(rdoFisica);
    grupo->addButton(rdoJuridica);
    auto* lp = new QHBoxLayout(pessoa);
    lp->setContentsMargins(0, 0, 0, 0);
    lp->addWidget(rdoFisica);
    lp->addWidget(rdoJuridica);
    lp->addStretch();
    cboTipo = new QComboBox(this);
    cboTipo->setObjectName(QStringLiteral("cboTipo"));
    cboTipo->addItems({QStringLiteral("Favorecido"), QStringLiteral("Fonte Pagadora")});

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Nome:"), edNome);
    form->addRow(QStringLiteral("Tipo Pessoa:"), pessoa);
    form->addRow(QStringLiteral("Tipo:"), cboTipo);

    btNovo = ui::makeButton(this, "btNovo", QStringLiteral("Novo"));
    btConfirmar = ui::makeButton(this, "btConfirmar", QStringLiteral("Confirmar Inclusão"));
    btCancelar = ui::makeButton(this, "btCancelar", QStringLiteral("Cancelar Inclusão"));
    btExcluir = ui::makeButton(this, "btExcluir", QStringLiteral("Excluir"));
    btSair = ui::makeButton(this, "btSair", QStringLiteral("Sair"));
    auto* barra = new QHBoxLayout;
    for (QPushButton* b : {btNovo, btConfirmar, btCancelar, btExcluir, btSair})
        barra->addWidget(b);
    barra->addStretch();

    auto* grupoLista = new QGroupBox(QStringLiteral("Lista de Favorecidos e Fontes Pagadoras"), this);
    grdInsumos = ui::makeGrid(grupoLista, "grdInsumos", &lista_);
    grdInsumos->horizontalHeader()->setSectionResizeMode(colNome, QHeaderView::Stretch);
    grdInsumos->setColumnWidth(colTipo, 140);
    (new QVBoxLayout(grupoLista))->addWidget(grdInsumos);

    auto* root = new QVBoxLayout(this);
    root->addLayout(form);
    root->addLayout(barra);
    root->addWidget(grupoLista, 1);

    onClick(btNovo, [this] { btNovoClick(); });
    // Cancel has no handler of its own: it reloads and clears exactly like Novo.
    onClick(btCancelar, [this] { btNovoClick(); });
    onClick(btConfirmar, [this] { btConfirmarClick(); });
    onClick(btExcluir, [this] { btExcluirClick(); });
    onClick(btSair, [this] { closeForm(); });
}

void TfrmCadFavorecidos::FormShow() {
    btNovoClick();
}

void TfrmCadFavorecidos::FormHide() {
    // The rows are dropped while the form is hidden; FormShow reloads them through btNovoClick.
    lista_.clear();
}

void TfrmCadFavorecidos::btNovoClick() {
    lista_.load(App::instance().db(), favorecidos::ListaSql);
    // An exclusive group will not let its checked button become unchecked, so exclusivity is
    // switched off to clear both radios and restored afterwards, leaving no person kind chosen.
    rdoFisica->group()->setExclusive(false);
    rdoFisica->setChecked(false);
    rdoJuridica->setChecked(false);
    rdoFisica->group()->setExclusive(true);
    // Index -1 shows no kind, so the user must pick one before btConfirmarClick accepts the form.
    cboTipo->setCurrentIndex(-1);
    edNome->clear();
    edNome->setFocus();
}

void TfrmCadFavorecidos::btConfirmarClick() {
    auto& d = App::instance().dialogs();
    const QString nome = edNome->text();
    // Only an empty name is rejected here; a name of spaces passes this check.
    if (nome.isEmpty()) {
        d.warning(Caption, QStringLiteral("Nome Inválido!"));
        edNome->setFocus();
        return;
    }
    if (!rdoFisica->isChecked() && !rdoJuridica->isChecked()) {
        d.warning(Caption, QStringLiteral("Escolha um Tipo de Pessoa!"));
        return;
    }
    if (cboTipo->currentIndex() < 0) {
        d.warning(Caption, QStringLiteral("Escolha um Tipo!"));
        cboTipo->setFocus();
        return;
    }
    if (!d.question(Caption, QStringLiteral("Confirma Dados?"))) return;
    // The radio maps to PF or PJ, and the combo index to F (index 0, Favorecido) or P (index 1,
    // Fonte Pagadora); the checks above guarantee that one radio and one item are chosen.
    favorecidos::incluiFavorecido(App::instance().db(), nome,
                                  rdoFisica->isChecked() ? QStringLiteral("PF") : QStringLiteral("PJ"),
                                  cboTipo->currentIndex() == 0 ? QStringLiteral("F") : QStringLiteral("P"));
    d.information(Caption, QStringLiteral("Favorecido/Fonte Pagadora Incluso com Sucesso"));
    btNovoClick();
}

void TfrmCadFavorecidos::btExcluirClick() {
    const QModelIndex i = grdInsumos->currentIndex();
    // Nothing happens when there is no current cell or when its row lies past the loaded rows, for
    // example after a reload shortened the list.
    if (!i.isValid() || i.row() >= lista_.rowCount()) return;
    // The row's key, not its position, identifies the record to delete.
    const int cod = lista_.key(i.row());
    auto& d = App::instance().dialogs();
    if (!d.question(CaptionExclusao, QStringLiteral("Confirma exclusão?"))) return;
    favorecidos::excluiFavorecido(App::instance().db(), cod);
    d.information(CaptionExclusao, QStringLiteral("Exclusão realizada com sucesso."));
    btNovoClick();
}

} // namespace kolva
