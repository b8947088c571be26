// Pages "Endereços" and "Valor diferenciado produtos" of the customers window, the postal
// code edit with its look-up, and the export panel.
#include "kolva/app/app.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/registers/TfrmClientes.h"
#include "kolva/registers/cep.h"
#include "kolva/registers/clientes_relatorio.h"
#include "kolva/registers/documentos.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>

namespace kolva {

namespace {
const QString CaptionIncluir = QStringLiteral("(F11) Confirmar Inclusão");
}

QWidget* TfrmClientes::criaPaginaEnderecos() {
    auto* page = new QWidget;
    edCEP = ui::makeEdit(page, "edCEP", 9);
    btConsultaCep = ui::makeButton(page, "btConsultaCep", QStringLiteral("Cep"));
    edEndereco = ui::makeEdit<ui::UpperEdit>(page, "edEndereco", 60);
    edNumero = ui::makeEdit<ui::UpperEdit>(page, "edNumero", 10);
    edComplemento = ui::makeEdit<ui::UpperEdit>(page, "edComplemento", 40);
    edBairro = ui::makeEdit<ui::UpperEdit>(page, "edBairro", 40);
    edCidade = ui::makeEdit<ui::UpperEdit>(page, "edCidade", 40);
    edUF = ui::makeEdit<ui::UpperEdit>(page, "edUF", 2);
    memoReferencia = new QPlainTextEdit(page);
    memoReferencia->setObjectName(QStringLiteral("memoReferencia"));
    memoReferencia->setMaximumHeight(60);
    grdEnderecos = ui::makeGrid(page, "grdEnderecos", &enderecos_);
    grdEnderecos->setContextMenuPolicy(Qt::CustomContextMenu);
    btConfirmaEndereco = ui::makeButton(page, "btConfirmaEndereco", CaptionIncluir);
    btCancelarEndereco =
        ui::makeButton(page, "btCancelarEndereco", QStringLiteral("(F12) Cancelar Operação"));

    auto* g = new QGridLayout;
    const auto add = [&](int row, int col, const QString& rotulo, QWidget* w, int span = 1) {
        g->addWidget(new QLabel(rotulo, page), row, col);
        g->addWidget(w, row, col + 1, 1, span);
    };
    add(0, 0, QStringLiteral("CEP:"), edCEP);
    g->addWidget(btConsultaCep, 0, 2);
    add(1, 0, QStringLiteral("Endereço:"), edEndereco, 3);
    add(2, 0, QStringLiteral("Número:"), edNumero);
    add(2, 2, QStringLiteral("Complemento:"), edComplemento);
    add(3, 0, QStringLiteral("Bairro:"), edBairro);
    add(3, 2, QStringLiteral("Cidade:"), edCidade);
    add(4, 0, QStringLiteral("UF:"), edUF);
    add(5, 0, QStringLiteral("Referência:"), memoReferencia, 3);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btConfirmaEndereco);
    botoes->addWidget(btCancelarEndereco);
    auto* v = new QVBoxLayout(page);
    v->addLayout(g);
    v->addLayout(botoes);
    v->addWidget(grdEnderecos, 1);
    // Tab as the page reads: the fields, the buttons under them, then the list.
    QWidget* const ordem[] = {edCEP,          btConsultaCep,      edEndereco,         edNumero,
                              edComplemento,  edBairro,           edCidade,           edUF,
                              memoReferencia, btConfirmaEndereco, btCancelarEndereco, grdEnderecos};
    for (std::size_t i = 1; i < std::size(ordem); ++i)
        QWidget::setTabOrder(ordem[i - 1], ordem[i]);
    return page;
}

QWidget* TfrmClientes::criaPaginaPrecos() {
    auto* page = new QWidget;
    edProcuraProduto = ui::makeEdit<ui::UpperEdit>(page, "edProcuraProduto", 50);
    DBAdvGrid1 = ui::makeGrid(page, "DBAdvGrid1", &produtos_);
    DBAdvGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    DBAdvGrid2 = ui::makeGrid(page, "DBAdvGrid2", &precos_);
    DBAdvGrid2->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    DBAdvGrid2->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
    auto* v = new QVBoxLayout(page);
    auto* busca = new QHBoxLayout;
    busca->addWidget(new QLabel(QStringLiteral("Produto:"), page));
    busca->addWidget(edProcuraProduto, 1);
    v->addLayout(busca);
    auto* grids = new QHBoxLayout;
    grids->addWidget(DBAdvGrid1, 1);
    grids->addWidget(DBAdvGrid2, 1);
    v->addLayout(grids, 1);
    return page;
}

