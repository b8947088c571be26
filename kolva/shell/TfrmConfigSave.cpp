// Saving the page in front, the printer switch and the pictures.
#include "kolva/app/app.h"
#include "kolva/shell/TfrmConfig.h"
#include <QFile>
#include <QImage>
#include <QPixmap>

namespace kolva {

namespace {

// This message is shown after every successful page save.
const QString Sucesso = QStringLiteral("Alterado com Sucesso");

// The displayed text is what gets mapped: "SIM" is true and "NÃO" is false. Anything else,
// including no selection, is passed on as no answer.
std::optional<bool> simNaoList(QComboBox* list) {
    if (list->currentText() == QLatin1String("SIM")) return true;
    if (list->currentText() == QStringLiteral("NÃO")) return false;
    return std::nullopt;
}

// This gives an empty text when nothing is picked, whatever the box may show.
QString pickedText(QComboBox* list) {
    return list->currentIndex() < 0 ? QString() : list->currentText();
}

} // namespace

void TfrmConfig::btCadCliClick() {
    // The page comes from the caption of the tab in front. A caption that matches no page makes
    // the button do nothing, and only the controls of the matching page are saved.
    const auto page = shell::configPageByCaption(PageControl->tabText(PageControl->currentIndex()));
    if (!page) return;
    using shell::ConfigPage;

    std::optional<QString> invalid;
    // The values are gathered once, so the same values that pass checkBalancas are the ones saved.
    shell::ConfigBalancas balancas{cbBalancas->currentText(), cbPortaBalanca->currentText(),
                                   cbVelocidadeBalanca->currentText(), seTempoLerPeso->text(),
                                   cbAtivarMonitorBalanca->isChecked()};
    // Only the Balanças page is validated, and an invalid value stops the save before any
    // confirmation is asked.
    if (*page == ConfigPage::Balancas && (invalid = shell::checkBalancas(balancas))) {
        ui::dialogs().warning(QStringLiteral("Configurações"), *invalid);
        return;
    }

    // Some pages ask with OK/Cancel and others ask a question. A refusal of either kind saves
    // nothing.
    const bool agreed = shell::configPageAsksOkCancel(*page)
                            ? ui::dialogs().confirm(QStringLiteral("Deseja Salvar as Configurações?"))
                            : ui::dialogs().question(QStringLiteral("Configurações"),
                                                     QStringLiteral("Deseja salvar as configurações?"));
    if (!agreed) return;

    // The row is reopened if it was closed, so COD can be read from it.
    if (!QueryConfig.isOpen()) QueryConfig.reload(conn());
    const int cod = QueryConfig.toInt("COD");
    auto& settings = App::instance().settings();

    shell::ConfigRefresh refresh;
    switch (*page) {
    case ConfigPage::Dados:
        refresh = shell::saveDados(conn(), cod,
                                   {edRazaoSocial->text(), edEmpresa->text(), edCnpj->text(), edIE->text(),
                                    edEndereco->text(), edNum->text(), edFones->text(), edBairro->text(),
                                    edCidade->text(), edUf->text(), edDDDPadrao->text(), edCepPadrao->text(),
                                    edSite->text(), edEMail->text()});
        break;
    case ConfigPage::Geral:
        refresh =
            shell::saveGeral(conn(), cod,
                             {cbSolicitarSenhaCancel->isChecked(), simNaoList(cbZerarContador),
                              simNaoList(cbEstoque), cbAuditoriaAutomatica->isChecked(), seNumDias->text(),
                              pickedText(cbTipoProcura), cbAberturaAutomaticaBalcao->isChecked()},
                             settings, sessao());
        break;
    case ConfigPage::Impressoras:
        // The printer is saved as its position in the list, the same position loadStation reads
        // back, and -1 means none.
        refresh = shell::saveImpressoras({cbImpressora->currentIndex(), cbFabricanteImpressora->currentText(),
                                          seRetrairImpressora->text(), seLinhasRodapeImpressora->text()},
                                         settings);
        break;
    case ConfigPage::Balancas:
        refresh = shell::saveBalancas(balancas, settings);
        break;
    case ConfigPage::Etiquetas: {
        // The weight label type stays unset when nothing is selected. Index 0 is stored as "P" and
        // index 1 as "T", mirroring loadStation.
        shell::ConfigEtiquetas v{std::nullopt, pickedText(cbDigitosCodigo), pickedText(cbDigitosPreco)};
        if (cbEtiquetaPeso->currentIndex() == 0)
            v.etiquetaPeso = QStringLiteral("P");
        else if (cbEtiquetaPeso->currentIndex() == 1)
            v.etiquetaPeso = QStringLiteral("T");
        refresh = shell::saveEtiquetas(conn(), cod, v);
        break;
    }
    case ConfigPage::Cupons:
        refresh =
            shell::saveCupons(conn(), cod,
                              {cbAtivarCupomResumido->isChecked(), cbMostrarNomeEmpresa->isChecked(),
                               edMsgCabecalhoCupom->text(), edMsgRodapeCupom->text(), edLimiteDigitos->text(),
                               cbImprimeItem->isChecked(), cbImprimeAuto->isChecked()},
                              settings, sessao());
        break;
    case ConfigPage::DadosNfce:
        refresh = shell::saveNfce(
            conn(), cod, {edCodIbgeEstado->text(), pickedText(cbTipoAmbiente), cbGMT->currentText()});
        break;
    }
    // Reloading keeps the window's copy equal to what was written before the change is announced.
    QueryConfig.reload(conn());
    saved(refresh);
    ui::dialogs().message(Sucesso);
}

shell::Session* TfrmConfig::sessao() const {
    return &App::instance().session();
}

void TfrmConfig::saved(const shell::ConfigRefresh& refresh) {
    // The signal is sent only while the application object exists.
    if (App::exists()) emit App::instance().configSaved(refresh);
}

// This switch is written as soon as it is clicked, without the save button.
void TfrmConfig::cbAtivarImpBalcaoClick() {
    App::instance().settings().write(QStringLiteral("ATIVARIMPRESSORA"),
                                     shell::simNao(cbAtivarImpBalcao->isChecked()));
}

namespace {

// Reads a picture file; empty when it cannot be read or decoded (the user was told).
QByteArray readPicture(const QString& file, QImage* image) {
    QFile f(file);
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
    // A file that cannot be read and bytes that cannot be decoded both end in the error message
    // and an empty result, which callers treat as failure.
    if (bytes.isEmpty() || !image->loadFromData(bytes)) {
        ui::dialogs().error(QStringLiteral("Configurações"),
                            QStringLiteral("Não foi possível abrir a imagem \"%1\".").arg(file));
        return {};
    }
    return bytes;
}

const QString FiltroImagens = QStringLiteral("Imagens (*.jpg *.JPG *.bmp *.BMP *.jpeg *.png);;Todos (*)");

} // namespace

bool TfrmConfig::capturaImagem(const QString& caption, const QString& question,
                               const std::function<void(const QByteArray&, const QString&)>& store) {
    // The row is reloaded first so the stores use its current COD. Cancelling the file dialog, a
    // bad file or a "no" to the question all return false with nothing stored.
    QueryConfig.reload(conn());
    const QString file = ui::dialogs().openFileName(this, caption, FiltroImagens);
    if (file.isEmpty()) return false;
    QImage image;
    const QByteArray bytes = readPicture(file, &image);
    if (bytes.isEmpty()) return false;
    // Both captures preview their picture in imgFundo, including the logo.
    imgFundo->setPixmap(QPixmap::fromImage(
        image.scaled(imgFundo->minimumSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    if (!ui::dialogs().confirm(question)) return false;
    // After storing, the row is reloaded so later reads of QueryConfig see the new bytes.
    store(bytes, file);
    QueryConfig.reload(conn());
    return true;
}

void TfrmConfig::btCapturarFundoClick() {
    const bool saved = capturaImagem(
        QStringLiteral("Plano de Fundo"), QStringLiteral("Deseja Salvar imgem de abertura?"),
        [this](const QByteArray& bytes, const QString& file) {
            // The type derived from the file name is stored with the picture, so loadPictures can
            // choose its decoder. The capture's preview stays on screen.
            shell::storeFotoIni(conn(), QueryConfig.toInt("COD"), bytes, shell::tipoImageOf(file));
        });
    if (saved) ui::dialogs().message(QStringLiteral("Imagem Salva com Sucesso"));
}

void TfrmConfig::btCapturarLogoClick() {
    const bool saved = capturaImagem(QStringLiteral("Logotipo"), QStringLiteral("Deseja Salvar Logotipo?"),
                                     [this](const QByteArray& bytes, const QString&) {
                                         shell::storeLogotipo(conn(), QueryConfig.toInt("COD"), bytes);
                                     });
    if (!saved) return;
    // The logo is redrawn from the reloaded row. This also redraws imgFundo from the stored
    // opening picture, which replaces the logo preview.
    loadPictures();
    ui::dialogs().message(QStringLiteral("Imagem Salva com Sucesso"));
}

} // namespace kolva
