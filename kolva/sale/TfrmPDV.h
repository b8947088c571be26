#pragma once
#include "kolva/platform/scale/scale.h"
#include "kolva/platform/ui/form.h"
#include "kolva/platform/ui/keyboard.h"
#include "kolva/platform/ui/upper_edit.h"
#include "kolva/sale/teclas_pdv.h"
#include "kolva/sale/venda.h"
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <memory>

namespace kolva {

namespace sale {
class ItensVendaModel;
class PagamentoVenda;
class PagamentosModel;
} // namespace sale

// The sale screen: shows the state of its sale (sale::Venda) and forwards the keys to it.
class TfrmPDV : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmPDV(QWidget* parent = nullptr);
    ~TfrmPDV() override;

    // The sale and its state (ModoPDV, VendaAtual, TotalVenda, ...).
    sale::Venda& venda();
    scale::Scale Balanca;

    // Item screen.
    QWidget* ParteTras;
    QLabel* panelOperador;
    QLabel* panelTipoPDV1;
    QLabel* panelCodigo;
    QLabel* panelDescricao;
    QLabel* panelQuantidade;
    QLabel* panelPreco;
    QLabel* panelPrecoTotal;
    QLabel* panelTotalPagar;
    QLabel* panelVenda;
    QGroupBox* panelImagem;
    QLabel* imgProduto;
    QGroupBox* panelCupom;
    QTableView* gridClientes;
    QGroupBox* panelAtalhos;
    QLabel* lbFecharVenda;
    QLabel* lbCancelarVenda;
    QLabel* lbTipoVenda;
    QPushButton* btAtalhoF2;
    QPushButton* btAtalhoF3;
    QPushButton* btAtalhoF4;
    QPushButton* btAtalhoF5;
    QPushButton* btAtalhoF6;
    QPushButton* btAtalhoF7;
    QPushButton* btAtalhoF8;
    QPushButton* btAtalhoF12;

    // Quantity panel.
    QGroupBox* panelAlteraQuantidade;
    ui::UpperEdit* edQuant;
    ui::NumericPad* tecladoQuant;
    QPushButton* btOKQuant;
    QPushButton* btSairQuant;

    // Overlays that the pre-sale, cancellation and customer code fill.
    QGroupBox* panelConfirmaPreVenda;
    QLabel* lbConfirmaTexto;
    QPushButton* btSimConfirma;
    QPushButton* btNaoConfirma;
    QGroupBox* panelNumPrevenda;
    QPushButton* btImprimirNumPrevenda;
    QPushButton* btSairNumPrevenda;
    QGroupBox* panelPreVendas;
    QLineEdit* edNumPreVenda;
    QPushButton* btConfirmaImportacao;
    QPushButton* btFecharPreVendas;
    QGroupBox* panelCliente;
    QPushButton* btFecharCliente;

    // Payment screen (filled by the payment code).
    QWidget* panelPagamento;
    QLabel* panelTipoPDV2;
    QListWidget* listPagamentos;
    // (TfrmPDV_pagamento.cpp)
    QLabel* lbPagamento;
    QListWidget* listDescontos;
    QLineEdit* edPagDisplayValor;
    QPushButton* btPagNumero[10];
    QPushButton* btPagVirgula;
    QPushButton* btPagEnter;
    QPushButton* btPagLimpar;
    QPushButton* btPagFinalizar;
    QTableView* gridBalcaoPagamentos;
    QLabel* lbPagTotalProd;
    QLabel* lbPagDescontos;
    QLabel* lbPagTotalPago;
    QLabel* lbPagSomaPagamentos;
    QLabel* lbPagTotalRestante;
    QLabel* lbTroco;

    // The payments and the finish of the open sale.
    sale::PagamentoVenda& pagamento();
    void btPagEnterClick();
    void btPagFinalizarClick();
    void btPagLimparClick();
    void gridBalcaoPagamentosDblClick(const QModelIndex& index);
    void listPagamentosItemSelect();
    void listDescontosItemSelect();
    void MovePagamento(const QString& direcao);
    void AtualizaValores();
    // Completes the finishes left pending by an earlier run (their documents, once).
    void concluiFinalizacoesPendentes();

