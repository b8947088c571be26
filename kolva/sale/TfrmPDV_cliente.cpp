// The customer panel of the sale screen: find a customer by CNPJ, CPF or name and confirm it.
#include "kolva/app/app.h"
#include "kolva/platform/text/format.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/sale/TfrmPDV.h"
#include "kolva/sale/documento.h"
#include "kolva/sale/paineis_venda.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStandardItemModel>

namespace kolva {

namespace {
// Columns of the list: COD, NOME, PESSOA, CNPJ, IE, CPF, RG, EMAIL, DATA_CADASTRO, MONETARIO, LIMITECREDITO.
const char* const colunasClientes[] = {"Cód.",
                                       "Nome",
                                       "Pessoa",
                                       "Cnpj",
                                       "IE",
                                       "Cpf",
                                       "Rg",
                                       "E-Mail",
                                       "Data de Cadastro",
                                       "Monetário",
                                       "Limite de Crédito"};
constexpr int colNome = 1, colCnpj = 3, colCpf = 5;
} // namespace

void TfrmPDV::criaPainelCliente() {
    delete panelCliente->layout();
    rbCNPJ = new QRadioButton(QStringLiteral("C.N.P.J"), panelCliente);
    rbCPF = new QRadioButton(QStringLiteral("C.P.F"), panelCliente);
    rbNome = new QRadioButton(QStringLiteral("NOME"), panelCliente);
    rbCNPJ->setObjectName(QStringLiteral("rbCNPJ"));
    rbCPF->setObjectName(QStringLiteral("rbCPF"));
    rbNome->setObjectName(QStringLiteral("rbNome"));
    lbTipoProcura = new QLabel(QStringLiteral("Digite o CNPJ:"), panelCliente);
    lbTipoProcura->setObjectName(QStringLiteral("lbTipoProcura"));
    edDados = ui::makeEdit<ui::UpperEdit>(panelCliente, "edDados", 50);
    QStringList titulos;
    for (const char* c : colunasClientes)
        titulos << QString::fromUtf8(c);
    clientes_ = new QStandardItemModel(0, int(titulos.size()), this);
    clientes_->setHorizontalHeaderLabels(titulos);
    gridListaClientes = ui::makeGrid(panelCliente, "gridListaClientes", clientes_);
    // Reached by Tab only: a click picks a customer and the typing stays in the search.
    gridListaClientes->setFocusPolicy(Qt::TabFocus);
    panelCliente->setMinimumSize(940, 460);
    btConfirmaCliente = ui::makeButton(panelCliente, "btConfirmaCliente", QStringLiteral("Confirmar"));

    auto* tipos = new QHBoxLayout;
    for (QRadioButton* r : {rbCNPJ, rbCPF, rbNome}) {
        r->setFocusPolicy(Qt::NoFocus);
        tipos->addWidget(r);
        connect(r, &QRadioButton::clicked, this, [this] { ui::guarded([this] { rbCNPJClick(); }); });
    }
    tipos->addStretch(1);
    tipos->addWidget(btFecharCliente);
    auto* g = new QGridLayout(panelCliente);
    g->addLayout(tipos, 0, 0, 1, 2);
    g->addWidget(lbTipoProcura, 1, 0);
    g->addWidget(edDados, 1, 1);
    g->addWidget(gridListaClientes, 2, 0, 1, 2);
    g->addWidget(btConfirmaCliente, 3, 0, 1, 2);
    g->setRowStretch(2, 1);
    g->setColumnStretch(1, 1);
    QWidget::setTabOrder(edDados, gridListaClientes);
    QWidget::setTabOrder(gridListaClientes, btConfirmaCliente);
    connect(edDados, &QLineEdit::textChanged, this, [this] { ui::guarded([this] { edDadosChange(); }); });
    onClick(btConfirmaCliente, [this] { btConfirmaClienteClick(); });
}

void TfrmPDV::abreCliente() {
    centraliza(panelCliente);
    panelCliente->show();
    panelCliente->raise();
    rbCNPJ->setChecked(true);
    rbCNPJClick();
    clientes_->removeRows(0, clientes_->rowCount());
    auto dinheiro = [](const std::optional<text::Currency>& v) {
        return v ? text::formatFloat(QStringLiteral("#,##0.00"), *v) : QString();
    };
    for (const sale::ClienteVenda& c : sale::clientesVenda(App::instance().db())) {
        QList<QStandardItem*> linha;
        for (const QString& t :
             {QString::number(c.COD), c.NOME, c.PESSOA, c.CNPJ, c.IE, c.CPF, c.RG, c.EMAIL,
              c.DATA_CADASTRO.isValid() ? c.DATA_CADASTRO.toString(QStringLiteral("dd/MM/yyyy")) : QString(),
              dinheiro(c.MONETARIO), dinheiro(c.LIMITECREDITO)})
            linha << new QStandardItem(t);
        linha[0]->setData(c.COD, Qt::UserRole);
        clientes_->appendRow(linha);
    }
    gridListaClientes->resizeColumnsToContents();
    if (clientes_->rowCount() > 0) gridListaClientes->selectRow(0);
}

void TfrmPDV::rbCNPJClick() {
    lbTipoProcura->setText(rbCPF->isChecked()    ? QStringLiteral("Digite o CPF:")
                           : rbNome->isChecked() ? QStringLiteral("Digite o Nome do Contrato:")
                                                 : QStringLiteral("Digite o CNPJ:"));
    if (!clienteMudando_) edDados->clear();
    edDados->setFocus();
}

void TfrmPDV::edDadosChange() {
    const QString texto = edDados->text();
    if (texto.isEmpty()) return;
    struct Proprio {
        bool& f;
        bool antes;
        explicit Proprio(bool& flag) : f(flag), antes(flag) { f = true; }
        ~Proprio() { f = antes; }
    };
    if (texto != texto.toUpper()) {
        Proprio p(clienteMudando_);
        edDados->setText(texto.toUpper());
    }
    edDados->setCursorPosition(int(edDados->text().size()));
    if (clienteMudando_) return;
    Proprio p(clienteMudando_);
    const QString t = edDados->text();
    auto escolhe = [this](QRadioButton* r) {
        r->setChecked(true);
        rbCNPJClick();
    };
    auto procura = [this](int coluna, const QString& valor, bool prefixo) {
        for (int r = 0; r < clientes_->rowCount(); ++r) {
            const QString v = clientes_->item(r, coluna)->text();
            if (prefixo ? v.startsWith(valor) : v.compare(valor, Qt::CaseInsensitive) == 0) {
                escolheCliente(r);
                return;
            }
        }
    };
    if (sale::IsNumericDocumento(t)) {
        const QString digitos = sale::TiraCarac(t);
        if (digitos.size() == 11) {
            escolhe(rbCPF);
            edDados->setText(sale::Mascara(digitos, QStringLiteral("CPF")));
            procura(colCpf, edDados->text(), false);
        } else if (digitos.size() == 14) {
            escolhe(rbCNPJ);
            edDados->setText(sale::Mascara(digitos, QStringLiteral("CNPJ")));
            procura(colCnpj, edDados->text(), false);
        }
    } else {
        escolhe(rbNome);
        procura(colNome, t, true);
    }
}

void TfrmPDV::escolheCliente(int row) {
    gridListaClientes->selectRow(row);
}

void TfrmPDV::btConfirmaClienteClick() {
    ui::Dialogs& d = App::instance().dialogs();
    const QModelIndex atual = gridListaClientes->currentIndex();
    if (!atual.isValid() || clientes_->rowCount() == 0) {
        d.information(QStringLiteral("Cadastro de Cliente"), QStringLiteral("Nenhum cliente selecionado!"));
        return;
    }
    const int cod = clientes_->item(atual.row(), 0)->data(Qt::UserRole).toInt();
    const QString nome = clientes_->item(atual.row(), colNome)->text();
    if (!d.question(QStringLiteral("Cadastro de Cliente"),
                    QStringLiteral("Confirma venda para cliente ") + nome + QStringLiteral("?")))
        return;
    bool confirmado = false;
    {
        // The header shows the sale's customer as stored; after a failed write the panel stays
        // with the search as typed.
        const MostraAoFim mostra{*this};
        confirmado = venda().confirmaCliente(cod, nome);
    }
    if (!confirmado) {
        // Nothing was set: the panel stays, with the customers read again.
        abreCliente();
        return;
    }
    panelCliente->hide();
    setFocus();
}

} // namespace kolva
