#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/ui/form.h"
#include "kolva/platform/ui/key_combo.h"
#include "kolva/platform/ui/number_edit.h"
#include "kolva/platform/ui/row_table_model.h"
#include "kolva/platform/ui/upper_edit.h"
#include "kolva/registers/produtos_controller.h"
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>

namespace kolva {

// "Cadastro de Produtos": the list of live products with search, category filter and sort;
// the product form (sales and fiscal pages) with its checks; barcodes generated or padded;
// supplier links; the NCM and CEST pickers; the stock list. The state lives in produtos::ProdutosController;
// the list panel, the form pages and the tools are built in TfrmProdutos_*.cpp.
class TfrmProdutos : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmProdutos(QWidget* parent = nullptr);

    enum ColunaLista {
        colCodBarras,
        colCodPers,
        colNome,
        colDescricao,
        colPrecoCompra,
        colMargem,
        colPreco,
        colEstoqueMinimo,
        colQuant,
        colUnidade,
        colICMS
    };

    // Toolbar and pages.
    QPushButton *spdImprimir, *btNovo, *btEditar, *btExcluir, *btSair;
    QTabWidget* PageControl1; // "Produtos", "Fornecedores"
    QTabWidget* PageControl2; // "Dados Produto", "Dados Fiscais"
    QPushButton *btCadCli, *btCancelar;
    // Dados Produto.
    ui::KeyCombo* cboCategProd;
    QLineEdit *edNome, *edDescricao;
    QComboBox* cboUnidade;
    ui::UpperEdit *edCodBarras, *edCodPer;
    QPushButton* btGerarCodigo;
    ui::NumberEdit *edPrecoCompra, *edMargemLucro, *edPrecoVenda, *edPrecoAtacado;
    QLineEdit *edQuant, *edQuantMinAtacado;
    QLabel *ImageProd, *SemFoto;
    QPushButton* btCaptura;
    // Dados Fiscais.
    ui::NumberEdit* edICMS;
    ui::UpperEdit *edNCM, *edCFOP, *edCEST;
    QLineEdit* edCodDescricaoNCM;
    QComboBox *cboSTB, *cboCSOSN;
    QPushButton *btBuscarNCM, *btAbrirCEST;
    // Search box and list.
    ui::KeyCombo* cboProcuraCategProd;
    QRadioButton *rbNome, *rbCodPers, *rbCodBarras;
    QLineEdit* edBuscaNome;
    QTableView* gridProdutos;
    QStatusBar* StatusBar1;
    // Fornecedores.
    ui::KeyCombo* cboFornecedor;
    QPushButton* AdvGlowButton1;
    QTableView* grdServicos;
    QAction* MenuItem2;
    // Pickers.
    QGroupBox* panelNCM;
    QRadioButton *rbNCM, *rbDescricaoNCM;
    QLineEdit* edBuscaNCM;
    QTableView* GridNCM;
    QPushButton *btOKNCM, *btCancelNCM;
    QGroupBox* panelCEST;
    QRadioButton *rbCEST, *rbNCMCest, *rbDescricaoCEST;
    QLineEdit* edBuscaCEST;
    QTableView* GridCEST;
    QPushButton *btOKCEST, *btCancelCEST;
    // Shelf labels of the current product: the list's pop-up "Imprimir Etiqueta" and the
    // panel "Quantidade Impressão".
    QMenu* menuEtiqueta;
    QAction* OutraQuantidade1;
    QGroupBox* panelQuantImpressao;
    QLineEdit* txtQuant;
    QPushButton *spdImprimirNota, *spdSairNovoProduto;

    // Stock list: the printer-type panel.
    QGroupBox* panelImpressora;
    QPushButton *btImprimeNormal, *btImprimeTermica, *AdvOfficeImage2;

    produtos::ProdutosController& controller() { return controller_; }
    ui::RowTableModel& lista() { return lista_; }
    ui::RowTableModel& links() { return links_; }
    QString Modo() const { return controller_.modoTexto(); }

    void TotalProdutos();
    void btNovoClick();
    void btEditarClick();
    void btCadCliClick();
    void btExcluirClick();
    void btSairClick();
    void btCapturaClick();
    void edMargemLucroChange();
    void edBuscaNomeChange();
    void rbNomeClick();
    void cboProcuraCategProdExit();
    void gridProdutosButtonClick(int column);
    void gridProdutosClickCell(int row);
    void btGerarCodigoClick();
    void edCodBarrasExit();
    void AdvGlowButton1Click();
    void grdServicosDblClickCell(int row);
    void btBuscarNCMClick();
    void edBuscaNCMKeyUp();
    void btOKNCMClick();
    void btCancelNCMClick();
    void btAbrirCESTClick();
    void edBuscaCESTKeyUp();
    void btOKCESTClick();
    void btCancelCESTClick();
    void N11Click(int copias);
    void OutraQuantidade1Click();
    void spdImprimirNotaClick();
    void spdSairNovoProdutoClick();
    void spdImprimirClick();
    void btImprimeNormalClick();
    void AdvOfficeImage2Click();

protected:
    void FormShow() override;
    void FormHide() override;
    bool FormKeyDown(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    db::Connection& banco();
    QWidget* criaDadosProduto();
    QWidget* criaDadosFiscais();
    QWidget* criaBusca();
    void ajustaColunasLista();
    QWidget* criaFornecedores();
    void criaSeletores();
    void criaImpressao();
    void ligaSinais();
    void ligaFerramentas();
    void criaEtiqueta();
    void imprimeEtiqueta(int copias);
    void abreLista();
    void releLista();
    void releFornecedores();
    int linhaAtual() const;
    void mostraLinha(int row);
    void limpaDados();
    void preencheDados(const produtos::ProdutoCarregado& p);
    produtos::DadosProduto dadosDoForm() const;
    void mostraFoto(const QByteArray& imagem);
    void mostraSeletor(QGroupBox* panel, QLineEdit* busca);
    bool proximoCampo(QWidget* atual);

    produtos::ProdutosController controller_;
    ui::RowTableModel lista_;
    ui::RowTableModel links_;
    ui::RowTableModel ibpt_;
    ui::RowTableModel cest_;
    QByteArray logotipo_;
};

} // namespace kolva
