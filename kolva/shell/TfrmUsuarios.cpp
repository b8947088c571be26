#include "kolva/shell/TfrmUsuarios.h"
#include "kolva/app/app.h"
#include "kolva/platform/ui/picture.h"
#include "kolva/platform/ui/widgets.h"
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QVBoxLayout>

namespace kolva {

namespace {
const QString ModoInclusao = QStringLiteral("INCLUSAO");
const QString ModoAlteracao = QStringLiteral("ALTERACAO");

ui::UpperEdit* edit(QWidget* parent, const char* name, int maxLength) {
    return ui::makeEdit<ui::UpperEdit>(parent, name, maxLength);
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    return ui::makeButton(parent, name, caption);
}
} // namespace

TfrmUsuarios::TfrmUsuarios(QWidget* parent) : ui::Form(parent) {
    setObjectName(QStringLiteral("frmUsuarios"));
    setWindowTitle(QStringLiteral("Cadastro de Usuários do Sistema"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setEnterMovesFocus(true);

    DBGrid1 = ui::makeGrid(this, "DBGrid1", &model_);
    DBGrid1->horizontalHeader()->setSectionResizeMode(usuarios::UsuariosModel::colNome, QHeaderView::Stretch);

    auto* grupo = new QGroupBox(QStringLiteral("Dados do Usuário"), this);
    edNome = edit(grupo, "edNome", 50);
    edComissao = edit(grupo, "edComissao", 10);
    edDescMax = edit(grupo, "edDescMax", 10);
    edLogin = edit(grupo, "edLogin", 10);
    edSenha = edit(grupo, "edSenha", 50);
    edSenha->setEchoMode(QLineEdit::Password);
    edSenhaAtual = edit(grupo, "edSenhaAtual", 50);
    edSenhaAtual->setEchoMode(QLineEdit::Password);
    lbSenha = new QLabel(QStringLiteral("Senha:"), grupo);
    lbSenhaAtual = new QLabel(QStringLiteral("Senha Atual:"), grupo);
    cbNivel = new QComboBox(grupo);
    cbNivel->setObjectName(QStringLiteral("cbNivel"));
    cbNivel->addItems({usuarios::NivelAdminTexto, usuarios::NivelFuncTexto});
    imgUsuario = new QLabel(grupo);
    imgUsuario->setObjectName(QStringLiteral("imgUsuario"));
    imgUsuario->setFixedSize(48, 48);
    imgUsuario->setFrameShape(QFrame::Box);
    imgUsuario->setToolTip(QStringLiteral("Usuário 48x48"));
    btFoto = button(grupo, "btFoto", QStringLiteral("Foto"));
    btFoto->setToolTip(QStringLiteral("Tamanho da imagem deve ter no maximo 48x48 no formato png"));

    auto* percentual = new QHBoxLayout;
    percentual->addWidget(edComissao);
    percentual->addWidget(new QLabel(QStringLiteral("%"), grupo));
    auto* desconto = new QHBoxLayout;
    desconto->addWidget(edDescMax);
    desconto->addWidget(new QLabel(QStringLiteral("%"), grupo));

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Nome:"), edNome);
    campos->addRow(QStringLiteral("Comissão:"), percentual);
    campos->addRow(QStringLiteral("Desconto Máx:"), desconto);
    campos->addRow(QStringLiteral("Login:"), edLogin);
    campos->addRow(lbSenha, edSenha);
    campos->addRow(lbSenhaAtual, edSenhaAtual);
    campos->addRow(QStringLiteral("Nível:"), cbNivel);
    auto* foto = new QVBoxLayout;
    foto->addWidget(imgUsuario);
    foto->addWidget(btFoto);
    foto->addStretch();
    auto* dados = new QHBoxLayout(grupo);
    dados->addLayout(campos, 1);
    dados->addLayout(foto);

    btNovo = button(this, "btNovo", QStringLiteral("Novo"));
    btEditar = button(this, "btEditar", QStringLiteral("Editar"));
    btExcluir = button(this, "btExcluir", QStringLiteral("Excluir"));
    btConfirmar = button(this, "btConfirmar", QStringLiteral("Confirmar Inclusão"));
    btCancelar = button(this, "btCancelar", QStringLiteral("Cancelar"));
    btSair = button(this, "btSair", QStringLiteral("Sair"));
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btNovo, btEditar, btExcluir, btConfirmar, btCancelar, btSair})
        botoes->addWidget(b);

    StatusBar1 = ui::makeStatusBar(this);

    auto* root = new QVBoxLayout(this);
    root->addWidget(DBGrid1, 1);
    root->addWidget(grupo);
    root->addLayout(botoes);
    root->addWidget(StatusBar1);

    lbSenhaAtual->hide();
    edSenhaAtual->hide();
    Modo = ModoInclusao;

    onClick(btNovo, [this] { btNovoClick(); });
    onClick(btCancelar, [this] { btNovoClick(); });
    onClick(btEditar, [this] { btEditarClick(); });
    onClick(btFoto, [this] { btFotoClick(); });
    onClick(btConfirmar, [this] { btConfirmarClick(); });
    onClick(btExcluir, [this] { btExcluirClick(); });
    onClick(btSair, [this] { btSairClick(); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { ui::guarded([this] { btEditarClick(); }); });
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ui::guarded([this] { linhaMudou(); }); });
}

