#include "kolva/shell/TfrmPermissoes.h"
#include "kolva/app/app.h"
#include "kolva/platform/ui/widgets.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

namespace kolva {

using namespace permissoes;

namespace {
QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    return ui::makeButton(parent, name, caption);
}
} // namespace

TfrmPermissoes::TfrmPermissoes(QWidget* parent) : ui::Form(parent) {
    setObjectName(QStringLiteral("frmPermissoes"));
    setWindowTitle(QStringLiteral("Permissões de Usuários do Sistema"));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    DBGrid1 = ui::makeGrid(this, "DBGrid1", &model_);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);

    auto* grupo = new QGroupBox(QStringLiteral("Permissões"), this);
    auto* grade = new QGridLayout(grupo);
    for (int i = 0; i < NumCaixas; ++i) {
        const DefCaixa& def = permissoes::caixas()[i];
        auto* box = new QCheckBox(QString::fromUtf8(def.legenda), grupo);
        box->setObjectName(QString::fromLatin1(def.nome));
        caixas[i] = box;
        grade->addWidget(box, i % 10, i / 10);
        const auto c = static_cast<Caixa>(i);
        connect(box, &QCheckBox::clicked, this, [this, c] { ui::guarded([this, c] { CaixaClick(c); }); });
    }

    btNovo = button(this, "btNovo", QStringLiteral("Novo"));
    btConfirmar = button(this, "btConfirmar", QStringLiteral("Confirmar Permissão"));
    btCancelar = button(this, "btCancelar", QStringLiteral("Cancelar"));
    btSair = button(this, "btSair", QStringLiteral("Sair"));
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btNovo, btConfirmar, btCancelar, btSair})
        botoes->addWidget(b);

    auto* meio = new QHBoxLayout;
    meio->addWidget(DBGrid1, 1);
    meio->addWidget(grupo);
    auto* root = new QVBoxLayout(this);
    root->addLayout(meio, 1);
    root->addLayout(botoes);

    onClick(btNovo, [this] { btNovoClick(); });
    onClick(btConfirmar, [this] { btConfirmarClick(); });
    onClick(btSair, [this] { btSairClick(); });
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ui::guarded([this] { linhaMudou(); }); });
}

db::Connection& TfrmPermissoes::banco() {
    return App::instance().db();
}

void TfrmPermissoes::leLista(int manterCod) {
    model_.refresh(banco());
    const int row = manterCod ? std::max(0, model_.rowOfCod(manterCod)) : 0;
    {
        QSignalBlocker block(DBGrid1->selectionModel());
        if (model_.rowCount() > 0) DBGrid1->setCurrentIndex(model_.index(row, 0));
    }
    linhaMudou();
}

// The boxes always show the selected row, so a confirmation never writes one user's boxes
// onto another.
void TfrmPermissoes::linhaMudou() {
    const QModelIndex i = DBGrid1->currentIndex();
    if (!i.isValid()) {
        codCarregado_ = 0;
        return;
    }
    codCarregado_ = model_.cod(i.row());
    const Estado e = estadoDaLinha(model_.linha(i.row()));
    for (int c = 0; c < NumCaixas; ++c)
        caixas[c]->setChecked(e[c]);
}

void TfrmPermissoes::FormShow() {
    App::instance().centreOnMainWindow(*this);
    leLista();
}

void TfrmPermissoes::FormHide() {
    model_.clear();
    codCarregado_ = 0;
}

void TfrmPermissoes::btNovoClick() {
    leLista();
}

void TfrmPermissoes::CaixaClick(Caixa c) {
    Estado e{};
    for (int i = 0; i < NumCaixas; ++i)
        e[i] = caixas[i]->isChecked();
    aplicaVinculos(e, c);
    for (int i = 0; i < NumCaixas; ++i)
        caixas[i]->setChecked(e[i]);
}

void TfrmPermissoes::btConfirmarClick() {
    if (codCarregado_ == 0) return;
    Estado e{};
    for (int i = 0; i < NumCaixas; ++i)
        e[i] = caixas[i]->isChecked();
    gravaPermissoes(banco(), codCarregado_, e);
    leLista(codCarregado_);
    ui::dialogs().message(QStringLiteral("Permissões Aplicadas com Sucesso!"));
}

void TfrmPermissoes::btSairClick() {
    closeForm();
}

} // namespace kolva
