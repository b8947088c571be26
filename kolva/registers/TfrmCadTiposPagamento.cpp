/*
 * Maintains payment types through a grid of stored types and a form for name, order, shortcut key,
 * picture, term and fee, account and fiscal fields. The edit mode is read from btConfirmar's
 * caption: btNovoClick sets inclusion, reloads the grid and fills defaults, and btEditarClick
 * copies a grid row into the inputs, records its key in codEditado_ and locks the grid.
 * btConfirmarClick validates, builds a tp::TipoPagamento and calls incluiTipo or alteraTipo
 * according to that caption, then returns to inclusion. Enter and other keys are routed through
 * edAtalhoKeyDown and eventFilter to step focus along the form.
 */
#include "kolva/registers/TfrmCadTiposPagamento.h"
#include "kolva/app/app.h"
#include "kolva/platform/text/format.h"
#include "kolva/platform/ui/widgets.h"
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kolva {

namespace tp = tipos_pagamento;

namespace {
const QString CapCadastro = QStringLiteral("Cadastro Tipos de Pagamento");
const QString CapAlteracao = QStringLiteral("Alteração Tipos de Pagamento");
const QString CapExclusao = QStringLiteral("Exclusão Tipos de Pagamento");
const QString ConfInclusao = QStringLiteral("Confirmar Inclusão");
const QString ConfAlteracao = QStringLiteral("Confirmar Alteração");
} // namespace

// Every key pressed in the box goes to onKey and the base handler never runs, so typing never
// edits the text; the box shows only what edAtalhoKeyDown sets, and when onKey is empty the key is
// dropped.
void AtalhoEdit::keyPressEvent(QKeyEvent* event) {
    if (onKey) onKey(event);
}

// Fields such as IMAGE, ATALHO and SISTEMA are not among these columns but are read by name from
// the loaded rows in mostraImagem and btEditarClick.
TfrmCadTiposPagamento::TfrmCadTiposPagamento(QWidget* parent)
    : ui::Form(parent),
      lista_(
          {ui::GridColumn::text(QStringLiteral("ORDEM"), QStringLiteral("Ordem")),
           ui::GridColumn::text(QStringLiteral("NOME"), QStringLiteral("Tipo de Pagamento")),
           ui::GridColumn::text(QStringLiteral("PRAZO"), QStringLiteral("Prazo (dias)")),
           ui::GridColumn::number(QStringLiteral("TAXA"), QStringLiteral("Taxa %"), QStringLiteral("0.00")),
           ui::GridColumn::text(QStringLiteral("CONFIRMAAUTO"), QStringLiteral("C.Auto")),
           ui::GridColumn::text(QStringLiteral("ATALHOREAL"), QStringLiteral("Atalho"))}) {
    setObjectName(QStringLiteral("frmCadTiposPagamento"));
    setWindowTitle(QStringLiteral("Cadastro de Tipos de Pagamento"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(900, 640);

    edNome = ui::makeEdit(this, "edNome", 30);
    seOrdem = new QSpinBox(this);
    seOrdem->setObjectName(QStringLiteral("seOrdem"));
    // Order and term are both limited to the range 0 through 50.
    seOrdem->setRange(0, 50);
    edAtalho = ui::makeEdit<AtalhoEdit>(this, "edAtalho", 10);
    edAtalho->setMaximumWidth(60);
    edAtalho->onKey = [this](QKeyEvent* e) { ui::guarded([this, e] { edAtalhoKeyDown(e); }); };
    ImageProd = new QLabel(this);
    ImageProd->setObjectName(QStringLiteral("ImageProd"));
    ImageProd->setFixedSize(88, 88);
    ImageProd->setScaledContents(true);
    btCaptura = ui::makeButton(this, "btCaptura", QStringLiteral("Abrir Foto"));
    chkPrazo = new QCheckBox(QStringLiteral("Tem prazo?"), this);
    chkPrazo->setObjectName(QStringLiteral("chkPrazo"));
    sePrazo = new QSpinBox(this);
    sePrazo->setObjectName(QStringLiteral("sePrazo"));
    sePrazo->setRange(0, 50);
    seTaxa = ui::makeEdit(this, "seTaxa", 12);
    chkConfirmarAuto = new QCheckBox(QStringLiteral("Confirmar pagamento automaticamente?"), this);
    chkConfirmarAuto->setObjectName(QStringLiteral("chkConfirmarAuto"));
    cbContaCorrente = new ui::KeyCombo(this);
    cbContaCorrente->setObjectName(QStringLiteral("cbContaCorrente"));
    edSigla = ui::makeEdit(this, "edSigla", 10);
    cbSempreExportar = new QCheckBox(QStringLiteral("Sempre Exportar (Fiscal)"), this);
    cbSempreExportar->setObjectName(QStringLiteral("cbSempreExportar"));
    cbTEF = new QCheckBox(QStringLiteral("Cartão vinculado ao TEF"), this);
    cbTEF->setObjectName(QStringLiteral("cbTEF"));
    cbCodPagamento = new QComboBox(this);
    cbCodPagamento->setObjectName(QStringLiteral("cbCodPagamento"));
    cbCodPagamento->addItems(tp::codigosPagamento());
    cbBandeira = new QComboBox(this);
    cbBandeira->setObjectName(QStringLiteral("cbBandeira"));
    cbBandeira->addItems(tp::bandeiras());
    edCNPJ = ui::makeEdit(this, "edCNPJ", 14);
    // The validator accepts digits only, in any count including none, so the CNPJ text can never
    // hold separators.
    edCNPJ->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edCNPJ));

    auto* prazo = new QHBoxLayout;
    prazo->addWidget(chkPrazo);
    prazo->addWidget(sePrazo);
    prazo->addWidget(new QLabel(QStringLiteral("dias"), this));
    prazo->addStretch();
    auto* taxa = new QHBoxLayout;
    taxa->addWidget(seTaxa);
    taxa->addWidget(new QLabel(QStringLiteral("%"), this));
    taxa->addStretch();
    auto* cnpj = new QHBoxLayout;
    cnpj->addWidget(edCNPJ);
    cnpj->addWidget(new QLabel(QStringLiteral("(só números)"), this));

    auto* esquerda = new QFormLayout;
    esquerda->addRow(QStringLiteral("Nome:"), edNome);
    esquerda->addRow(QStringLiteral("Ordem:"), seOrdem);
    esquerda->addRow(QStringLiteral("Atalho:"), edAtalho);
    esquerda->addRow(QStringLiteral("Prazo:"), prazo);
    esquerda->addRow(QStringLiteral("Taxa:"), taxa);
    esquerda->addRow(QString(), chkConfirmarAuto);
    esquerda->addRow(QStringLiteral("Conta Corrente:"), cbContaCorrente);
    auto* direita = new QFormLayout;
    direita->addRow(QStringLiteral("Sigla (Somente Fiscal):"), edSigla);
    direita->addRow(QString(), cbSempreExportar);
    direita->addRow(QString(), cbTEF);
    direita->addRow(QStringLiteral("Cód. Pagamento:"), cbCodPagamento);
    direita->addRow(QStringLiteral("Bandeira:"), cbBandeira);
    direita->addRow(QStringLiteral("CNPJ (operadora):"), cnpj);
    auto* imagem = new QVBoxLayout;
    imagem->addWidget(new QLabel(QStringLiteral("Imagem:"), this));
    imagem->addWidget(ImageProd);
    imagem->addWidget(new QLabel(QStringLiteral("(88x88)"), this));
    imagem->addWidget(btCaptura);
    imagem->addStretch();
    auto* dados = new QHBoxLayout;
    dados->addLayout(esquerda, 2);
    dados->addLayout(direita, 2);
    dados->addLayout(imagem);

    btNovo = ui::makeButton(this, "btNovo", QStringLiteral("Novo"));
    btEditar = ui::makeButton(this, "btEditar", QStringLiteral("Editar"));
    btExcluir = ui::makeButton(this, "btExcluir", QStringLiteral("Excluir"));
    btConfirmar = ui::makeButton(this, "btConfirmar", ConfInclusao);
    btCancelar = ui::makeButton(this, "btCancelar", QStringLiteral("Cancelar Inclusão"));
    btSair = ui::makeButton(this, "btSair", QStringLiteral("Sair"));
    auto* barra = new QHBoxLayout;
    for (QPushButton* b : {btNovo, btEditar, btExcluir, btConfirmar, btCancelar, btSair})
        barra->addWidget(b);
    barra->addStretch();

    grdTipos = ui::makeGrid(this, "grdTipos", &lista_);
    // Column 1 holds the type name, which takes the spare width.
    grdTipos->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);

    auto* root = new QVBoxLayout(this);
    root->addLayout(barra);
    root->addLayout(dados);
    root->addWidget(grdTipos, 1);

    onClick(btNovo, [this] { btNovoClick(); });
    onClick(btCancelar, [this] { btNovoClick(); });
    onClick(btEditar, [this] { btEditarClick(); });
    onClick(btExcluir, [this] { btExcluirClick(); });
    onClick(btConfirmar, [this] { btConfirmarClick(); });
    onClick(btCaptura, [this] { btCapturaClick(); });
    onClick(btSair, [this] { closeForm(); });
    onClick(chkPrazo, [this] { chkPrazoClick(); });
    onClick(chkConfirmarAuto, [this] { chkPrazoClick(); });
    // Double-clicking a row enters edit mode, the same as pressing Editar.
    connect(grdTipos, &QAbstractItemView::doubleClicked, this,
            [this] { ui::guarded([this] { btEditarClick(); }); });
    // A single click only previews the row's picture and does not load the row for editing.
    connect(grdTipos, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& i) { mostraImagem(i.row()); });
    // Helper that moves focus to next when Enter is pressed in the line edit e.
    const auto enter = [this](QLineEdit* e, QWidget* next) {
        connect(e, &QLineEdit::returnPressed, this, [next] { next->setFocus(); });
    };
    enter(edNome, seOrdem);
    enter(edSigla, seOrdem);
    enter(seTaxa, cbContaCorrente);
    // Spin boxes and the account combo have no returnPressed signal, so their Enter keys are
    // caught in eventFilter instead.
    for (QWidget* w : {static_cast<QWidget*>(seOrdem), static_cast<QWidget*>(sePrazo),
                       static_cast<QWidget*>(cbContaCorrente)})
        w->installEventFilter(this);
}

