#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/scale/scale.h"
#include "kolva/platform/ui/form.h"
#include "kolva/platform/ui/upper_edit.h"
#include "kolva/shell/configuracoes.h"
#include "kolva/shell/session.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <functional>

namespace kolva {

// The settings window: the shop's `config` row and the station's own settings, one page
// saved at a time.
class TfrmConfig : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmConfig(QWidget* parent = nullptr);
    ~TfrmConfig() override;

    // Brings a page to the front.
    void showPage(shell::ConfigPage page);
    // Shows the window on its page "Impressoras" (counter printing found the printer unconfigured).
    void MostraImpressoras();

    // The window's copy of the `config` row.
    shell::ConfigRow QueryConfig;

    QTabWidget* PageControl;
    QTabWidget* PageControlImagens;
    QPushButton* btCadCli;
    QPushButton* btCancelar;

    // Dados
    QLineEdit *edRazaoSocial, *edEmpresa, *edCnpj, *edIE, *edEndereco, *edFones, *edBairro, *edDDDPadrao,
        *edCepPadrao, *edSite, *edEMail;
    ui::UpperEdit *edNum, *edCidade, *edUf;
    // Geral
    QCheckBox *cbSolicitarSenhaCancel, *cbAuditoriaAutomatica, *cbAberturaAutomaticaBalcao;
    QComboBox *cbZerarContador, *cbEstoque, *cbTipoProcura;
    QSpinBox* seNumDias;
    // Impressoras
    QCheckBox* cbAtivarImpBalcao;
    QComboBox *cbImpressora, *cbFabricanteImpressora;
    QSpinBox *seRetrairImpressora, *seLinhasRodapeImpressora;
    QPushButton* btTestarImpressora;
    // Balanças
    QComboBox *cbBalancas, *cbPortaBalanca, *cbVelocidadeBalanca;
    QSpinBox* seTempoLerPeso;
    QCheckBox* cbAtivarMonitorBalanca;
    QPushButton* btTestarBalanca;
    QLabel* lbPeso;
    // Etiquetas
    QComboBox *cbEtiquetaPeso, *cbDigitosCodigo, *cbDigitosPreco;
    // Cupons
    QCheckBox *cbAtivarCupomResumido, *cbMostrarNomeEmpresa, *cbImprimeItem, *cbImprimeAuto;
    QLineEdit *edMsgCabecalhoCupom, *edMsgRodapeCupom;
    QLabel *lbContCabecalho, *lbContRodape;
    QSpinBox* edLimiteDigitos;
    // Dados NFC-e
    QComboBox *cbTipoAmbiente, *cboUF, *cboMunicipio, *cbGMT;
    QLineEdit* edCodIbgeEstado;
    // Pictures
    QLabel *imgFundo, *imgLogo;
    QPushButton *btCapturarFundo, *btCapturarLogo;

    void btCadCliClick();
    void btCancelarClick();
    void cbAtivarImpBalcaoClick();
    void btCapturarFundoClick();
    void btCapturarLogoClick();
    void cboUFCloseUp();
    void cboMunicipioCloseUp();
    void cbFabricanteImpressoraChange();
    void CarregaImpressoras();
    void TesteImpressao();
    void btTestarBalancaClick();
    void BalancaLePeso(double kg);

    // The scale that "Testar Balança" tries (the sale screen has its own).
    scale::Scale Balanca;

protected:
    void FormShow() override;
    void FormHide() override;

private:
    db::Connection& conn();
    QWidget* buildDados();
    QWidget* buildGeral();
    QWidget* buildImpressoras();
    QWidget* buildBalancas();
    QWidget* buildEtiquetas();
    QWidget* buildCupons();
    QWidget* buildNfce();
    QWidget* buildImagens();
    void enterTo(QLineEdit* from, QWidget* to);

    void loadPictures();
    // Picks a picture file, previews it and, after the question, stores it; true when stored.
    bool capturaImagem(const QString& caption, const QString& question,
                       const std::function<void(const QByteArray&, const QString&)>& store);
    void loadDados();
    void loadSwitches();
    void loadStation();
    void loadNfce();
    void refreshCounters();
    void applyPreset(const shell::DigitosEtiqueta& preset);
    void saved(const shell::ConfigRefresh& refresh);
    // The session whose switches a save changes: the application's.
    shell::Session* sessao() const;
    // Re-reads the municipalities of a state.
    void fillMunicipios(const QString& uf);

    QByteArray fundoFile_; // the picture last chosen for a capture, as read from its file
};

} // namespace kolva
