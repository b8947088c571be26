// Showing the settings window: every control filled from the `config` row and the station.
#include "kolva/app/app.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/print/print_sink.h"
#include "kolva/shell/TfrmConfig.h"
#include <QImage>
#include <QPixmap>

namespace kolva {

namespace {

// Only an exact uppercase "S" counts as yes, so "s", " S", an empty value or anything else leaves
// the box unchecked.
bool isS(const QString& v) {
    return v == QLatin1String("S");
}

// A null image, from empty bytes or data that cannot be decoded, clears the label so no older
// picture stays on it. Otherwise the picture is fitted inside the label's minimum size with its
// proportions kept, so an 800x600 picture in a 200x200 minimum becomes 200x150.
void showPicture(QLabel* label, const QImage& image) {
    if (image.isNull()) {
        label->setPixmap(QPixmap());
        return;
    }
    label->setPixmap(QPixmap::fromImage(
        image.scaled(label->minimumSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// findText gives -1 for text that is not in the list, so an unknown value leaves the list with
// nothing selected instead of keeping the earlier choice.
void selectText(QComboBox* list, const QString& text) {
    list->setCurrentIndex(list->findText(text));
}

// Spaces are trimmed first, so " 12 " gives 12, while an empty text or "12a" gives the fallback.
int wholeNumber(const QString& text, int fallback) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

} // namespace

// The order matters here. Printers are listed before loadStation checks the stored position
// against their count. QueryConfig is reloaded before any loader reads it. The state list is
// filled before loadNfce selects a state in it.
void TfrmConfig::FormShow() {
    App::instance().centreOnMainWindow(*this);
    CarregaImpressoras();

    // Closing and reloading makes each showing read the row as it is now in the database.
    QueryConfig.close();
    QueryConfig.reload(conn());
    loadPictures();

    cboUF->clear();
    // Grouping by UF yields each state once.
    db::Query ufs(conn(), "select UF from municipiosibge group by UF;");
    ufs.exec();
    for (ufs.first(); !ufs.eof(); ufs.next())
        cboUF->addItem(ufs.str("UF"));
    // No state and no municipality stay selected until loadNfce picks them from the stored code.
    cboUF->setCurrentIndex(-1);
    cboMunicipio->clear();

    loadDados();
    loadSwitches();
    loadStation();
    loadNfce();
    showPage(shell::ConfigPage::Dados);
}

void TfrmConfig::CarregaImpressoras() {
    // The printers in the order shared with printing (IMPRESSORA is a position in it).
    cbImpressora->clear();
    cbImpressora->addItems(print::sink().printers());
    // The first printer is preselected, or none when the list is empty. loadStation can then
    // replace this with the stored position.
    cbImpressora->setCurrentIndex(cbImpressora->count() > 0 ? 0 : -1);
}

// The opening picture is decoded only when TIPOIMAGE names jpg or bmp in either case. For any
// other type, imgFundo keeps whatever it already shows, while the logo's format is worked out from
// its bytes.
void TfrmConfig::loadPictures() {
    const QString tipo = QueryConfig.str("TIPOIMAGE");
    const char* format = nullptr;
    if (tipo == QLatin1String("jpg") || tipo == QLatin1String("JPG"))
        format = "JPG";
    else if (tipo == QLatin1String("bmp") || tipo == QLatin1String("BMP"))
        format = "BMP";
    if (format) showPicture(imgFundo, QImage::fromData(QueryConfig.bytes("FOTOINI"), format));
    showPicture(imgLogo, QImage::fromData(QueryConfig.bytes("LOGOTIPO")));
}

void TfrmConfig::loadDados() {
    edRazaoSocial->setText(QueryConfig.str("RAZAOSOCIAL"));
    edEmpresa->setText(QueryConfig.str("EMPRESA"));
    edCnpj->setText(QueryConfig.str("CNPJ"));
    edIE->setText(QueryConfig.str("IE"));
    edEndereco->setText(QueryConfig.str("ENDERECO"));
    edNum->setText(QueryConfig.str("NUM"));
    edFones->setText(QueryConfig.str("FONES"));
    edBairro->setText(QueryConfig.str("BAIRRO"));
    edCidade->setText(QueryConfig.str("CIDADE"));
    edUf->setText(QueryConfig.str("UF"));
    edDDDPadrao->setText(QueryConfig.str("DDDPADRAO"));
    edCepPadrao->setText(QueryConfig.str("CEPPADRAO"));
    edSite->setText(QueryConfig.str("SITE"));
    edEMail->setText(QueryConfig.str("EMAIL"));
}

void TfrmConfig::loadSwitches() {
    auto& s = App::instance().settings();
    // "S" selects the first entry and "N" the second, and any other value selects nothing, so
    // these lists must show yes before no.
    auto simNao = [](QComboBox* list, const QString& v) {
        list->setCurrentIndex(v == QLatin1String("S") ? 0 : v == QLatin1String("N") ? 1 : -1);
    };
    cbSolicitarSenhaCancel->setChecked(isS(QueryConfig.str("SENHACANCELAR")));
    cbAuditoriaAutomatica->setChecked(isS(QueryConfig.str("AUDITORIAAUTOM")));
    simNao(cbZerarContador, QueryConfig.str("ZERARCONTADOR"));
    simNao(cbEstoque, QueryConfig.str("ESTOQUE"));
    selectText(cbTipoProcura, s.read(QStringLiteral("TIPOPROCURA")));
    cbAberturaAutomaticaBalcao->setChecked(isS(s.read(QStringLiteral("ABERTURAAUTOMATICABALCAO"))));
    cbAtivarImpBalcao->setChecked(isS(s.read(QStringLiteral("ATIVARIMPRESSORA"))));
    cbAtivarMonitorBalanca->setChecked(isS(s.read(QStringLiteral("ATIVARMONITORBALANCA"))));
    cbAtivarCupomResumido->setChecked(isS(QueryConfig.str("CUPOMRESUMIDO")));
    cbMostrarNomeEmpresa->setChecked(isS(QueryConfig.str("EXIBIRNOMEEMPRESACUPOM")));
    cbImprimeItem->setChecked(isS(s.read(QStringLiteral("IMPRIMEITEM"))));
    cbImprimeAuto->setChecked(isS(s.read(QStringLiteral("IMPRIMEAUTO"))));
    // Automatic printing can be changed only while per-item printing is off.
    cbImprimeAuto->setEnabled(!cbImprimeItem->isChecked());
}

void TfrmConfig::loadStation() {
    auto& s = App::instance().settings();
    // A missing or non-numeric station value shows as 0.
    seNumDias->setValue(wholeNumber(s.read(QStringLiteral("NUMDIASCONTA")), 0));
    seRetrairImpressora->setValue(wholeNumber(s.read(QStringLiteral("RETRAIRIMPRESSORA")), 0));
    seLinhasRodapeImpressora->setValue(wholeNumber(s.read(QStringLiteral("LINHASRODAPEIMPRESSORA")), 0));
    seTempoLerPeso->setValue(wholeNumber(s.read(QStringLiteral("TEMPOLERPESO")), 0));
    edLimiteDigitos->setValue(wholeNumber(s.read(QStringLiteral("LIMITARDIGITOSPEDIDO")), 0));
    // The scale settings are written as edit text and are not looked up as list positions.
    cbBalancas->setEditText(s.read(QStringLiteral("BALANCA")));
    cbPortaBalanca->setEditText(s.read(QStringLiteral("PORTABALANCA")));
    cbVelocidadeBalanca->setEditText(s.read(QStringLiteral("VELOCIDADEBALANCA")));
    const QString fabricante = s.read(QStringLiteral("FABIMPRESSORA"));
    // An empty manufacturer shows a placeholder instead of a blank box.
    cbFabricanteImpressora->setEditText(fabricante.isEmpty() ? QStringLiteral("NOME DO FABRICANTE")
                                                             : fabricante);
    bool ok = false;
    // A value that is not a number keeps the preselection from CarregaImpressoras. A number out of
    // range clears it, so 3 with two printers gives -1.
    const int impressora = s.read(QStringLiteral("IMPRESSORA")).trimmed().toInt(&ok);
    if (ok)
        cbImpressora->setCurrentIndex(impressora >= 0 && impressora < cbImpressora->count() ? impressora
                                                                                            : -1);

    const QString etiqueta = QueryConfig.str("ETIQUETAPESO");
    cbEtiquetaPeso->setCurrentIndex(etiqueta == QLatin1String("P")   ? 0
                                    : etiqueta == QLatin1String("T") ? 1
                                                                     : -1);
    // The stored digit count is offset to a list position: 4 code digits is index 0 and 6 is index
    // 2. A missing value becomes -1-4=-5 and selects nothing. Prices use an offset of 5 in the
    // same way.
    const int cod = wholeNumber(QueryConfig.str("DIGITOSCOD"), -1) - 4;
    cbDigitosCodigo->setCurrentIndex(cod >= 0 && cod < cbDigitosCodigo->count() ? cod : -1);
    const int preco = wholeNumber(QueryConfig.str("DIGITOSPRECOPESO"), -1) - 5;
    cbDigitosPreco->setCurrentIndex(preco >= 0 && preco < cbDigitosPreco->count() ? preco : -1);

    edMsgCabecalhoCupom->setText(QueryConfig.str("MSGCABECALHOCUPOM"));
    edMsgRodapeCupom->setText(QueryConfig.str("MSGRODAPECUPOM"));
    refreshCounters();
}

void TfrmConfig::loadNfce() {
    // When the stored municipality code is numeric, it is looked up to select its state and
    // municipality. A code that is not in the table leaves both lists empty.
    const QString codIbge = QueryConfig.str("CODIBGEMUNICIPIO");
    edCodIbgeEstado->setText(codIbge);
    cbGMT->setEditText(QueryConfig.str("FUSOHORARIO"));
    bool ok = false;
    const int cod = codIbge.trimmed().toInt(&ok);
    if (ok) {
        db::Query q(conn(), "select UF,MUNICIPIO from municipiosibge where COD=:COD;");
        q.bind("COD", cod).exec();
        if (!q.isEmpty()) {
            selectText(cboUF, q.str("UF"));
            // The municipalities are filled before the selection is made, because fillMunicipios
            // clears the list.
            fillMunicipios(q.str("UF"));
            selectText(cboMunicipio, q.str("MUNICIPIO"));
        }
    }
    const QString ambiente = QueryConfig.str("TIPOAMBIENTE");
    cbTipoAmbiente->setCurrentIndex(ambiente == QLatin1String("1")   ? 0
                                    : ambiente == QLatin1String("2") ? 1
                                                                     : -1);
}

void TfrmConfig::fillMunicipios(const QString& uf) {
    cboMunicipio->clear();
    // The municipalities are sorted by name, and each item carries its COD as item data for
    // cboMunicipioCloseUp. The list ends with nothing selected.
    db::Query q(conn(), "select COD,MUNICIPIO from municipiosibge where UF=:UF order by MUNICIPIO;");
    q.bind("UF", uf).exec();
    for (q.first(); !q.eof(); q.next())
        cboMunicipio->addItem(q.str("MUNICIPIO"), q.value("COD"));
    cboMunicipio->setCurrentIndex(-1);
}

void TfrmConfig::cboUFCloseUp() {
    fillMunicipios(cboUF->currentText());
}

void TfrmConfig::cboMunicipioCloseUp() {
    // Closing the list without choosing leaves the code as it was.
    if (cboMunicipio->currentIndex() >= 0) edCodIbgeEstado->setText(cboMunicipio->currentData().toString());
}

} // namespace kolva