// Enter: "Ordem:" and "Prazo:" to the shortcut, "Conta Corrente:" confirms.
bool TfrmCadTiposPagamento::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == seOrdem || watched == sePrazo) {
                edAtalho->setFocus();
                return true;
            }
            if (watched == cbContaCorrente) {
                btConfirmar->click();
                return true;
            }
        }
    }
    // Any other key, and Enter in any widget not handled above, goes on to the base filter.
    return ui::Form::eventFilter(watched, event);
}

void TfrmCadTiposPagamento::FormShow() {
    btNovoClick();
}

void TfrmCadTiposPagamento::FormHide() {
    lista_.clear();
}

int TfrmCadTiposPagamento::linhaAtual() const {
    const QModelIndex i = grdTipos->currentIndex();
    // Returns -1 when there is no current cell or its row is past the loaded rows, so callers only
    // need to test for a negative row.
    return i.isValid() && i.row() < lista_.rowCount() ? i.row() : -1;
}

bool TfrmCadTiposPagamento::emEdicao() const {
    // Edit mode is not stored separately: it is read back from the confirm caption, which
    // btNovoClick sets to ConfInclusao and btEditarClick sets to ConfAlteracao.
    return btConfirmar->text() == ConfAlteracao;
}

void TfrmCadTiposPagamento::mostraImagem(int row) {
    // A null pixmap, left by an out-of-range row or by bytes that do not decode as an image, hides
    // the label.
    QPixmap p;
    if (row >= 0 && row < lista_.rowCount())
        p.loadFromData(lista_.value(row, QStringLiteral("IMAGE")).toByteArray());
    ImageProd->setPixmap(p);
    ImageProd->setVisible(!p.isNull());
}