    void PreparaPDV();
    // Asked for again by the main window while it shows (behind another window or minimised).
    // In the same mode the sale under way goes on, on the item screen; in the other mode the
    // screen starts as when it is shown, with that mode's open sale (the one it leaves stays
    // open for its own mode).
    void reexibe(bool outroModo);
    // Adds the product to the sale and shows it (also the price lookup's entry).
    bool InserirItem(const sale::Produto& produto, const QString& codigo, const QString& quantidade);
    void RecuperaUltimaVenda(const QString& origem);
    // Shows the sale's state: captions, item list, wholesale button, payment screen.
    void mostraEstado();
    // The entry as it stands: captions, picture and item list (before a box or a print, while
    // an entry is under way).
    void mostraPaineis();

    void btOKQuantClick();
    void btSairQuantClick();
    void btNaoConfirmaClick();
    void btSimConfirmaClick();
    void btSairNumPrevendaClick();

    // Cancellations, pre-sales and the customer (TfrmPDV_cancelamento.cpp, TfrmPDV_prevenda.cpp,
    // TfrmPDV_cliente.cpp).
    void RemoverItem();
    void CancelarVenda();
    void btImprimirNumPrevendaClick();
    void abrePreVendas();
    void edNumPreVendaEnter();
    void gridPreVendasClickCell(int row);
    void btConfirmaImportaClick();
    void abreCliente();
    void rbCNPJClick();
    void edDadosChange();
    void btConfirmaClienteClick();
    void abreConsultaPreco();
    QLabel* lbNumeroPreVenda = nullptr;
    QTableView* gridPreVendas = nullptr;
    QTableView* gridDetPreVendas = nullptr;
    QRadioButton* rbCNPJ = nullptr;
    QRadioButton* rbCPF = nullptr;
    QRadioButton* rbNome = nullptr;
    QLabel* lbTipoProcura = nullptr;
    ui::UpperEdit* edDados = nullptr;
    QTableView* gridListaClientes = nullptr;
    QPushButton* btConfirmaCliente = nullptr;
    // A touch on a key button acts as that key pressed on this window.
    void pressionaTecla(int qtKey);

    // What the screen shows, for the key map.
    sale::TelaPDV tela() const;

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;
    // F10: taken here alone, so it never reaches FormKeyDown nor opens a menu.
    void FormShortCut();
    bool FormKeyPress(QKeyEvent* event);
    void resizeEvent(QResizeEvent* event) override;
    void FormResize();

private:
    enum class Confirmacao { Nenhuma, FechaPreVenda, CancelaItem, CancelaVenda, ImportaPreVenda };
    // Shows the sale when the scope ends (the payment screen while paying), also when an action
    // failed: the failure's box then comes over what the tables hold.
    struct MostraAoFim {
        TfrmPDV& tela;
        ~MostraAoFim() { tela.mostraPagamento(); }
    };
    void criaParteTras();
    void criaAtalhos();
    void criaPaineis();
    void executa(sale::Acao acao);
    void confirma(Confirmacao tipo, const QString& caption, const QString& texto);
    void centraliza(QWidget* panel);
    void ajustaColunas();
    void AbrePagamento();
    void VoltaPagamento();
    void mostraPagamentos();
    void simCancelamento(Confirmacao tipo);
    void simFechaPreVenda();
    void simImportaPreVenda();
    void criaPaineisPreVenda();
    void criaPainelCliente();
    void carregaPreVendas();
    // The import panel again after a failed import: the list read again, the number typed kept.
    void reabrePreVendas(int cod);
    void carregaDetPreVenda();
    void escolheCliente(int row);

    // Payment screen (TfrmPDV_pagamento.cpp).
    void criaPagamento();
    void abrePainelPagamento();
    void teclaPagamento(sale::Acao acao, int vk);
    void mostraPagamento();
    std::unique_ptr<sale::PagamentoVenda> pagamento_;
    sale::PagamentosModel* pagamentos_ = nullptr;

    std::unique_ptr<sale::VendaAvisos> avisos_;
    std::unique_ptr<sale::Venda> venda_;
    sale::ItensVendaModel* itens_ = nullptr;
    Confirmacao confirmacao_ = Confirmacao::Nenhuma;
    QByteArray imagemMostrada_;
    bool imagemCarregada_ = false;
    QStandardItemModel* preVendas_ = nullptr;
    QStandardItemModel* detPreVendas_ = nullptr;
    QStandardItemModel* clientes_ = nullptr;
    bool clienteMudando_ = false; // the panel rewrites the search text or the chosen button itself
};

} // namespace kolva
