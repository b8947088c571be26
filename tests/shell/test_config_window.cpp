// The settings window driven through its controls and the "Confirmar" button.
#include "kolva/app/app.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/print/print_sink.h"
#include "kolva/sale/ui_counter_print.h"
#include "kolva/shell/TfrmConfig.h"
#include "tests/support/config_rows.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/testdb.h"
#include "tests/support/watching_dialogs.h"
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QSqlRecord>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolva;
using shell::ConfigPage;

namespace {

using Row = test::ConfigRowValues;
using test::changes;
using test::configRow;

void sql(const QByteArray& statement) {
    test::runSqlAsRoot(test::TestDatabase::instance().name(), statement);
}

class ConfigWindow : public ::testing::Test {
protected:
    void SetUp() override {
        test::TestDatabase::instance().reset();
        ASSERT_TRUE(home.isValid());
        app = std::make_unique<App>(home.path(), clock);
        test::TestDatabase::instance().openOn(app->db());
        frm = std::make_unique<TfrmConfig>();
        QObject::connect(app.get(), &App::configSaved,
                         [this](const shell::ConfigRefresh& r) { refreshes.push_back(r); });
    }
    void TearDown() override { dialogs.expectAllUsed(); }

    settings::StationSettings& station() { return app->settings(); }
    QByteArray stationFile() {
        QFile f(station().path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void show() {
        frm->hide();
        frm->showForm();
    }
    void confirmar(ConfigPage page) {
        frm->showPage(page);
        frm->btCadCli->click();
    }
    void pick(QComboBox* list, const QString& text) {
        list->setCurrentIndex(list->findText(text));
        emit list->activated(list->currentIndex());
    }

    QTemporaryDir home;
    sys::FixedClock clock{QDateTime(QDate(2024, 5, 6), QTime(10, 0))};
    test::FakeDialogs dialogs;
    print::CaptureSink sink{{QStringLiteral("BALCAO"), QStringLiteral("COZINHA")}};
    std::vector<shell::ConfigRefresh> refreshes;
    std::unique_ptr<App> app;
    std::unique_ptr<TfrmConfig> frm;
};

TEST_F(ConfigWindow, ShowingFillsEveryPageAndReadsChangesOfOtherStations) {
    sql("UPDATE config SET EMPRESA='D''OURO', CEPPADRAO='01001-000', SENHACANCELAR='S', ZERARCONTADOR='N', "
        "ESTOQUE='X', ETIQUETAPESO='T', DIGITOSCOD='5', DIGITOSPRECOPESO='6', MSGCABECALHOCUPOM='OLA', "
        "CODIBGEMUNICIPIO='3550308', TIPOAMBIENTE='1', FUSOHORARIO='-04:00'");
    station().write("IMPRESSORA", "1");
    station().write("FABIMPRESSORA", "EPSON");
    station().write("TIPOPROCURA", "Código");
    station().write("IMPRIMEITEM", "S");
    station().write("IMPRIMEAUTO", "S");
    station().write("NUMDIASCONTA", "10");
    station().write("VELOCIDADEBALANCA", "4800");
    frm->showPage(ConfigPage::Cupons);
    show();

    EXPECT_EQ(frm->PageControl->currentIndex(), 0);
    EXPECT_EQ(frm->edEmpresa->text(), "D'OURO");
    EXPECT_EQ(frm->edCepPadrao->text(), "01001-000");
    EXPECT_TRUE(frm->cbSolicitarSenhaCancel->isChecked());
    EXPECT_EQ(frm->cbZerarContador->currentText(), "NÃO");
    EXPECT_EQ(frm->cbEstoque->currentIndex(), -1);
    EXPECT_EQ(frm->cbTipoProcura->currentText(), "Código");
    EXPECT_EQ(frm->seNumDias->value(), 10);
    EXPECT_EQ(frm->cbImpressora->count(), 2);
    EXPECT_EQ(frm->cbImpressora->currentText(), "COZINHA");
    EXPECT_EQ(frm->cbFabricanteImpressora->currentText(), "EPSON");
    EXPECT_EQ(frm->cbVelocidadeBalanca->currentText(), "4800");
    EXPECT_EQ(frm->cbEtiquetaPeso->currentText(), "Preço");
    EXPECT_EQ(frm->cbDigitosCodigo->currentText(), "5");
    EXPECT_EQ(frm->cbDigitosPreco->currentText(), "6");
    EXPECT_EQ(frm->lbContCabecalho->text(), "3/40");
    EXPECT_EQ(frm->lbContRodape->text(), "0/40");
    EXPECT_TRUE(frm->cbImprimeAuto->isChecked());
    EXPECT_FALSE(frm->cbImprimeAuto->isEnabled());
    EXPECT_EQ(frm->edCodIbgeEstado->text(), "3550308");
    EXPECT_EQ(frm->cboUF->currentText(), "SP");
    EXPECT_EQ(frm->cboMunicipio->currentText(), "São Paulo");
    EXPECT_EQ(frm->cbTipoAmbiente->currentText(), "1 - Produção");
    EXPECT_EQ(frm->cbGMT->currentText(), "-04:00");
    EXPECT_TRUE(dialogs.shown().empty());

    // Another station clears the switch and picks a printer that this one does not have.
    sql("UPDATE config SET SENHACANCELAR='N', DIGITOSCOD=''");
    station().write("IMPRESSORA", "5");
    show();
    EXPECT_FALSE(frm->cbSolicitarSenhaCancel->isChecked());
    EXPECT_EQ(frm->cbDigitosCodigo->currentIndex(), -1);
    EXPECT_EQ(frm->cbImpressora->currentIndex(), -1);
}

TEST_F(ConfigWindow, ConfirmarSavesThePageInFrontWithItsQuestion) {
    struct Case {
        ConfigPage page;
        std::function<void(TfrmConfig&)> edit;
        ui::DialogKind asked;
        QMap<QString, QString> columns;
        QMap<QString, QString> station;
    };
    const QList<Case> cases = {
        {ConfigPage::Dados,
         [](TfrmConfig& f) {
             f.edEmpresa->setText("MERCADO D'ÁGUA");
             f.edEMail->setText("o'neil@x.test");
         },
         ui::DialogKind::Confirm,
         {{"EMPRESA", "MERCADO D'ÁGUA"}, {"EMAIL", "o'neil@x.test"}},
         {}},
        {ConfigPage::Geral,
         [](TfrmConfig& f) {
             f.cbEstoque->setCurrentIndex(0);
             f.seNumDias->setValue(20);
             f.cbTipoProcura->setCurrentIndex(0);
         },
         ui::DialogKind::Confirm,
         {{"ESTOQUE", "S"}},
         {{"NUMDIASCONTA", "20"}, {"TIPOPROCURA", "Código"}, {"ABERTURAAUTOMATICABALCAO", "N"}}},
        {ConfigPage::Impressoras,
         [](TfrmConfig& f) {
             f.cbImpressora->setCurrentIndex(1);
             f.cbFabricanteImpressora->setEditText("BEMATECH");
             f.seLinhasRodapeImpressora->setValue(3);
         },
         ui::DialogKind::Question,
         {},
         {{"IMPRESSORA", "1"}, {"FABIMPRESSORA", "BEMATECH"}, {"LINHASRODAPEIMPRESSORA", "3"}}},
        {ConfigPage::Balancas,
         [](TfrmConfig& f) {
             f.cbBalancas->setEditText("balToledo");
             f.cbVelocidadeBalanca->setEditText("9600");
             f.cbAtivarMonitorBalanca->setChecked(true);
         },
         ui::DialogKind::Question,
         {},
         {{"BALANCA", "balToledo"}, {"VELOCIDADEBALANCA", "9600"}, {"ATIVARMONITORBALANCA", "S"}}},
        {ConfigPage::Etiquetas,
         [](TfrmConfig& f) { f.cbEtiquetaPeso->setCurrentIndex(1); },
         ui::DialogKind::Question,
         {{"ETIQUETAPESO", "T"}},
         {}},
        {ConfigPage::Cupons,
         [](TfrmConfig& f) {
             f.edMsgRodapeCupom->setText("VOLTE SEMPRE");
             f.cbImprimeItem->setChecked(true);
         },
         ui::DialogKind::Confirm,
         {{"MSGRODAPECUPOM", "VOLTE SEMPRE"}},
         {{"IMPRIMEITEM", "S"}, {"IMPRIMEAUTO", "N"}, {"LIMITARDIGITOSPEDIDO", "0"}}},
        {ConfigPage::DadosNfce,
         [](TfrmConfig& f) { f.cbTipoAmbiente->setCurrentIndex(-1); },
         ui::DialogKind::Confirm,
         {{"TIPOAMBIENTE", ""}},
         {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(shell::configPageCaption(k.page).toStdString());
        show();
        k.edit(*frm);
        const Row before = configRow();
        dialogs.clear();
        refreshes.clear();
        dialogs.answer(true);
        confirmar(k.page);

        ASSERT_EQ(dialogs.shown().size(), 2u) << dialogs.texts().join('|').toStdString();
        EXPECT_EQ(dialogs.shown()[0].kind, k.asked);
        EXPECT_EQ(dialogs.shown()[0].text, k.asked == ui::DialogKind::Confirm
                                               ? "Deseja Salvar as Configurações?"
                                               : "Deseja salvar as configurações?");
        EXPECT_EQ(dialogs.shown()[1].kind, ui::DialogKind::Plain);
        EXPECT_EQ(dialogs.shown()[1].text, "Alterado com Sucesso");
        EXPECT_EQ(changes(before, configRow()), k.columns);
        for (auto it = k.station.begin(); it != k.station.end(); ++it)
            EXPECT_EQ(station().read(it.key()), it.value()) << it.key().toStdString();
        ASSERT_EQ(refreshes.size(), 1u);
        EXPECT_EQ(refreshes[0].page, k.page);
    }
    EXPECT_TRUE(app->session().ControleEstoque);
    EXPECT_TRUE(app->session().ImprimeItemAtivo);
}

TEST_F(ConfigWindow, CancelOrNoWritesNothingAndShowsNothingMore) {
    for (int page = 0; page < 7; ++page) {
        show();
        frm->edEmpresa->setText("OUTRA");
        frm->cbSolicitarSenhaCancel->setChecked(true);
        frm->cbImpressora->setCurrentIndex(1);
        frm->cbBalancas->setEditText("balUrano");
        frm->cbEtiquetaPeso->setCurrentIndex(1);
        frm->edMsgCabecalhoCupom->setText("X");
        frm->edCodIbgeEstado->setText("1");
        const Row before = configRow();
        const QByteArray file = stationFile();
        dialogs.clear();
        dialogs.answer(false);
        confirmar(static_cast<ConfigPage>(page));
        EXPECT_EQ(dialogs.shown().size(), 1u) << page;
        EXPECT_EQ(configRow(), before) << page;
        EXPECT_EQ(stationFile(), file) << page;
    }
    EXPECT_TRUE(refreshes.empty());
}

TEST_F(ConfigWindow, PrinterSwitchIsWrittenOnEveryClickAndNoPrinterSavesMinusOne) {
    print::CaptureSink none{{}};
    show();
    EXPECT_EQ(frm->cbImpressora->currentIndex(), -1);
    EXPECT_EQ(frm->cbFabricanteImpressora->currentText(), "NOME DO FABRICANTE"); // no make saved yet
    frm->cbAtivarImpBalcao->click();
    EXPECT_EQ(station().read("ATIVARIMPRESSORA"), "S");
    frm->cbAtivarImpBalcao->click();
    EXPECT_EQ(station().read("ATIVARIMPRESSORA"), "N");

    dialogs.answer(false);
    confirmar(ConfigPage::Impressoras);
    EXPECT_EQ(station().read("IMPRESSORA"), "");
    EXPECT_EQ(station().read("ATIVARIMPRESSORA"), "N");
    dialogs.answer(true);
    confirmar(ConfigPage::Impressoras);
    EXPECT_EQ(station().read("IMPRESSORA"), "-1");
}

TEST_F(ConfigWindow, EveryTabAndWholeMessagesShowOnA1024By768Screen) {
    show();
    QTabBar* tabs = frm->PageControl->tabBar();
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(i))) << tabs->tabText(i).toStdString();
    frm->showPage(ConfigPage::Cupons);
    QTest::qWait(0);
    const int forty = frm->fontMetrics().horizontalAdvance(QString(40, 'X'));
    for (QLineEdit* e : {frm->edMsgCabecalhoCupom, frm->edMsgRodapeCupom}) {
        EXPECT_EQ(e->maxLength(), 40);
        EXPECT_GE(e->width(), forty) << e->objectName().toStdString();
    }
    // Room left for a title bar and a task bar.
    EXPECT_LE(frm->width(), 1024);
    EXPECT_LE(frm->height(), 768 - 80);
}

TEST_F(ConfigWindow, ABaudRateThatIsNotAWholeNumberIsRefusedBeforeTheQuestion) {
    show();
    frm->cbBalancas->setEditText("balToledo");
    frm->cbVelocidadeBalanca->setEditText("96OO");
    dialogs.expectBox(ui::DialogKind::Warning);
    confirmar(ConfigPage::Balancas);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.last().kind, ui::DialogKind::Warning);
    EXPECT_TRUE(dialogs.last().text.contains("96OO"));
    EXPECT_EQ(station().read("BALANCA"), "");
    EXPECT_EQ(station().read("VELOCIDADEBALANCA"), "");
}

TEST_F(ConfigWindow, AFailedSaveShowsTheErrorAndNeitherSuccessNorStationChanges) {
    show();
    sql("ALTER TABLE config DROP COLUMN AUDITORIAAUTOM");
    frm->seNumDias->setValue(33);
    frm->cbZerarContador->setCurrentIndex(0);
    dialogs.answer(true);
    dialogs.expectBox(ui::DialogKind::Error, "Unknown column 'AUDITORIAAUTOM' in 'SET'");
    confirmar(ConfigPage::Geral);
    EXPECT_FALSE(dialogs.texts().contains("Alterado com Sucesso"));
    EXPECT_EQ(station().read("NUMDIASCONTA"), "");
    EXPECT_FALSE(app->session().ZerarContadorAtivo);
    EXPECT_TRUE(refreshes.empty());
}

TEST_F(ConfigWindow, TypingHelpersPresetsAndCounters) {
    show();
    frm->edCepPadrao->setFocus();
    QTest::keyClicks(frm->edCepPadrao, "12345");
    EXPECT_EQ(frm->edCepPadrao->text(), "12345-");
    EXPECT_EQ(frm->edCepPadrao->cursorPosition(), 6);
    QTest::keyClicks(frm->edCepPadrao, "678");
    EXPECT_EQ(frm->edCepPadrao->text(), "12345-678");

    QTest::keyClicks(frm->edMsgCabecalhoCupom, QString(41, QLatin1Char('A')));
    EXPECT_EQ(frm->edMsgCabecalhoCupom->text().size(), 40);
    EXPECT_EQ(frm->lbContCabecalho->text(), "40/40");

    QTest::keyClicks(frm->edUf, "sp");
    EXPECT_EQ(frm->edUf->text(), "SP");

    pick(frm->cbEtiquetaPeso, "Peso");
    EXPECT_EQ(frm->cbDigitosCodigo->currentText(), "5");
    EXPECT_EQ(frm->cbDigitosPreco->currentText(), "5");
    pick(frm->cbDigitosCodigo, "4");
    EXPECT_EQ(frm->cbDigitosPreco->currentText(), "7");
    pick(frm->cbDigitosPreco, "6");
    EXPECT_EQ(frm->cbDigitosCodigo->currentText(), "5");
    EXPECT_EQ(frm->cbEtiquetaPeso->currentText(), "Peso");

    pick(frm->cbFabricanteImpressora, "EPSON-TM-U22PD");
    EXPECT_EQ(frm->seRetrairImpressora->value(), 4);
    frm->seRetrairImpressora->setValue(9);
    pick(frm->cbFabricanteImpressora, "SAMSUNG - SRP350P");
    EXPECT_EQ(frm->seRetrairImpressora->value(), 9);
    frm->cbFabricanteImpressora->lineEdit()->clear();
    QTest::keyClicks(frm->cbFabricanteImpressora->lineEdit(), "epson");
    EXPECT_EQ(frm->cbFabricanteImpressora->currentText(), "EPSON");
    EXPECT_EQ(frm->seRetrairImpressora->value(), 2);
    EXPECT_EQ(frm->seLinhasRodapeImpressora->value(), 1);

    frm->cbImprimeAuto->setChecked(true);
    frm->cbImprimeItem->click();
    EXPECT_EQ(frm->cbImprimeAuto->isEnabled(), !frm->cbImprimeItem->isChecked());
    EXPECT_TRUE(frm->cbImprimeAuto->isChecked());
}

TEST_F(ConfigWindow, MunicipalityPickersFillTheIbgeCode) {
    show();
    frm->showPage(ConfigPage::DadosNfce);
    pick(frm->cboUF, "MG");
    ASSERT_EQ(frm->cboMunicipio->count(), 2);
    pick(frm->cboMunicipio, "Uberlândia");
    EXPECT_EQ(frm->edCodIbgeEstado->text(), "3170206");
    dialogs.answer(true);
    confirmar(ConfigPage::DadosNfce);
    EXPECT_EQ(configRow()["CODIBGEMUNICIPIO"].toString(), "3170206");
    show();
    EXPECT_EQ(frm->cboUF->currentText(), "MG");
    EXPECT_EQ(frm->cboMunicipio->currentText(), "Uberlândia");
}

TEST_F(ConfigWindow, PicturesAreStoredAsTheirFilesAfterTheQuestion) {
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString jpg = home.filePath("fundo.jpg");
    const QString png = home.filePath("logo.png");
    ASSERT_TRUE(image.save(jpg, "JPG"));
    ASSERT_TRUE(image.save(png, "PNG"));
    const QString broken = home.filePath("quebrada.jpg");
    QFile b(broken);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write("not a picture");
    b.close();
    auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    show();

    dialogs.nextFile(jpg);
    dialogs.answer(false);
    frm->btCapturarFundo->click();
    EXPECT_TRUE(configRow()["FOTOINI"].isNull());
    EXPECT_FALSE(frm->imgFundo->pixmap().isNull());

    dialogs.nextFile(broken);
    dialogs.expectBox(ui::DialogKind::Error);
    frm->btCapturarFundo->click();
    EXPECT_TRUE(dialogs.last().text.contains("quebrada.jpg")) << dialogs.last().text.toStdString();
    EXPECT_TRUE(configRow()["FOTOINI"].isNull());

    frm->btCapturarFundo->click(); // the file dialog cancelled
    dialogs.nextFile(jpg);
    dialogs.answer(true);
    frm->btCapturarFundo->click();
    EXPECT_EQ(dialogs.last().text, "Imagem Salva com Sucesso");
    EXPECT_EQ(configRow()["FOTOINI"].toByteArray(), bytes(jpg));
    EXPECT_EQ(configRow()["TIPOIMAGE"].toString(), "jpg");

    dialogs.nextFile(png);
    dialogs.answer(true);
    frm->btCapturarLogo->click();
    EXPECT_EQ(dialogs.shown()[dialogs.shown().size() - 2].text, "Deseja Salvar Logotipo?");
    EXPECT_EQ(configRow()["LOGOTIPO"].toByteArray(), bytes(png));
    EXPECT_EQ(configRow()["TIPOIMAGE"].toString(), "jpg");
    EXPECT_FALSE(frm->imgLogo->pixmap().isNull());
}

TEST_F(ConfigWindow, CancelarHidesAndCreationWritesTheDigitsDefault) {
    EXPECT_EQ(station().read("LIMITARDIGITOSPEDIDO"), "0");
    show();
    ASSERT_TRUE(frm->isVisible());
    frm->btCancelar->click();
    EXPECT_FALSE(frm->isVisible());
    EXPECT_FALSE(frm->QueryConfig.isOpen());
}

} // namespace

namespace {

TEST_F(ConfigWindow, EnterWalksThePageDadosToConfirmar) {
    show();
    frm->activateWindow();
    const QList<std::pair<QLineEdit*, QWidget*>> chain = {
        {frm->edRazaoSocial, frm->edCnpj},    {frm->edEmpresa, frm->edCnpj},
        {frm->edCnpj, frm->edEndereco},       {frm->edIE, frm->edEndereco},
        {frm->edEndereco, frm->edFones},      {frm->edFones, frm->edBairro},
        {frm->edBairro, frm->edCidade},       {frm->edCidade, frm->edUf},
        {frm->edUf, frm->edDDDPadrao},        {frm->edNum, frm->edDDDPadrao},
        {frm->edDDDPadrao, frm->edCepPadrao}, {frm->edCepPadrao, frm->btCadCli},
    };
    for (const auto& [from, to] : chain) {
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Return);
        EXPECT_EQ(frm->focusWidget(), to) << from->objectName().toStdString();
    }
    EXPECT_TRUE(dialogs.shown().empty()); // Enter never saves
}

TEST_F(ConfigWindow, CounterPrintingWithAnUnconfiguredPrinterOpensThePrinterPage) {
    frm->hide();
    dialogs.expectBox(ui::DialogKind::Warning, "Impressora Balcão desconfigurada");
    const auto frame = sale::counterFrame(station());
    ASSERT_TRUE(frame);
    EXPECT_EQ(dialogs.last().text, "Impressora Balcão desconfigurada");
    EXPECT_TRUE(frm->isVisible());
    EXPECT_EQ(frm->PageControl->tabText(frm->PageControl->currentIndex()), "Impressoras");
}

} // namespace

