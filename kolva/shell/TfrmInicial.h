#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/system/process.h"
#include "kolva/platform/ui/form.h"
#include "kolva/platform/ui/keyboard.h"
#include "kolva/platform/ui/upper_edit.h"
#include "kolva/shell/configuracoes.h"
#include "kolva/shell/email.h"
#include "kolva/shell/session.h"
#include <QAction>
#include <QBoxLayout>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <vector>

namespace kolva::ui {
class ListaContasView;
}

namespace kolva {

// The main window: menus, buttons and keys into every other window, the `config` row, the
// cash-book access and register opening, and the due-bills panel.
class TfrmInicial : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmInicial(QWidget* parent = nullptr);
    ~TfrmInicial() override;

    // The `config` row that the whole program reads.
    shell::ConfigRow QueryConfig;
    // Mail sending of the whole program (`EnviaEmail`, the attachment list `memoAnexos`).
    EmailSender Email;
    // The application's session and connection.
    shell::Session& session() const;
    db::Connection& banco() const;

    void TituloPrograma();
    // A settings page was saved: the `config` copy and the title are read again; a save of
    // page "Geral" also sets the days field of the due-bills panel.
    void configSalva(const shell::ConfigRefresh& refresh);
    // Snapshot of the running processes (the emitter test looks at it).
    void CarregaProcessos();
    std::vector<sys::ProcessInfo> Processos;
    bool EmissorIniciado = false;

    // Login and log-off.
    void AplicaPermissoes();
    void IniciaSessao(); // everything a successful login does on this window
    void menuTrocaUsuarioClick();

    // Due-bills panel (filled by its own window code).
    void ConfirmaRecebimentosAuto();
    void VerificaContas(int dias);
    // Refills the panel with the last whole number the days edit held.
    void AtualizaContas();
    void popPagarContaClick();
    void popReceberContaClick();
    QGroupBox* panelContas;
    QLineEdit* edQuantDias;
    ui::ListaContasView* ListaContas = nullptr;

    // The class name of the sale screen, behind "PDV Caixa", "PDV Pré-Venda", F3 and F4.
    static constexpr const char* SaleScreen = "TfrmPDV";
    // Window entries: the window with that class name, nullptr while it does not exist (an
    // entry is enabled only while its window exists).
    ui::Form* janela(const char* className) const;
    // Shows a window in its normal state; false when it does not exist.
    bool MostraJanela(const char* className, bool normalState = true);

    // Sale screen entry, mode "C" or "P": register and station checks, then the sale screen.
    void btPDVCaixaClick();
    void btPDVPreVendaClick();
    void AbrePDV(const QString& modo);

    // Cash-book access and register opening.
    void menuLivroCaixaClick();
    void btLivroCaixaClick();
    void btOkCaixaClick();
    // The register-opening panel at its place in front, its amount empty and focused (the
    // cash-book panel hidden): after a log-in that found no open register, or a close that
    // left open sales.
    void MostraAberturaCaixa();
    void btCancelCaixaClick();
    void btAbrirCaixaClick();
    void btCancelarAbrirCaixaClick();
    // Hands an open register over to the cash book.
    void AbreLivroCaixa();

    QMenuBar* MainMenu;
    QAction* menuTrocaUsuario;
    QAction* menuLivroCaixa;
    QAction* action(const QString& name) const { return actions_.value(name); }
    QPushButton* btCadProdutos;
    QPushButton* btEntradaEstoque;
    QPushButton* btLivroCaixa;
    QPushButton* btPDVCaixa;
    QPushButton* btPDVPreVenda;
    QPushButton* btRelMovimento;
    QPushButton* btRelProdCons;
    QWidget* panelBotoes;
    QGroupBox* panelAtalhos;
    QLabel* imgLogo;
    QStatusBar* StatusBar1;
    QLabel* lbUsuarioLogado;

    QGroupBox* panelCaixa;
    ui::UpperEdit* edLoginCaixa;
    ui::UpperEdit* edSenhaCaixa;
    QPushButton* btOkCaixa;
    QPushButton* btCancelCaixa;
    ui::QwertyPad* tecladoCaixa;

    QGroupBox* panelAbrirCaixa;
    ui::UpperEdit* txtValorInicialCaixa;
    QPushButton* btAbrirCaixa;
    QPushButton* btCancelarAbrirCaixa;
    ui::QwertyPad* tecladoAbrirCaixa;

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QString name;
        const char* window; // class name of the window it shows; nullptr when it shows none
    };
    void criaMenus();
    void criaBotoes();
    void criaPaineisCaixa();
    void criaPainelContas();
    void montaListaContas(QBoxLayout* layout);
    int diasContas_ = 10;
    QAction* entrada(QMenu* menu, const char* name, const QString& caption, const char* window);
    QPushButton* botao(const char* name, const QString& caption, const char* window);
    void posiciona();
    // A cash-book panel at its place, moved as far as needed to stay whole in the window.
    void colocaPainel(QWidget* panel);
    void entradaPDV(const QString& modo);
    // Enables each entry when its window exists and the session allows it.
    void atualizaEntradas();

    QWidget* client_;
    QHash<QString, QAction*> actions_;
    QHash<QString, QPushButton*> buttons_;
    std::vector<Entry> entries_;
    std::vector<std::pair<QLabel*, const char*>> atalhos_; // key hints and the window of each key
};

} // namespace kolva
