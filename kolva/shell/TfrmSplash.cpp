#include "kolva/shell/TfrmSplash.h"
#include "kolva/app/app.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/ui/placement.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/shell/TfrmInicial.h"
#include "kolva/shell/login.h"
#include "kolva/shell/setup_ini.h"
#include "kolva/shell/startup.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>
#include <stdexcept>

namespace kolva {

TfrmSplash::TfrmSplash(QWidget* parent) : ui::Form(parent) {
    setObjectName(QStringLiteral("frmSplash"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("Kolva"));

    imgInicial = new QLabel(this);
    imgInicial->setObjectName(QStringLiteral("imgInicial"));
    imgInicial->setMinimumSize(480, 240);
    imgInicial->setAlignment(Qt::AlignCenter);
    imgInicial->setScaledContents(false);

    lbVersao = new QLabel(this);
    lbVersao->setObjectName(QStringLiteral("lbVersao"));

    auto* lbLogin = new QLabel(QStringLiteral("Login"), this);
    edLogin = new ui::UpperEdit(this);
    edLogin->setObjectName(QStringLiteral("edLogin"));
    edLogin->setMaxLength(10);
    auto* lbSenha = new QLabel(QStringLiteral("Senha"), this);
    edSenha = new ui::UpperEdit(this);
    edSenha->setObjectName(QStringLiteral("edSenha"));
    edSenha->setEchoMode(QLineEdit::Password);
    edSenha->setMaxLength(50);

    btLogar = ui::makeButton(this, "btLogar", QStringLiteral("Logar"));
    btCancelar = ui::makeButton(this, "btCancelar", QStringLiteral("Cancelar"));
    btAcessoTouch = ui::makeButton(this, "btAcessoTouch", QStringLiteral("Acesso Touch"));

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    lbCarregando = new QLabel(this);
    lbCarregando->setObjectName(QStringLiteral("lbCarregando"));

    auto* fields = new QVBoxLayout;
    fields->addWidget(lbLogin);
    fields->addWidget(edLogin);
    fields->addWidget(lbSenha);
    fields->addWidget(edSenha);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btLogar);
    buttons->addWidget(btCancelar);
    buttons->addWidget(btAcessoTouch);
    fields->addLayout(buttons);
    fields->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(imgInicial, 1);
    top->addLayout(fields);

    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addWidget(lbVersao);
    root->addWidget(ProgressBar1);
    root->addWidget(lbCarregando);

    Teclado = new ui::KeyboardWindow(this);
    Teclado->hide();

    setMouseTracking(true);
    imgInicial->setMouseTracking(true);
    onClick(btLogar, [this] { btLogarClick(); });
    onClick(btCancelar, [this] { btCancelarClick(); });
    onClick(btAcessoTouch, [this] { btAcessoTouchClick(); });
    connect(edLogin, &QLineEdit::returnPressed, this, [this] { edSenha->setFocus(); });
    connect(edSenha, &QLineEdit::returnPressed, this, [this] { ui::guarded([this] { btLogarClick(); }); });
}

TfrmSplash::~TfrmSplash() {
    if (App::exists()) App::instance().db().setErrorHandler({});
}

void TfrmSplash::setProgress(int value) {
    ProgressBar1->setValue(value);
}

void TfrmSplash::FormCreate() {
    instance_ = std::make_unique<sys::SingleInstance>(QStringLiteral("Kolva"));
    if (!instance_->acquire()) {
        ui::dialogs().warning(QStringLiteral("Sistema Kolva"),
                              QStringLiteral("O Kolva já está aberto, não é possível abrir mais de uma "
                                             "instância do sistema!"));
        BancoPronto = false;
        return;
    }

    App& app = App::instance();
    StartupValues& startup = app.startup();
    startup.VersaoSistema = QString::fromLatin1(shell::VersaoSistemaAtual);
    lbVersao->setText(QStringLiteral("V-") + startup.VersaoSistema);

    QString error;
    const auto ini = shell::readSetupIni(app.programFolder(), &error);
    if (!ini) {
        ui::dialogs().error(QStringLiteral("Kolva"), error);
        BancoPronto = false;
        return;
    }
    startup.IniCaminhoCupomFiscal = ini->caminhoCupomFiscal;
    startup.IniModeloFiscal = ini->modeloFiscal;
    startup.IniTipoF = ini->tipoF;

    db::Connection& banco = app.db();
    watchConnection();
    BancoPronto = true;
    try {
        banco.open({ini->server, QString::fromLatin1(shell::DatabaseName),
                    QString::fromLatin1(shell::DatabaseUser), QString::fromLatin1(shell::DatabasePassword),
                    3});
    } catch (const db::DbError& e) {
        BancoPronto = false;
        if (!shell::isDatabaseServiceError(e)) {
            const auto failure = shell::connectionFailureMessage(e);
            ui::dialogs().error(failure.caption, failure.text);
        }
        return;
    }

    // A value that cannot be written is reported; the start goes on.
    ui::guarded([&app] { shell::writeRegistryDefaults(app.settings()); });
}

void TfrmSplash::watchConnection() {
    App::instance().db().setErrorHandler([this](const db::DbError& e) { return bancoError(e); });
}

void TfrmSplash::FormShow() {
    if (App::instance().db().isOpen()) CarregaImagemInicial();
}

void TfrmSplash::CarregaImagemInicial() {
    db::Query q(App::instance().db(), "select TIPOIMAGE,FOTOINI from config;");
    q.exec();
    if (q.isEmpty()) return;
    const QString tipo = q.str(QStringLiteral("TIPOIMAGE"));
    const char* format = nullptr;
    if (tipo == QLatin1String("jpg") || tipo == QLatin1String("JPG"))
        format = "JPG";
    else if (tipo == QLatin1String("bmp") || tipo == QLatin1String("BMP"))
        format = "BMP";
    if (!format) return;
    QPixmap picture;
    if (!picture.loadFromData(q.bytes(QStringLiteral("FOTOINI")), format))
        throw std::runtime_error("Imagem inicial inválida.");
    imgInicial->setPixmap(picture);
}

void TfrmSplash::AtualizaBotaoLogar() {
    btLogar->setEnabled(!edLogin->text().isEmpty() && !edSenha->text().isEmpty());
}

bool TfrmSplash::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::KeyRelease && watched == edSenha) ||
        (event->type() == QEvent::MouseMove && watched == imgInicial))
        AtualizaBotaoLogar();
    return ui::Form::eventFilter(watched, event);
}