db::Connection& TfrmUsuarios::banco() {
    return App::instance().db();
}

void TfrmUsuarios::MostraTotalCadastrado() {
    StatusBar1->showMessage(QStringLiteral("Total Cadastrado(a)s: ") + QString::number(model_.rowCount()));
}

int TfrmUsuarios::linhaAtual() const {
    const QModelIndex i = DBGrid1->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TfrmUsuarios::leLista() {
    model_.refresh(banco());
    {
        QSignalBlocker block(DBGrid1->selectionModel());
        if (model_.rowCount() > 0) DBGrid1->setCurrentIndex(model_.index(0, 0));
    }
    linhaMudou();
}

// The selected user changed: its picture is shown and a photo chosen before is forgotten,
// so it can never be stored on another user.
void TfrmUsuarios::linhaMudou() {
    arquivoFoto_.clear();
    const int row = linhaAtual();
    if (row < 0) {
        imgUsuario->clear();
        return;
    }
    const QByteArray& image = model_.linha(row).image;
    ui::showPicture(imgUsuario, image.isEmpty() ? usuarios::fotoPadrao() : image);
}

void TfrmUsuarios::FormShow() {
    App::instance().centreOnMainWindow(*this);
    lbSenhaAtual->hide();
    edSenhaAtual->hide();
    lbSenha->setText(QStringLiteral("Senha:"));
    btConfirmar->setText(QStringLiteral("Confirmar Inclusão"));
    leLista();
    edNome->clear();
    edComissao->clear();
    Modo = ModoInclusao;
    codEditado_ = 0;
}

void TfrmUsuarios::btNovoClick() {
    lbSenhaAtual->hide();
    edSenhaAtual->hide();
    lbSenha->setText(QStringLiteral("Senha:"));
    Modo = ModoInclusao;
    codEditado_ = 0;
    btConfirmar->setText(QStringLiteral("Confirmar Inclusão"));
    for (QLineEdit* e : {edNome, edComissao, edDescMax, edLogin, edSenha, edSenhaAtual})
        e->clear();
    cbNivel->setCurrentIndex(cbNivel->findText(usuarios::NivelAdminTexto));
    leLista();
}

void TfrmUsuarios::btEditarClick() {
    const int row = linhaAtual();
    if (row < 0) return;
    const usuarios::UsuariosModel::Linha& l = model_.linha(row);
    lbSenhaAtual->show();
    edSenhaAtual->show();
    lbSenha->setText(QStringLiteral("Nova Senha:"));
    Modo = ModoAlteracao;
    btConfirmar->setText(QStringLiteral("Confirmar Alteração"));
    edNome->setText(l.nome);
    edComissao->setText(model_.index(row, usuarios::UsuariosModel::colComissao).data().toString());
    edDescMax->setText(model_.index(row, usuarios::UsuariosModel::colDescMax).data().toString());
    edLogin->setText(l.login);
    const int nivel = cbNivel->findText(usuarios::textoDoNivel(l.nivel));
    if (nivel >= 0) cbNivel->setCurrentIndex(nivel);
    codEditado_ = l.cod;
    nomeEditado_ = l.nome;
    loginEditado_ = l.login;
    editadoSemFoto_ = l.image.isEmpty();
}

void TfrmUsuarios::btFotoClick() {
    const QString arquivo =
        ui::dialogs().openFileName(this, QStringLiteral("Foto do Usuário"), QStringLiteral("PNG (*.png)"));
    if (arquivo.isEmpty()) return;
    QImage image;
    if (!image.load(arquivo, "PNG")) {
        ui::dialogs().message(QStringLiteral("O arquivo escolhido não é uma imagem PNG válida!"));
        return;
    }
    imgUsuario->setPixmap(QPixmap::fromImage(image));
    arquivoFoto_ = arquivo;
}

void TfrmUsuarios::preencheDados(usuarios::DadosUsuario& dados) {
    dados.nome = edNome->text().trimmed();
    dados.login = edLogin->text();
    dados.senha = edSenha->text();
    dados.nivel = usuarios::nivelDaLista(cbNivel->currentText());
    dados.comissao = usuarios::lerPercentual(edComissao->text());
    if (!edDescMax->text().trimmed().isEmpty()) dados.descMax = usuarios::lerPercentual(edDescMax->text());
}

void TfrmUsuarios::btConfirmarClick() {
    if (edNome->text().trimmed().isEmpty() || edComissao->text().isEmpty() || edLogin->text().isEmpty() ||
        edSenha->text().isEmpty()) {
        ui::dialogs().message(QStringLiteral("Preencha Todos os Campos!"));
        return;
    }
    usuarios::DadosUsuario dados;
    preencheDados(dados);
    if (Modo == ModoAlteracao)
        confirmaAlteracao(dados);
    else
        confirmaInclusao(dados);
}

namespace {
QByteArray lePng(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Não foi possível ler o arquivo de imagem %1.").arg(arquivo).toStdString());
    return f.readAll();
}
} // namespace

bool TfrmUsuarios::avisaRepetido(usuarios::Gravacao r, const QString& caption) {
    if (r == usuarios::Gravacao::NomeExiste)
        ui::dialogs().warning(caption, QStringLiteral("NOME existente no banco de dados!"));
    else if (r == usuarios::Gravacao::LoginExiste)
        ui::dialogs().warning(caption, QStringLiteral("LOGIN existente no banco de dados!"));
    return r != usuarios::Gravacao::Gravado;
}

void TfrmUsuarios::confirmaInclusao(const usuarios::DadosUsuario& dados) {
    const QString caption = QStringLiteral("Cadastro");
    if (usuarios::DadosExistemUsuarios(banco(), usuarios::Campo::Nome, dados.nome)) {
        ui::dialogs().warning(caption, QStringLiteral("NOME existente no banco de dados!"));
        return;
    }
    if (usuarios::DadosExistemUsuarios(banco(), usuarios::Campo::Login, dados.login)) {
        ui::dialogs().warning(caption, QStringLiteral("LOGIN existente no banco de dados!"));
        return;
    }
    if (!ui::dialogs().confirm(QStringLiteral("Deseja Confirmar a Inclusão?"))) return;
    const QByteArray imagem = arquivoFoto_.isEmpty() ? usuarios::fotoPadrao() : lePng(arquivoFoto_);
    // Another station may have taken the name or the login since the check above.
    const usuarios::Gravacao r = usuarios::incluiUsuario(banco(), dados, imagem);
    if (avisaRepetido(r, caption)) return;
    arquivoFoto_.clear();
    // The window shows the new state before the message.
    btNovoClick();
    ui::dialogs().message(QStringLiteral("Cadastro Incluso com Sucesso"));
}

void TfrmUsuarios::confirmaAlteracao(const usuarios::DadosUsuario& dados) {
    const QString caption = QStringLiteral("Alteração de Cadastro");
    if (dados.nome != nomeEditado_ &&
        usuarios::DadosExistemUsuarios(banco(), usuarios::Campo::Nome, dados.nome)) {
        ui::dialogs().warning(caption, QStringLiteral("NOME existente no banco de dados!"));
        return;
    }
    if (dados.login != loginEditado_ &&
        usuarios::DadosExistemUsuarios(banco(), usuarios::Campo::Login, dados.login)) {
        ui::dialogs().warning(caption, QStringLiteral("LOGIN existente no banco de dados!"));
        return;
    }
    if (edSenhaAtual->text() != usuarios::senhaDoUsuario(banco(), codEditado_)) {
        ui::dialogs().message(QStringLiteral("Senha Atual Inválida!"));
        return;
    }
    if (!ui::dialogs().confirm(QStringLiteral("Deseja Confirmar a Alteração?"))) return;
    std::optional<QByteArray> imagem;
    if (!arquivoFoto_.isEmpty())
        imagem = lePng(arquivoFoto_);
    else if (editadoSemFoto_)
        imagem = usuarios::fotoPadrao();
    const usuarios::Gravacao r = usuarios::alteraUsuario(
        banco(), codEditado_, dados, imagem, dados.nome != nomeEditado_, dados.login != loginEditado_);
    if (avisaRepetido(r, caption)) return;
    arquivoFoto_.clear();
    btNovoClick(); // hides the current password, resets the label and reads the list again
    ui::dialogs().message(QStringLiteral("Dados Alterados com Sucesso"));
}

void TfrmUsuarios::btExcluirClick() {
    const int row = linhaAtual();
    if (row < 0) return;
    const int cod = model_.linha(row).cod;
    if (!ui::dialogs().confirm(QStringLiteral("Deseja Realmente Excluir?"))) return;
    usuarios::excluiUsuario(banco(), cod);
    leLista();
    ui::dialogs().message(QStringLiteral("Dados Excluidos com Sucesso"));
}

void TfrmUsuarios::btSairClick() {
    closeForm();
}

} // namespace kolva