TEST_F(ConfigWindow, WithoutItsConfigRowASaveIsReportedAndNothingIsWritten) {
    show();
    sql("DELETE FROM config");
    for (ConfigPage page : {ConfigPage::Dados, ConfigPage::Geral, ConfigPage::Etiquetas, ConfigPage::Cupons,
                            ConfigPage::DadosNfce}) {
        SCOPED_TRACE(shell::configPageCaption(page).toStdString());
        dialogs.clear();
        frm->seNumDias->setValue(44);
        dialogs.answer(true);
        dialogs.expectBox(ui::DialogKind::Error);
        confirmar(page);
        EXPECT_TRUE(dialogs.last().text.contains("não existe mais")) << dialogs.last().text.toStdString();
        EXPECT_FALSE(dialogs.texts().contains("Alterado com Sucesso"));
    }
    EXPECT_EQ(station().read("NUMDIASCONTA"), "");
    EXPECT_TRUE(refreshes.empty());
}

TEST_F(ConfigWindow, TheSuccessMessageComesAfterTheOtherWindowsWereRefreshed) {
    show();
    test::WatchingDialogs watching(dialogs, [this] { return QString::number(refreshes.size()); });
    frm->edEmpresa->setText("MERCADO NOVO");
    watching.answer(true);
    confirmar(ConfigPage::Dados);
    ASSERT_EQ(watching.last().text, "Alterado com Sucesso");
    EXPECT_EQ(watching.seen(), QStringList({"0", "1"}))
        << "the question before, the message after the refresh";
}