void TfrmSplash::btLogarClick() {
    if (ProgressBar1->value() != 100) return;
    App& app = App::instance();
    app.session().PodeAbrirCaixa = true;
    const auto usuario = shell::ProcuraUsuario(app.db(), edLogin->text(), edSenha->text());
    if (!usuario) {
        ui::dialogs().message(QStringLiteral("Usuario ou Senha Incorretos, por favor tente novamente"));
        edLogin->setFocus();
        return;
    }
    app.session() = shell::AbreSessao(app.db(), *usuario, sys::computerName());
    hide();
    Teclado->hide();
    if (auto* inicial = app.form<TfrmInicial>()) inicial->IniciaSessao();
}

void TfrmSplash::btCancelarClick() {
    if (!ui::dialogs().question(QStringLiteral("Fechamento Sistema"),
                                QStringLiteral("Deseja realmente fechar o Programa?")))
        return;
    App::instance().db().close();
    QCoreApplication::exit(0);
}

void TfrmSplash::btAcessoTouchClick() {
    Teclado->adjustSize();
    Teclado->show();
    ui::placeWithinScreen(*Teclado, QPoint(x() - 50, height() + 300));
    edLogin->setFocus();
}

void TfrmSplash::mouseMoveEvent(QMouseEvent* event) {
    AtualizaBotaoLogar();
    ui::Form::mouseMoveEvent(event);
}

bool TfrmSplash::bancoError(const db::DbError& e) {
    if (!shell::isDatabaseServiceError(e)) return false;
    if (ending_) return true; // told once; the program is ending
    ending_ = true;
    // The program stops: nothing runs against the database from here on, not even while the box
    // waits or after the server is back.
    App::instance().db().refuseFurther();
    // A write that may have been saved is told first, so that it is checked after the restart.
    if (!e.lostWrite().isEmpty()) ui::dialogs().error(QString(), e.lostWrite());
    const auto failure = shell::connectionFailureMessage(e);
    ui::dialogs().warning(failure.caption, failure.text);
    BancoPronto = false;
    QApplication::exit(1);
    return true;
}

} // namespace kolva