void TfrmCadTiposPagamento::btNovoClick() {
    db::Connection& banco = App::instance().db();
    btConfirmar->setText(ConfInclusao);
    btCancelar->setText(QStringLiteral("Cancelar Inclusão"));
    // The grid was disabled while editing; re-enabling it and zeroing codEditado_ ends any edit in
    // progress.
    grdTipos->setEnabled(true);
    codEditado_ = 0;
    lista_.load(banco, tp::ListaSql);
    // The order spin box is pre-filled with tp::proximaOrdem for the new type.
    seOrdem->setValue(tp::proximaOrdem(banco));
    cbContaCorrente->load(banco, tp::ContasCorrentesSql, QStringLiteral("COD"), QStringLiteral("NOME"));
    // Account key 1 is preselected for a new type.
    cbContaCorrente->setKey(1);
    edNome->clear();
    edAtalho->clear();
    // Clearing the label alone would leave the old key code behind, so teclaAtalho is reset along
    // with it.
    teclaAtalho = 0;
    chkPrazo->setChecked(false);
    sePrazo->clear();
    sePrazo->setEnabled(false);
    seTaxa->clear();
    // Term and fee stay disabled until chkPrazo is ticked, in step with the box just unticked.
    seTaxa->setEnabled(false);
    for (QCheckBox* c : {chkConfirmarAuto, cbSempreExportar, cbTEF})
        c->setChecked(false);
    cbCodPagamento->setCurrentIndex(-1);
    cbBandeira->setCurrentIndex(-1);
    edCNPJ->clear();
    edSigla->clear();
    // No picture is kept for a new type until btCapturaClick loads one.
    imagem_.reset();
    ImageProd->clear();
    ImageProd->hide();
    edNome->setFocus();
}

