#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/system/system.h"
#include "kolva/platform/ui/form.h"
#include "kolva/platform/ui/keyboard.h"
#include "kolva/platform/ui/upper_edit.h"
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <memory>

namespace kolva {

// The login form: created first; opens the application's connection and reads the start-up
// values into the application context.
class TfrmSplash : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* parent = nullptr);
    ~TfrmSplash() override;

    // The creation steps: single instance, version, "Setup.ini", the connection and the
    // station defaults. BancoPronto tells whether the start may go on.
    void FormCreate();
    // Attaches the database-service messages to the application's connection for the whole run:
    // an unreachable server or a missing database is told once and ends the program.
    void watchConnection();

    bool BancoPronto = false;

    ui::UpperEdit* edLogin;
    ui::UpperEdit* edSenha;
    QPushButton* btLogar;
    QPushButton* btCancelar;
    QPushButton* btAcessoTouch;
    QLabel* imgInicial;
    QLabel* lbVersao;
    QProgressBar* ProgressBar1;
    QLabel* lbCarregando;

    // Progress of the start; the login waits for 100.
    void setProgress(int value);

    void btLogarClick();
    void btCancelarClick();
    void btAcessoTouchClick();
    // The start picture from `config` (each time the form is shown).
    void CarregaImagemInicial();
    // "Logar" is enabled when both edits hold text.
    void AtualizaBotaoLogar();
    ui::KeyboardWindow* Teclado;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool bancoError(const db::DbError& error);
    std::unique_ptr<sys::SingleInstance> instance_;
    bool ending_ = false;
};

} // namespace kolva
