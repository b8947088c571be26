/*
 * Declares the accounts window, a tab widget whose pages are the due list, the payables entry
 * page, the receivables entry page and the reports, indexed by Pagina. Both entry pages are
 * described by one Lado struct, so every handler that takes a Lado& serves either side. The
 * reports share RelatorioContasModel with the entry lists, and rel_ is owned here and reached
 * through relatorio(). diasValidos_ carries the last accepted day count across the due-list
 * handlers.
 */
#pragma once
#include "kolva/platform/db/query.h"
#include "kolva/platform/ui/form.h"
#include "kolva/platform/ui/key_combo.h"
#include "kolva/platform/ui/row_table_model.h"
#include "kolva/registers/contas.h"
#include "kolva/registers/relatorio_contas.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <memory>
#include <optional>

namespace kolva::ui {
class ListaContasView;
}

namespace kolva {

// The account lists: dates shown "dd/mm/yyyy"; the report list's date and name headers follow
// the report type when set.
class RelatorioContasModel : public ui::RowTableModel {
public:
    using ui::RowTableModel::RowTableModel;
    // Header texts for columns 0 and 2, used only while cabecalhosVariaveis is true;
    // btVisualizarClick sets them from the chosen report type.
    QString cabecalhoData, cabecalhoNome;
    // False leaves every header to the base model; criaRelatorios turns it on for the report grid
    // only.
    bool cabecalhosVariaveis = false;
    // Returns date values of Text columns as text already formatted for display.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
};

// Payables and receivables: the due list with settling, the two entry pages (new, edit,
// delete, replicate, quick payee or payer) and the account reports.
class TfrmContasPagarReceber : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmContasPagarReceber(QWidget* parent = nullptr);
    ~TfrmContasPagarReceber() override;

    // Values match tab indexes of tabConta; btNovoClick compares currentIndex() with pgRelatorios.
    enum Pagina { pgProximas, pgPagar, pgReceber, pgRelatorios };

    // One entry page: payables ("P") or receivables ("R"), twins.
    struct Lado {
        QString tipo;
        QWidget* pagina = nullptr;
        QPushButton* btNovaConta = nullptr;
        QPushButton* btEditarConta = nullptr;
        QPushButton* btExcluirConta = nullptr;
        QTableView* grid = nullptr;
        std::unique_ptr<RelatorioContasModel> lista;
        QGroupBox* panelConta = nullptr;
        QLineEdit* edNumDocu = nullptr;
        QDateEdit* cboVencimento = nullptr;
        ui::KeyCombo* cboFavorecido = nullptr;
        QToolButton* imgNovo = nullptr;
        QLineEdit* edValor = nullptr;
        QPlainTextEdit* memoDescricao = nullptr;
        QPushButton* btConfirmar = nullptr;
        QPushButton* btCancelar = nullptr;
        QPushButton* btReplicar = nullptr;
        QGroupBox* panelReplicar = nullptr;
        QLineEdit* edNumVezes = nullptr;
        QButtonGroup* rdoFrequencia = nullptr;
        QPushButton* btConfirmaReplica = nullptr;
        QPushButton* btFecharReplicar = nullptr;
        QGroupBox* panelNovo = nullptr;
        QLineEdit* edNomeNovo = nullptr;
        QButtonGroup* rdoTipoPessoa = nullptr;
        QPushButton* btConfirmaNovo = nullptr;
        QPushButton* btFecharNovo = nullptr;
        int codEditado = 0;
    };
    Lado pagar;
    Lado receber;

    QTabWidget* tabConta;
    QPushButton* btNovo;
    QPushButton* btSair;
    // "Próximas Contas"
    QLineEdit* edQuantDias;
    QCheckBox* chkSomenteVencidas;
    ui::ListaContasView* ListaContas;
    // "Relatórios"
    QDateEdit* cboDataIni;
    QDateEdit* cboDataFim;
    ui::KeyCombo* cboFonte;
    QButtonGroup* rdoTipos;
    QPushButton* btVisualizar;
    QPushButton* btImprimir;
    QTableView* grdRel;
    // Dereferences rel_, which is null until criaRelatorios has created it, so this must not be
    // called before then.
    RelatorioContasModel& relatorio() { return *rel_; }

    void tabContaChange(int pagina);
    void btNovaContaClick(Lado& l);
    void btEditarContaClick(Lado& l);
    void btExcluirContaClick(Lado& l);
    void btConfirmarClick(Lado& l);
    void btReplicarClick(Lado& l);
    void btConfirmaReplicaClick(Lado& l);
    void imgNovoClick(Lado& l);
    void btConfirmaNovoClick(Lado& l);

    // chkSomenteVencidasClick passes -1 while its box is ticked, and the other callers pass
    // diasValidos_.
    void VerificaContas(int dias);
    void chkSomenteVencidasClick();
    void popPagarContaClick();
    void popReceberContaClick();

    void btNovoClick();
    void rdoTiposClick();
    void btVisualizarClick();
    void btImprimirClick();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void criaLado(Lado& l);
    QWidget* criaProximas();
    QWidget* criaRelatorios();
    void abreLista(Lado& l);
    void abreFavorecidos(Lado& l);
    void atualizaPainelPrincipal();
    db::Connection& banco();

    std::unique_ptr<RelatorioContasModel> rel_;
    // Checked id of rdoTipos, or nullopt when no button is checked; ids 0 to 3 follow the order of
    // the radio labels and are cast to contas::TipoRelatorio.
    std::optional<int> tipoRelatorio() const;
    void limpaEscolhaTipos();
    // The report's labels keep their last texts when no type is chosen.
    contas::Rotulos rotulos_{QStringLiteral("Pagamentos Realizados"), QStringLiteral("Data Pagamento"),
                             QStringLiteral("Fonte Pagadora"), QStringLiteral("Valor a Receber")};
    // Last day count that contas::parseDias accepted from edQuantDias, starting at 10; text it
    // rejects leaves this unchanged.
    int diasValidos_ = 10;
};

} // namespace kolva