void TfrmCadTiposPagamento::chkPrazoClick() {
    const bool on = chkPrazo->isChecked();
    // Term and fee are enabled and disabled together; only ticking the box moves focus to the
    // term.
    sePrazo->setEnabled(on);
    seTaxa->setEnabled(on);
    if (on) sePrazo->setFocus();
}

void TfrmCadTiposPagamento::edAtalhoKeyDown(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter moves on to the fee only when it is enabled; otherwise focus stays in the shortcut
        // box.
        if (seTaxa->isEnabled()) seTaxa->setFocus();
        return;
    }
    if (key == Qt::Key_Delete) {
        // Delete removes the shortcut entirely, clearing both the stored key code and its label.
        teclaAtalho = 0;
        edAtalho->clear();
        return;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        // Tab and Backtab step focus forward or back instead of becoming the shortcut.
        focusNextPrevChild(key == Qt::Key_Tab);
        return;
    }
    // A modifier pressed alone is not a shortcut; it is ignored, and the next non-modifier key
    // sets the shortcut.
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta) return;
    // tp::atalhoDaTecla turns the key into a code and a label; btConfirmarClick later saves the
    // code from teclaAtalho together with the label shown.
    const tp::Atalho a = tp::atalhoDaTecla(key, event->text());
    teclaAtalho = a.tecla;
    edAtalho->setText(a.rotulo);
    if (seTaxa->isEnabled()) seTaxa->setFocus();
}

void TfrmCadTiposPagamento::btCapturaClick() {
    const QString arquivo = App::instance().dialogs().openFileName(
        this, QStringLiteral("Abrir Foto"), QStringLiteral("PNG (*.png);;BMP (*.bmp)"));
    // A cancelled dialog gives an empty name, and a file that cannot be opened also returns
    // without a message.
    if (arquivo.isEmpty()) return;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = f.readAll();
    QPixmap p;
    // Only bytes that decode as an image are kept, and they are kept as read from the file rather
    // than re-encoded.
    if (!p.loadFromData(bytes)) {
        App::instance().dialogs().warning(CapCadastro, QStringLiteral("Imagem inválida"));
        return;
    }
    imagem_ = bytes;
    ImageProd->setPixmap(p);
    ImageProd->show();
}

