/*
 * Declares the cash book window. The public widget and model pointers are created in the
 * constructor and owned through their Qt parents. The private members carry the write, refusal and
 * failure path. codCaixa_ and totais_ are the window's only state of its own: LerCaixa sets both,
 * a successful close replaces the totals, and codCaixa() and totais() read them back. grava's
 * depois flag defaults to false, so the user is told about a refusal at once unless the write
 * comes from a grid edit still in progress.
 */
#pragma once
#include "kolva/platform/ui/form.h"
#include "kolva/platform/ui/keyboard.h"
#include "kolva/platform/ui/row_table_model.h"
#include "kolva/reports/rel_mov_caixa.h"
#include "kolva/sale/caixa_totais.h"
#include "kolva/sale/livro_caixa.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <exception>
#include <functional>

namespace kolva {

// The cash book: the user's open register, its counted amounts per payment type, its cash
// operations (supplies, withdrawals, expenses) and the close of the register.
class TfrmCaixa : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmCaixa(QWidget* parent = nullptr);

    // Reads the register into the window and works out its totals.
    void LerCaixa(int codCaixa);
    void LimparTudo();

    void btAdicionarClick();
    void btRemoverClick();
    void btConfirmarOperacaoClick();
    void btFecharCaixaClick();

    // 0 until LerCaixa has run; btFecharCaixaClick reads 0 as no register.
    int codCaixa() const { return codCaixa_; }
    const sale::LivroCaixaTotais& totais() const { return totais_; }

    QLabel* lblOperador;
    QLabel* lblDataAbertura;
    QLabel* lblHoraAbertura;
    QLabel* lbValorAbertura;
    QTableView* gridDetCaixa;
    QTableView* gridES;
    // Backs gridDetCaixa and is loaded with SqlDetCaixa by leCaixa.
    ui::RowTableModel* QueryDetCaixa;
    // Backs gridES; btRemoverClick takes the key of the line to remove from it.
    ui::RowTableModel* QueryDetCaixaES;
    QPushButton* btFecharCaixa;
    QPushButton* btAdicionar;
    QPushButton* btRemover;
    QPushButton* btAcessoTouch;
    QPushButton* btSairCaixa;

    QGroupBox* panelOperacao;
    QRadioButton* rbDinheiro;
    QRadioButton* rbCheque;
    QRadioButton* rbSaida;
    QRadioButton* rbSaidaPag;
    QRadioButton* rbEntrada;
    QLineEdit* edValor;
    QLineEdit* edObs;
    QPushButton* btConfirmarOperacao;
    QPushButton* btCancelarOperacao;

    QGroupBox* pnlFechandoCaixa;
    QProgressBar* Progress;
    ui::KeyboardWindow* Teclado;

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void progresso(int value);
    void leCaixa(int codCaixa);
    bool gravaContado(int codDetCaixa, const QVariant& valor);
    void recusa(const QString& caption, sale::EscritaCaixa r);
    void depoisDaFalha(const std::exception_ptr& falha);
    // depois queues the user message until the grid's edit has finished; gravaContado is the
    // caller that sets it.
    bool grava(const QString& caption, const std::function<sale::EscritaCaixa()>& escrita,
               bool depois = false);
    void fimDoFechamento();
    void enviaRelatorio(const reports::PageReport& relatorio, bool comItens, const QDate& data,
                        const QString& empresa, const QString& remetente);

    int codCaixa_ = 0;
    // Set by leCaixa from LivroCaixaTotais::ler, and replaced by the close's totals in
    // btFecharCaixaClick.
    sale::LivroCaixaTotais totais_;
};

} // namespace kolva