void TfrmClientes::ligaEnderecos() {
    onClick(btConfirmaEndereco, [this] { btConfirmaEnderecoClick(); });
    onClick(btCancelarEndereco, [this] { btNovoClick(); });
    onClick(btConsultaCep, [this] { btConsultaCepClick(); });
    connect(grdEnderecos, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { ui::guarded([this, i] { grdEnderecosDblClickCell(i.row()); }); });
    connect(grdEnderecos, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        QMenu menu(this);
        QAction* excluir = menu.addAction(QStringLiteral("Excluir Endereço Selecionado"));
        connect(excluir, &QAction::triggered, this,
                [this] { ui::guarded([this] { popExcluirEnderecoSelecionadoClick(); }); });
        menu.exec(grdEnderecos->viewport()->mapToGlobal(p));
    });
    connect(pageClientes, &QTabWidget::currentChanged, this, [this](int index) {
        if (pageClientes->widget(index) == edCEP->parentWidget()) edCEP->setFocus();
    });
    const auto enter = [this](QLineEdit* de, QWidget* para) {
        connect(de, &QLineEdit::returnPressed, this, [para] { para->setFocus(); });
    };
    enter(edEndereco, edNumero);
    enter(edNumero, edComplemento);
    enter(edComplemento, edBairro);
    enter(edBairro, edCidade);
    enter(edCidade, edUF);
    enter(edUF, memoReferencia);
    edCEP->installEventFilter(this);
    memoReferencia->installEventFilter(this);

    connect(edProcuraProduto, &QLineEdit::textChanged, this, [this] { edProcuraProdutoChange(); });
    connect(edProcuraProduto, &QLineEdit::returnPressed, this,
            [this] { ui::guarded([this] { edProcuraProdutoKeyPress(); }); });
    connect(DBAdvGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { ui::guarded([this] { DBAdvGrid1DblClick(); }); });
    connect(DBAdvGrid2, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { ui::guarded([this, i] { DBAdvGrid2DblClickCell(i.row()); }); });
    onClick(btExportExcel, [this] { btExportExcelClick(false); });
    onClick(btExportPDF, [this] { btExportExcelClick(true); });
}

void TfrmClientes::limpaEnderecos() {
    for (QLineEdit* e : {edCEP, static_cast<QLineEdit*>(edEndereco), static_cast<QLineEdit*>(edNumero),
                         static_cast<QLineEdit*>(edComplemento), static_cast<QLineEdit*>(edBairro),
                         static_cast<QLineEdit*>(edCidade), static_cast<QLineEdit*>(edUF)})
        e->clear();
    memoReferencia->clear();
}

bool TfrmClientes::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == edCEP && edCepKeyDown(key)) return true;
        if (watched == memoReferencia && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & Qt::ShiftModifier)) {
            ui::guarded([this] { btConfirmaEnderecoClick(); });
            return true;
        }
    }
    return ui::Form::eventFilter(watched, event);
}

// Digits and Backspace only; any key going down puts the hyphen behind five characters
// (before the key itself acts, so Backspace then takes the hyphen away again); a complete code
// is looked up at the next key; Enter moves on to the street.
bool TfrmClientes::edCepKeyDown(QKeyEvent* event) {
    const QString typed = event->text();
    const bool digito = typed.size() == 1 && typed.at(0).isDigit() && typed.at(0).unicode() < 128;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (edCEP->text().size() == 5 && !edCEP->text().contains(u'-')) {
        edCEP->setText(edCEP->text() + u'-');
        edCEP->setCursorPosition(6);
    }
    if (edCEP->text().size() == 9) ui::guarded([this] { btConsultaCepClick(); });
    if (enter) {
        edEndereco->setFocus();
        return true;
    }
    if (!typed.isEmpty() && typed.at(0).isPrint() && !digito) return true;
    return false;
}

void TfrmClientes::btConsultaCepClick() {
    const QString erro = documentos::validaCep(edCEP->text());
    edCEP->setText(documentos::formataCep(edCEP->text()));
    if (!erro.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Consulta CEP"), erro);
        return;
    }
    const auto e = cep::consultaWebPage(App::instance().settings(), edCEP->text());
    if (!e) {
        ui::dialogs().warning(QStringLiteral("Consulta CEP"), cep::FalhaConsulta);
        return;
    }
    edEndereco->setText(e->logradouro.toUpper());
    edBairro->setText(e->bairro.toUpper());
    edCidade->setText(e->cidade.toUpper());
    edUF->setText(e->uf.toUpper());
}

void TfrmClientes::carregaListas(int cod) {
    auto& banco = App::instance().db();
    codListas_ = cod;
    enderecos_.load(banco, clientes::EnderecosSql, {{QStringLiteral("CodCli"), cod}});
    if (produtos_.rowCount() == 0) produtos_.load(banco, clientes::ProdutosSql);
    precos_.load(banco, clientes::ProdutosClienteSql, {{QStringLiteral("CodCli"), cod}});
}

void TfrmClientes::gridClientesClickCell(int row) {
    if (row < 0 || row >= lista_.rowCount()) return;
    carregaListas(lista_.key(row));
}

void TfrmClientes::grdEnderecosDblClickCell(int row) {
    if (row < 0 || row >= enderecos_.rowCount()) return;
    const auto v = [&](const char* f) { return enderecos_.value(row, QString::fromLatin1(f)).toString(); };
    codEnderecoCarregado_ = enderecos_.key(row);
    btConfirmaEndereco->setText(QStringLiteral("(F11) Confirmar Alteração"));
    edCEP->setText(v("CEP"));
    edEndereco->setText(v("END"));
    edComplemento->setText(v("COMPL"));
    edNumero->setText(v("NUM"));
    edBairro->setText(v("BAIRRO"));
    edCidade->setText(v("CIDADE"));
    edUF->setText(v("UF"));
    memoReferencia->setPlainText(v("REFERENCIA"));
    edEndereco->setFocus();
}

