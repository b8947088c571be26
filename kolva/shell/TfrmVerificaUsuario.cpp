/*
 * Builds and runs the supervisor pad. The constructor lays out an icon list of users, a password
 * field with a numeric keypad beside it and an on-screen QWERTY pad below, all typing into
 * edSenha. FormShow reloads the supervisor users from the application's database each time the pad
 * is shown. Enter, from its button or the Return key, checks the selected user's password with
 * shell::autorizaCancelamento, and only an authorised check makes executaOperacao run
 * OperacaoPendente on the open sale screen.
 */
#include "kolva/shell/TfrmVerificaUsuario.h"
#include "kolva/app/app.h"
#include "kolva/platform/ui/picture.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/sale/TfrmPDV.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace kolva {

TfrmVerificaUsuario::TfrmVerificaUsuario(QWidget* parent) : ui::Form(parent) {
    setObjectName(QStringLiteral("frmVerificaUsuario"));
    setWindowTitle(QStringLiteral("Verificação de Usuário"));
    // A frameless dialog kept above other windows; application modality blocks the rest of the
    // program until the pad is closed.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);
    setKeyPreview(true);
    setStyleSheet(QStringLiteral("QDialog#frmVerificaUsuario { background-color: #E8EEF7; "
                                 "border: 2px solid #1F3A68; }"));

    lbTitulo = new QLabel(QStringLiteral("Verificação de Usuário"), this);
    lbTitulo->setObjectName(QStringLiteral("lbTitulo"));
    lbTitulo->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: #1F3A68;"));
    btFechar = ui::makeButton(this, "btFechar", QStringLiteral("X"));
    btFechar->setToolTip(QStringLiteral("Fechar Janela"));
    btFechar->setFixedSize(32, 32);

    auto* cabecalhoLista = new QLabel(QStringLiteral("Lista de Usuários do Sistema"), this);
    cabecalhoLista->setStyleSheet(QStringLiteral("font-weight: bold;"));
    lvUsuarios = new QListWidget(this);
    lvUsuarios->setObjectName(QStringLiteral("lvUsuarios"));
    lvUsuarios->setViewMode(QListView::IconMode);
    lvUsuarios->setIconSize(QSize(72, 72));
    lvUsuarios->setGridSize(QSize(110, 110));
    lvUsuarios->setMovement(QListView::Static);
    lvUsuarios->setResizeMode(QListView::Adjust);
    // Room for four 110-pixel grid cells per row plus 30 pixels: 4 × 110 + 30 = 470.
    lvUsuarios->setFixedWidth(4 * 110 + 30);
    lvUsuarios->setFocusPolicy(Qt::NoFocus);

    edSenha = ui::makeEdit(this, "edSenha", 50);
    edSenha->setEchoMode(QLineEdit::Password);
    auto* teclas = new QGridLayout;
    // Each digit button inserts its own digit at the cursor of edSenha, because `d` is captured by
    // value. With no focus, a click does not pull the cursor out of the field.
    for (int d = 0; d < 10; ++d) {
        btDigitos[d] = ui::makeButton(this, qPrintable(QStringLiteral("bt%1").arg(d)), QString::number(d));
        btDigitos[d]->setFocusPolicy(Qt::NoFocus);
        btDigitos[d]->setMinimumSize(64, 48);
        onClick(btDigitos[d], [this, d] { edSenha->insert(QString::number(d)); });
    }
    btLimpar = ui::makeButton(this, "btLimpar", QStringLiteral("Limpar"));
    btEnter = ui::makeButton(this, "btEnter", QStringLiteral("Enter"));
    btSair = ui::makeButton(this, "btSair", QStringLiteral("Sair"));
    for (QPushButton* b : {btLimpar, btEnter, btSair}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(64, 48);
    }
    // Phone-style layout: digit d goes to row (d-1)/3, column (d-1)%3, so 1 2 3 fill the top row
    // and 9 lands at row 2, column 2. Row 3 holds Limpar, 0 and Enter, and Sair spans row 4.
    for (int d = 1; d <= 9; ++d)
        teclas->addWidget(btDigitos[d], (d - 1) / 3, (d - 1) % 3);
    teclas->addWidget(btLimpar, 3, 0);
    teclas->addWidget(btDigitos[0], 3, 1);
    teclas->addWidget(btEnter, 3, 2);
    teclas->addWidget(btSair, 4, 0, 1, 3);
    onClick(btLimpar, [this] { edSenha->clear(); });
    onClick(btEnter, [this] { btEnterClick(); });
    onClick(btSair, [this] { closeForm(); });
    onClick(btFechar, [this] { closeForm(); });

    lbMarca = new QLabel(QStringLiteral("MORVIK"), this);
    lbMarca->setObjectName(QStringLiteral("lbMarca"));
    lbMarca->setAlignment(Qt::AlignCenter);
    lbMarca->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold; color: #1F3A68;"));
    // The QWERTY pad types into the same field, and its close request closes the pad like Sair
    // does.
    teclado = new ui::QwertyPad(this);
    teclado->setTarget(edSenha);
    connect(teclado, &ui::KeyPad::closeRequested, this, [this] { closeForm(); });

    auto* topo = new QHBoxLayout;
    topo->addWidget(lbTitulo, 1);
    topo->addWidget(btFechar);
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(cabecalhoLista);
    esquerda->addWidget(lvUsuarios, 1);
    auto* direita = new QVBoxLayout;
    direita->addWidget(new QLabel(QStringLiteral("Senha:"), this));
    direita->addWidget(edSenha);
    direita->addLayout(teclas);
    direita->addWidget(lbMarca);
    direita->addStretch(1);
    auto* meio = new QHBoxLayout;
    meio->addLayout(esquerda, 1);
    meio->addLayout(direita);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(topo);
    tudo->addLayout(meio, 1);
    tudo->addWidget(teclado);
    resize(900, 620);
}