void TfrmCadTiposPagamento::btEditarClick() {
    const int row = linhaAtual();
    if (row < 0) return;
    // v reads any named field of the chosen row, including fields that are not grid columns.
    const auto v = [&](const char* f) { return lista_.value(row, QString::fromLatin1(f)); };
    // A type whose SISTEMA field is S cannot be edited, and the form stays in inclusion mode.
    if (v("SISTEMA").toString() == QLatin1String("S")) {
        App::instance().dialogs().warning(CapAlteracao,
                                          QStringLiteral("Tipos de pagamento não pode ser editado"));
        return;
    }
    codEditado_ = lista_.key(row);
    // imagem_ starts empty here, so t.imagem in btConfirmarClick carries only a picture opened
    // during this edit; the stored picture is only displayed, by mostraImagem.
    imagem_.reset();
    edNome->setText(v("NOME").toString());
    seOrdem->setValue(v("ORDEM").toInt());
    edAtalho->setText(v("ATALHOREAL").toString());
    teclaAtalho = v("ATALHO").toInt();
    // A null PRAZO means the type has no term; any stored value, including 0, ticks chkPrazo.
    const bool prazo = !v("PRAZO").isNull();
    chkPrazo->setChecked(prazo);
    sePrazo->setEnabled(prazo);
    seTaxa->setEnabled(prazo);
    if (prazo) {
        sePrazo->setValue(v("PRAZO").toInt());
        seTaxa->setText(text::formatFloat(QStringLiteral("0.00"), v("TAXA").toDouble()));
    } else {
        sePrazo->clear();
        seTaxa->clear();
    }
    chkConfirmarAuto->setChecked(v("CONFIRMAAUTO").toString() == QLatin1String("S"));
    cbSempreExportar->setChecked(v("EXPORTAFISCAL").toString() == QLatin1String("S"));
    cbTEF->setChecked(v("VINCULADOTEF").toString() == QLatin1String("S"));
    cbContaCorrente->setKey(v("CODCONTA").toInt());
    edSigla->setText(v("SIGLA").toString());
    // Stored codes and card brands are mapped back to combo positions by tp::itemDoCodigo and
    // tp::itemDaBandeira.
    cbCodPagamento->setCurrentIndex(tp::itemDoCodigo(v("TIPOPAGAMENTO").toString()));
    cbBandeira->setCurrentIndex(tp::itemDaBandeira(v("BANDEIRA").toString()));
    edCNPJ->setText(v("CNPJ").toString());
    mostraImagem(row);
    btConfirmar->setText(ConfAlteracao);
    btCancelar->setText(QStringLiteral("Cancelar Alteração"));
    // The grid is locked so the selection cannot move while codEditado_ names the row being
    // edited.
    grdTipos->setEnabled(false);
    edNome->setFocus();
}

