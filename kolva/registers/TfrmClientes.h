#pragma once
#include "kolva/platform/ui/form.h"
#include "kolva/platform/ui/row_table_model.h"
#include "kolva/platform/ui/upper_edit.h"
#include "kolva/registers/clientes.h"
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>

namespace kolva {

// "Cadastro Clientes": the live customers (not the default one) with three searches; the
// customer pages with its first phone, picture and account block; the addresses with the
// postal-code look-up; the special prices. Writes go to the customer loaded (edits) or to the
// customer whose lists are on screen (addresses, special prices). The address and price pages
// are built in TfrmClientes_enderecos.cpp.
class TfrmClientes : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmClientes(QWidget* parent = nullptr);

    enum ColunaLista { colCod, colNome, colPessoa, colCpf, colRg, colCnpj, colIE, colEmail, colCadastro };

    QPushButton *btNovo, *btEditar, *btExcluir, *btSair, *btExportar;
    QRadioButton *rbFisica, *rbJuridica;
    QLineEdit *edCodigo, *edBuscaCpf;
    ui::UpperEdit* edBuscaNome;
    QLabel* lbBuscaCpf;
    QTableView* gridClientes;
    QStatusBar* StatusBar1;
    QTabWidget* pageClientes;
    // Dados Cliente.
    QLabel *lbDoc1, *lbDoc2;
    QLineEdit *edCpf, *edCnpj, *edDataNasc, *edDDD, *edFone, *edLimiteCredito, *edEmail;
    ui::UpperEdit *edRg, *edIE, *edNome;
    QPlainTextEdit* memoObs;
    QLabel *SemFoto, *FotoCliente;
    QPushButton *btCaptura, *btTelefones, *btCadCli, *btCancelar;
    // Outros dados.
    QCheckBox* cbContaBloqueada;
    QPlainTextEdit* memoMotivo;
    QPushButton *btCadCli2, *btCancelar2;
    // Endereços.
    QLineEdit* edCEP;
    QPushButton* btConsultaCep;
    ui::UpperEdit *edEndereco, *edNumero, *edComplemento, *edBairro, *edCidade, *edUF;
    QPlainTextEdit* memoReferencia;
    QTableView* grdEnderecos;
    QPushButton *btConfirmaEndereco, *btCancelarEndereco;
    // Valor diferenciado produtos.
    ui::UpperEdit* edProcuraProduto;
    QTableView *DBAdvGrid1, *DBAdvGrid2;
    // Export panel.
    QGroupBox* panelExport;
    QPushButton *btExportExcel, *btExportPDF, *btFecharExport;

    QString Modo; // "INCLUIR" or "ALTERAR"
    ui::RowTableModel& lista() { return lista_; }
    ui::RowTableModel& enderecos() { return enderecos_; }
    ui::RowTableModel& produtos() { return produtos_; }
    ui::RowTableModel& precos() { return precos_; }
    int codCarregado() const { return codCarregado_; }
    int codListas() const { return codListas_; }
    // The customer current in the list; 0 when none.
    int codAtual() const;

    void btNovoClick();
    void gridClientesDblClick();
    void gridClientesClickCell(int row);
    void btCadCliClick();
    void btExcluirClick();
    void btSairClick();
    void rbFisicaClick();
    void rbJuridicaClick();
    void btCapturaClick();
    void btTelefonesClick();
    void edCodigoChange();
    void edBuscaNomeChange();
    void edBuscaCpfChange();
    void edFoneKeyUp();
    void TotalClientes();
    // Addresses, special prices, look-up and export.
    void grdEnderecosDblClickCell(int row);
    void btConfirmaEnderecoClick();
    void popExcluirEnderecoSelecionadoClick();
    void edProcuraProdutoChange();
    void edProcuraProdutoKeyPress();
    void DBAdvGrid1DblClick();
    void DBAdvGrid2DblClickCell(int row);
    void btConsultaCepClick();
    void btExportarClick();
    void btExportExcelClick(bool pdf);

    // The placeholder picture stored for a customer saved without one (PNG, 88 by 88).
    static QByteArray fotoPadrao();

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    void FormShow() override;
    void FormHide() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* criaPaginaEnderecos();
    QWidget* criaPaginaPrecos();
    void ligaEnderecos();
    void limpaEnderecos();
    bool edCepKeyDown(QKeyEvent* event);
    int linhaAtual() const;
    void mostraLinha(int row);
    void mostraFoto(const QByteArray& foto);
    void carregaListas(int cod);
    QString dddPadrao() const;

    ui::RowTableModel lista_;
    ui::RowTableModel enderecos_;
    ui::RowTableModel produtos_;
    ui::RowTableModel precos_;
    int codCarregado_ = 0; // customer loaded for "ALTERAR"
    clientes::Fone foneCarregado_;
    int codListas_ = 0; // customer whose addresses and special prices are shown
    int codEnderecoCarregado_ = 0;
    QString fotoEscolhida_;
};

} // namespace kolva
