#include "kolva/registers/TfrmClientesFones.h"
#include "kolva/app/app.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/registers/clientes.h"
#include "kolva/shell/TfrmInicial.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <QVBoxLayout>

namespace kolva {

TfrmClientesFones::TfrmClientesFones(QWidget* parent)
    : ui::Form(parent),
      telefones_({ui::GridColumn::text(QStringLiteral("FONE"), QStringLiteral("Telefone"))}) {
    setObjectName(QStringLiteral("frmClientesFones"));
    setWindowTitle(QStringLiteral("frmClientesFones"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(300, 360);

    lbTitulo = new QLabel(QStringLiteral("Telefones"), this);
    QFont f = lbTitulo->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    lbTitulo->setFont(f);
    gridTelefones = ui::makeGrid(this, "gridTelefones", &telefones_);
    gridTelefones->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    edFone = ui::makeEdit(this, "edFone", 11);
    edFone->setPlaceholderText(QStringLiteral("FONE"));
    const auto botao = [this](const char* nome, QStyle::StandardPixmap icone, const QString& dica) {
        QPushButton* b = ui::makeButton(this, nome, QString());
        b->setIcon(style()->standardIcon(icone));
        b->setToolTip(dica);
        return b;
    };
    btAdicionarFones = botao("btAdicionarFones", QStyle::SP_FileDialogNewFolder, QStringLiteral("Adicionar"));
    btEditFones = botao("btEditFones", QStyle::SP_FileDialogDetailedView, QStringLiteral("Alterar"));
    btExcluir = botao("btExcluir", QStyle::SP_TrashIcon, QStringLiteral("Excluir"));
    btFecharJanela = botao("btFecharJanela", QStyle::SP_DialogCloseButton, QStringLiteral("Fechar"));

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(edFone, 1);
    for (QPushButton* b : {btAdicionarFones, btEditFones, btExcluir, btFecharJanela})
        botoes->addWidget(b);
    auto* root = new QVBoxLayout(this);
    root->addWidget(lbTitulo);
    root->addWidget(gridTelefones, 1);
    root->addLayout(botoes);

    onClick(btAdicionarFones, [this] { btAdicionarFonesClick(); });
    onClick(btEditFones, [this] { btEditFonesClick(); });
    onClick(btExcluir, [this] { btExcluirClick(); });
    onClick(btFecharJanela, [this] { btFecharJanelaClick(); });
    connect(edFone, &QLineEdit::textEdited, this, [this] { edFoneKeyUp(); });
    connect(edFone, &QLineEdit::returnPressed, this,
            [this] { ui::guarded([this] { btAdicionarFonesClick(); }); });
}

void TfrmClientesFones::mostra(int codCli) {
    codCli_ = codCli;
    if (isVisible())
        FormShow();
    else
        showForm();
}

void TfrmClientesFones::FormShow() {
    recarrega();
    Verifica();
    edFone->setFocus();
}

void TfrmClientesFones::recarrega() {
    telefones_.load(App::instance().db(), clientes::TelefonesSql, {{QStringLiteral("CodCli"), codCli_}});
    if (telefones_.rowCount() > 0) gridTelefones->setCurrentIndex(telefones_.index(0, 0));
}

void TfrmClientesFones::Verifica() {
    const int n = telefones_.rowCount();
    btEditFones->setEnabled(n >= 1);
    btExcluir->setEnabled(n >= 2);
}

QString TfrmClientesFones::dddPadrao() const {
    if (auto* inicial = App::instance().form<TfrmInicial>(); inicial && inicial->QueryConfig.isOpen())
        return inicial->QueryConfig.str(QStringLiteral("DDDPADRAO"));
    db::Query q(App::instance().db(), "select DDDPADRAO from config");
    q.exec();
    return q.isEmpty() ? QString() : q.str(QStringLiteral("DDDPADRAO"));
}

void TfrmClientesFones::edFoneKeyUp() {
    const QString t = clientes::mascaraFone(edFone->text());
    if (t != edFone->text()) edFone->setText(t);
    edFone->setCursorPosition(static_cast<int>(edFone->text().size()));
}

bool TfrmClientesFones::numeroValido() {
    const QString t = edFone->text();
    if (t == QLatin1String("FONE") || t.isEmpty() || t.size() <= 8) {
        ui::dialogs().information(QStringLiteral("Telefone"),
                                  QStringLiteral("O número de telefone não foi digitado corretamente!"));
        return false;
    }
    return true;
}

void TfrmClientesFones::btAdicionarFonesClick() {
    if (codCli_ <= 0 || !numeroValido()) return;
    auto& banco = App::instance().db();
    if (clientes::foneExiste(banco, edFone->text())) {
        ui::dialogs().warning(QStringLiteral("Telefone"), QStringLiteral("Número de telefone já existente!"));
        return;
    }
    clientes::incluiFone(banco, codCli_, dddPadrao(), edFone->text());
    recarrega();
    Verifica();
    edFone->clear();
    edFone->setFocus();
}

// Changes the number of the phone row chosen in the list, by its COD.
void TfrmClientesFones::btEditFonesClick() {
    const QModelIndex i = gridTelefones->currentIndex();
    if (!i.isValid() || i.row() >= telefones_.rowCount() || !numeroValido()) return;
    auto& banco = App::instance().db();
    if (clientes::foneExiste(banco, edFone->text())) {
        ui::dialogs().warning(QStringLiteral("Telefone"), QStringLiteral("Número de telefone já existente!"));
        return;
    }
    clientes::alteraFone(banco, telefones_.key(i.row()), edFone->text());
    recarrega();
    edFone->clear();
    edFone->setFocus();
}

void TfrmClientesFones::btExcluirClick() {
    const QModelIndex i = gridTelefones->currentIndex();
    if (!i.isValid() || i.row() >= telefones_.rowCount()) return;
    const QString fone = telefones_.value(i.row(), QStringLiteral("FONE")).toString();
    if (!ui::dialogs().question(QStringLiteral("Cadastro de Telefones"),
                                QStringLiteral("Deseja deletar o número ") + fone + u'?'))
        return;
    clientes::excluiFone(App::instance().db(), telefones_.key(i.row()));
    recarrega();
}

void TfrmClientesFones::btFecharJanelaClick() {
    closeForm();
}

} // namespace kolva