void TfrmClientes::btConfirmaEnderecoClick() {
    auto& d = ui::dialogs();
    if (Modo == QLatin1String("INCLUIR") && !edNome->text().isEmpty()) {
        btCadCliClick();
        return;
    }
    if (codListas_ <= 0) {
        d.warning(QStringLiteral("Cadastro de Endereço"),
                  QStringLiteral("É necessário selecionar um cliente para concluir a inclusão do endereço!"));
        return;
    }
    if (edEndereco->text().isEmpty()) {
        d.warning(QStringLiteral("Cadastro de Endereço"), QStringLiteral("Endereço inválido!"));
        return;
    }
    const clientes::Endereco e{
        edEndereco->text(), edComplemento->text(), edBairro->text(), edNumero->text(),
        edUF->text(),       edCidade->text(),      edCEP->text(),    memoReferencia->toPlainText()};
    auto& banco = App::instance().db();
    if (btConfirmaEndereco->text() != CaptionIncluir && codEnderecoCarregado_ > 0) {
        if (d.question(QStringLiteral("Alteração de Endereços"),
                       QStringLiteral("Confirmar a alteração de endereço?"))) {
            clientes::alteraEndereco(banco, codEnderecoCarregado_, e);
            d.information(QStringLiteral("Alteração de Endereço"),
                          QStringLiteral("Endereço alterado com sucesso!"));
        }
    } else if (d.question(QStringLiteral("Cadastro de Endereços"),
                          QStringLiteral("Confirmar a inclusão de endereço?"))) {
        clientes::incluiEndereco(banco, codListas_, e);
        d.information(QStringLiteral("Cadastro de Endereço"),
                      QStringLiteral("Endereço cadastrado com sucesso!"));
    }
    btNovoClick();
}

void TfrmClientes::popExcluirEnderecoSelecionadoClick() {
    const QModelIndex i = grdEnderecos->currentIndex();
    if (!i.isValid() || i.row() >= enderecos_.rowCount()) return;
    const QString rua = enderecos_.value(i.row(), QStringLiteral("END")).toString();
    if (rua.isEmpty()) return;
    if (!ui::dialogs().confirm(QStringLiteral("Deseja realmente excluir o Endereço ") + rua + u'?')) return;
    clientes::excluiEndereco(App::instance().db(), enderecos_.key(i.row()));
    enderecos_.load(App::instance().db(), clientes::EnderecosSql, {{QStringLiteral("CodCli"), codListas_}});
    ui::dialogs().information(QStringLiteral("Exclusão de Endereço"),
                              QStringLiteral("Endereço deletado com sucesso!"));
}

void TfrmClientes::edProcuraProdutoChange() {
    if (edProcuraProduto->text().isEmpty()) return;
    const int row = produtos_.findPrefix(QStringLiteral("NOME"), edProcuraProduto->text());
    if (row >= 0) DBAdvGrid1->setCurrentIndex(produtos_.index(row, 0));
}

void TfrmClientes::edProcuraProdutoKeyPress() {
    DBAdvGrid1DblClick();
}

void TfrmClientes::DBAdvGrid1DblClick() {
    const QModelIndex i = DBAdvGrid1->currentIndex();
    if (codListas_ <= 0 || !i.isValid() || i.row() >= produtos_.rowCount()) return;
    auto& banco = App::instance().db();
    clientes::incluiPreco(banco, codListas_, produtos_.key(i.row()));
    precos_.load(banco, clientes::ProdutosClienteSql, {{QStringLiteral("CodCli"), codListas_}});
    edProcuraProduto->clear();
}

void TfrmClientes::DBAdvGrid2DblClickCell(int row) {
    if (row < 0 || row >= precos_.rowCount()) return;
    const QString nome = precos_.value(row, QStringLiteral("NOME")).toString();
    if (!ui::dialogs().confirm(QStringLiteral("Deseja realmente excluir o produto ") + nome + u'?')) return;
    auto& banco = App::instance().db();
    clientes::excluiPreco(banco, precos_.key(row));
    precos_.load(banco, clientes::ProdutosClienteSql, {{QStringLiteral("CodCli"), codListas_}});
}

void TfrmClientes::btExportarClick() {
    panelExport->show();
}

void TfrmClientes::btExportExcelClick(bool pdf) {
    App& app = App::instance();
    gridClientes->hide();
    try {
        clientes::exportaClientes(app.db(), app.programFolder(), app.clock().now(),
                                  pdf ? reports::ExportKind::Pdf : reports::ExportKind::Xls);
    } catch (...) {
        gridClientes->show();
        throw;
    }
    gridClientes->show();
    ui::dialogs().information(QStringLiteral("Exportação Relatório"),
                              QStringLiteral("Relatório exportado com sucesso!\rObs: O mesmo encontra-se no "
                                             "diretório do programa Kolva"));
    panelExport->hide();
}

} // namespace kolva
