#pragma once
#include "kolva/platform/ui/form.h"
#include "kolva/platform/ui/keyboard.h"
#include "kolva/shell/verifica_usuario.h"
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace kolva {

// The supervisor pad: a user of the list types a password; an administrator or a user allowed
// to cancel authorises the pending cancellation, which the sale screen then carries out.
class TfrmVerificaUsuario : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmVerificaUsuario(QWidget* parent = nullptr);

    // "REMOVERITEM" or "CANCELARVENDA"; set by the sale screen before showing the pad.
    QString OperacaoPendente;

    QLabel* lbTitulo;
    QLabel* lbMarca;
    QListWidget* lvUsuarios;
    QLineEdit* edSenha;
    QPushButton* btDigitos[10];
    QPushButton* btLimpar;
    QPushButton* btEnter;
    QPushButton* btSair;
    QPushButton* btFechar;
    ui::QwertyPad* teclado;

    // The users listed, in the list's order.
    const QVector<shell::UsuarioSupervisor>& usuarios() const { return usuarios_; }
    void btEnterClick();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void executaOperacao();
    QVector<shell::UsuarioSupervisor> usuarios_;
};

} // namespace kolva