void TfrmCadTiposPagamento::btConfirmarClick() {
    auto& d = App::instance().dialogs();
    const bool alteracao = emEdicao();
    if (edNome->text().isEmpty()) {
        d.warning(CapCadastro, QStringLiteral("Nome Inválido"));
        edNome->setFocus();
        return;
    }
    // The checks run in order (name, shortcut label, then fee), each stopping at the first failure
    // and focusing the field to correct.
    if (tp::rotuloInvalido(edAtalho->text())) {
        d.warning(CapCadastro, QStringLiteral("Atalho inválido, não pode ser número!"));
        edAtalho->setFocus();
        return;
    }
    tp::TipoPagamento t;
    if (chkPrazo->isChecked()) {
        const auto taxa = text::parseAmount(seTaxa->text());
        // The fee is required only when the term box is ticked, and blank or unparseable text is
        // refused.
        if (seTaxa->text().trimmed().isEmpty() || !taxa) {
            d.warning(CapCadastro, QStringLiteral("Taxa Inválida"));
            seTaxa->setFocus();
            return;
        }
        t.temPrazo = true;
        t.prazo = sePrazo->value();
        t.taxa = taxa->toDouble();
    }
    // Nothing is built or written until the user confirms; answering no leaves the form as it is.
    if (!d.question(CapCadastro, QStringLiteral("Confirma Dados?"))) return;
    t.nome = edNome->text();
    t.ordem = seOrdem->value();
    t.atalho = {teclaAtalho, edAtalho->text()};
    t.imagem = imagem_;
    t.confirmaAuto = chkConfirmarAuto->isChecked();
    // A negative account key is stored as 0.
    t.codConta = std::max(cbContaCorrente->key(), 0);
    // Only the first two characters of the acronym are kept, so ABC is saved as AB; the brand
    // likewise keeps the first two characters of its combo text.
    t.sigla = edSigla->text().left(2);
    t.exportaFiscal = cbSempreExportar->isChecked();
    t.tef = cbTEF->isChecked();
    // Code and brand are set only when an item is chosen; index -1 leaves their defaults in t.
    if (cbCodPagamento->currentIndex() >= 0)
        t.codigoPagamento = tp::codigoDoItem(cbCodPagamento->currentText());
    if (cbBandeira->currentIndex() >= 0) t.bandeira = cbBandeira->currentText().left(2);
    t.cnpj = edCNPJ->text();
    const QDateTime agora = App::instance().clock().now();
    db::Connection& banco = App::instance().db();
    if (!alteracao) {
        // A duplicate name keeps the input for correction instead of resetting the form.
        if (tp::incluiTipo(banco, t, agora) == tp::Resultado::NomeExistente) {
            d.warning(CapCadastro, QStringLiteral("Tipo de pagamento já cadastrado!"));
            edNome->setFocus();
            return;
        }
        d.information(QStringLiteral("Cadastro Tipo de pagamento"),
                      QStringLiteral("Tipo de pagamento Incluso com Sucesso"));
    } else {
        const tp::Resultado r = tp::alteraTipo(banco, codEditado_, t, agora);
        if (r == tp::Resultado::NomeExistente) {
            d.warning(CapAlteracao, QStringLiteral("Tipo de pagamento já cadastrado!"));
            edNome->setFocus();
            return;
        }
        // A Sistema result resets the form instead of leaving it in edit mode.
        if (r == tp::Resultado::Sistema) {
            d.warning(CapAlteracao, QStringLiteral("Tipos de pagamento não pode ser editado"));
            btNovoClick();
            return;
        }
        d.information(CapAlteracao, QStringLiteral("Tipo de pagamento Alterado com Sucesso"));
    }
    btNovoClick();
}

void TfrmCadTiposPagamento::btExcluirClick() {
    const int row = linhaAtual();
    if (row < 0) return;
    auto& d = App::instance().dialogs();
    db::Connection& banco = App::instance().db();
    const int cod = lista_.key(row);
    // aviso shows a message for Sistema or ContaAberta and returns true for any result other than
    // Gravado, which the callers treat as a reason to stop.
    const auto aviso = [&](tp::Resultado r) {
        if (r == tp::Resultado::Sistema)
            d.warning(CapExclusao, QStringLiteral("Tipos de pagamento não pode ser excluído"));
        else if (r == tp::Resultado::ContaAberta)
            d.warning(CapExclusao, QStringLiteral("Existe pagamento em aberto para esse tipo!"));
        return r != tp::Resultado::Gravado;
    };
    // Deletion is checked before the question is asked, and excluiTipo's own result is checked
    // again after the user agrees.
    if (aviso(tp::podeExcluir(banco, cod))) return;
    if (!d.question(CapExclusao, QStringLiteral("Confirma exclusão do tipo de pagamento ") +
                                     lista_.value(row, QStringLiteral("NOME")).toString() +
                                     QStringLiteral(" ?")))
        return;
    if (aviso(tp::excluiTipo(banco, cod))) return;
    d.information(CapExclusao, QStringLiteral("Tipos de pagamento excluído"));
    btNovoClick();
}

} // namespace kolva