void TfrmVerificaUsuario::FormShow() {
    // The password of an earlier showing is cleared, and the list is rebuilt from the database so
    // users changed since then appear.
    edSenha->clear();
    usuarios_ = shell::usuariosSupervisores(App::instance().db());
    lvUsuarios->clear();
    for (const shell::UsuarioSupervisor& u : usuarios_) {
        auto* item = new QListWidgetItem(u.LOGIN, lvUsuarios);
        item->setToolTip(u.NOME);
        // A user with no decodable picture gets a plain filled 72×72 square, the icon size, so
        // every cell looks alike.
        QPixmap p = ui::pictureFromBlob(u.IMAGE);
        if (p.isNull()) {
            p = QPixmap(72, 72);
            p.fill(QColor(0xC8, 0xD2, 0xE3));
        }
        item->setIcon(QIcon(p));
    }
    // The first user is preselected. With an empty list the row stays -1, and Enter answers with
    // the invalid-password warning.
    if (lvUsuarios->count() > 0) lvUsuarios->setCurrentRow(0);
    App::instance().centreOnMainWindow(*this);
    edSenha->setFocus();
}

bool TfrmVerificaUsuario::FormKeyDown(QKeyEvent* event) {
    // Both Return and the keypad Enter key confirm, and Escape closes like Sair. Any other key
    // answers false.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ui::guarded([this] { btEnterClick(); });
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        closeForm();
        return true;
    }
    return false;
}

void TfrmVerificaUsuario::btEnterClick() {
    ui::Dialogs& d = App::instance().dialogs();
    const int linha = lvUsuarios->currentRow();
    // No selected row, or a row beyond the loaded list, gets the same warning as a wrong password,
    // and the pad stays open.
    if (linha < 0 || linha >= usuarios_.size()) {
        d.warning(QStringLiteral("Verifica Usuário"), QStringLiteral("Senha Inválida!"));
        return;
    }
    // Only SenhaInvalida leaves the pad open, with the typed password kept for retyping. The other
    // two outcomes close the pad first.
    switch (shell::autorizaCancelamento(App::instance().db(), usuarios_[linha], edSenha->text())) {
    case shell::Autorizacao::SenhaInvalida:
        d.warning(QStringLiteral("Verifica Usuário"), QStringLiteral("Senha Inválida!"));
        return;
    case shell::Autorizacao::Autorizado:
        closeForm();
        executaOperacao();
        return;
    case shell::Autorizacao::SemPermissao:
        closeForm();
        // Any operation other than "REMOVERITEM" gets the sale-cancel wording.
        if (OperacaoPendente == QLatin1String("REMOVERITEM"))
            d.warning(QStringLiteral("Cancelamento Item"),
                      QStringLiteral("Usuário não tem permissão para cancelar item!"));
        else
            d.warning(QStringLiteral("Cancelamento Venda"),
                      QStringLiteral("Usuário não tem permissão para cancelar venda!"));
        return;
    }
}

void TfrmVerificaUsuario::executaOperacao() {
    // Without an open sale screen nothing happens. A value other than the two known operations
    // removes and cancels nothing, but btNaoConfirmaClick still runs.
    TfrmPDV* pdv = App::instance().form<TfrmPDV>();
    if (!pdv) return;
    if (OperacaoPendente == QLatin1String("REMOVERITEM"))
        pdv->RemoverItem();
    else if (OperacaoPendente == QLatin1String("CANCELARVENDA"))
        pdv->CancelarVenda();
    pdv->btNaoConfirmaClick();
}

} // namespace kolva
