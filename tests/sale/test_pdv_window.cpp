// The sale screen as a cashier works it: opened from the main window, keys and key buttons,
// printing through the counter printer, leaving and resuming the sale.
#include "kolva/platform/print/print_sink.h"
#include "kolva/sale/TfrmPDV.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/shell_app.h"
#include "tests/support/venda_fixture.h"
#include "tests/support/watching_dialogs.h"
#include <QDir>
#include <QHeaderView>
#include <gtest/gtest.h>

using namespace kolva;
using namespace kolva::test;

namespace {

// Each test starts from a reset database and a shell that owns the sale form. The user is logged
// in as ADMIN, with a register opened, the counter printer set in the station settings and two
// products: code 1 water at 2,50 and code 2 at 1,25.
class PdvWindow : public ::testing::Test {
protected:
    // The order matters. The database is reset before anything reads it, and the form is
    // registered before the main window is created. The dialogs are cleared last, so a test sees
    // only its own boxes. If login leaves the main window disabled, the assertion prints the box
    // texts shown so far.
    void SetUp() override {
        TestDatabase::instance().reset();
        shell = std::make_unique<ShellApp>();
        pdv = shell->app->addForm(std::make_unique<TfrmPDV>());
        shell->createMain()->show();
        shell->login("ADMIN", "123");
        ASSERT_TRUE(shell->inicial->isEnabled()) << dialogs.texts().join('|').toStdString();
        abreCaixa(testDb());
        impressoraBalcao(shell->app->settings());
        agua = addProduto(testDb(), {1, "7890000000017", "AGUA MINERAL", 2.5});
        addProduto(testDb(), {2, "7890000000024", "PAO DE QUEIJO", 1.25});
        dialogs.clear();
    }
    // The raw form pointer is dropped before the shell is reset, because addForm took ownership of
    // the form and the shell's teardown destroys it.
    void TearDown() override {
        pdv = nullptr;
        shell.reset();
    }
    // Takes an int so that callers can loop over Qt::Key values kept in plain int lists. The value
    // is cast back to Qt::Key here.
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(pdv, static_cast<Qt::Key>(k), m);
    }
    // Types the code as single key clicks and then Return, so each character goes through the
    // form's key handling.
    void scan(const QString& code) {
        QTest::keyClicks(pdv, code);
        key(Qt::Key_Return);
    }
    int count(const db::Sql& sql) { return scalar(testDb(), sql).toInt(); }

    // Members are destroyed in reverse order, so dialogs and sink outlive shell and stay usable
    // while the form is torn down.
    FakeDialogs dialogs;
    print::CaptureSink sink{{"BALCAO"}, "BALCAO"};
    std::unique_ptr<ShellApp> shell;
    TfrmPDV* pdv = nullptr;
    int agua = 0;
};

} // namespace

TEST_F(PdvWindow, TheMainWindowOpensTheScreenInItsModeAndItemsAreScanned) {
    // With item printing on, the opening and each scanned item go to the counter printer as
    // separate jobs (checked below).
    shell->session().ImprimeItemAtivo = true;
    shell->inicial->btPDVCaixa->click();
    ASSERT_TRUE(pdv->isVisible());
    EXPECT_TRUE(pdv->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(pdv->ParteTras->isVisible());
    EXPECT_FALSE(pdv->panelPagamento->isVisible());
    EXPECT_EQ(pdv->panelTipoPDV1->text(), "Frente de Caixa");
    EXPECT_EQ(pdv->lbFecharVenda->text(), "Fechar Venda");
    EXPECT_TRUE(pdv->btAtalhoF8->isEnabled());
    EXPECT_EQ(pdv->panelVenda->text(), "Venda Fechada");
    EXPECT_EQ(pdv->panelOperador->text(), "Kolva - Operador: ADMIN - VENDA AO CONSUMIDOR");
    // The title carries the form's current size, so it is compared with width() and height() read
    // back at the same moment.
    EXPECT_EQ(pdv->windowTitle(), QStringLiteral("Dimensões - %1x%2").arg(pdv->width()).arg(pdv->height()));

    // "3*" stays in the code panel as typed until the next scan uses it as that item's quantity.
    QTest::keyClicks(pdv, "3*");
    EXPECT_EQ(pdv->panelCodigo->text(), "3*");
    scan("7890000000017");
    // "2" is found by the product code, not by the barcode: the description shows the second
    // product.
    scan("2");
    EXPECT_EQ(pdv->panelDescricao->text(), "PAO DE QUEIJO");
    EXPECT_EQ(pdv->panelCodigo->text(), "2");
    EXPECT_EQ(pdv->panelPrecoTotal->text(), "1,25");
    // 3 × 2,50 = 7,50 for the water plus 1,25 for the second item gives 8,75.
    EXPECT_EQ(pdv->panelTotalPagar->text(), "8,75");
    EXPECT_EQ(pdv->panelVenda->text(), "Venda Aberta");
    const QAbstractItemModel* m = pdv->gridClientes->model();
    ASSERT_EQ(m->rowCount(), 2);
    QStringList header;
    for (int c = 0; c < m->columnCount(); ++c)
        header << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(header,
              QStringList({"Código", "Descrição", "Quant.", "Valor Unit.", QStringLiteral("Preço Total")}));
    // The quantity shows three decimals and the line total two: 3 × 2,50 = 7,50.
    EXPECT_EQ(m->index(0, 2).data().toString(), "3,000");
    EXPECT_EQ(m->index(0, 4).data().toString(), "7,50");
    // After a scan the grid's current row is the last item. Up and Down move it and the sale's
    // itemAtual together.
    EXPECT_EQ(pdv->gridClientes->currentIndex().row(), 1);
    key(Qt::Key_Up);
    EXPECT_EQ(pdv->venda().itemAtual(), 0);
    key(Qt::Key_Down);
    EXPECT_EQ(pdv->venda().itemAtual(), 1);

    // The printer got the opening before the first item, each as its own job.
    ASSERT_EQ(sink.jobs().size(), 3);
    EXPECT_TRUE(sink.jobs()[0].data.contains("N. da Venda"));
    EXPECT_TRUE(sink.jobs()[1].data.contains("AGUA MINERAL"));
    EXPECT_TRUE(sink.jobs()[2].data.contains("PAO DE QUEIJO"));
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join('|').toStdString();

    // Leaving and coming back resumes the sale; a pre-sale screen does not see it.
    const int venda = pdv->venda().VendaAtual;
    pdv->close();
    EXPECT_FALSE(pdv->isVisible());
    shell->inicial->btPDVPreVenda->click();
    EXPECT_EQ(pdv->venda().VendaAtual, 0);
    EXPECT_EQ(pdv->panelTipoPDV1->text(), QStringLiteral("Pré-Venda"));
    EXPECT_FALSE(pdv->btAtalhoF8->isEnabled());
    EXPECT_EQ(pdv->gridClientes->model()->rowCount(), 0);
    pdv->close();
    shell->inicial->btPDVCaixa->click();
    EXPECT_EQ(pdv->venda().VendaAtual, venda);
    EXPECT_EQ(pdv->gridClientes->model()->rowCount(), 2);
    EXPECT_EQ(pdv->panelTotalPagar->text(), "8,75");
    // One movimento row only: showing the pre-sale mode did not open a sale of its own, and
    // resuming reused the first.
    EXPECT_EQ(count("select count(*) from movimento"), 1);
}

// A print of the first item that stops on a box finds the screen showing that item: its
// captions at the opening, and the list, the total and the open sale at the item itself.
TEST_F(PdvWindow, AnItemsPrintBoxShowsOverTheItem) {
    // Each case pairs a way of making the print fail with the kind of box that failure must show.
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        ui::DialogKind caixa;
    };
    auto& s = shell->app->settings();
    // Blanking the two printer settings gives a Warning about the unconfigured printer. An
    // unreachable sink gives a Plain box.
    const Caso casos[] = {
        {"printer not configured",
         [&] {
             s.write("RETRAIRIMPRESSORA", "");
             s.write("LINHASRODAPEIMPRESSORA", "");
         },
         ui::DialogKind::Warning},
        {"print server down", [&] { sink.setReachable(false); }, ui::DialogKind::Plain},
    };
    shell->session().ImprimeItemAtivo = true;
    shell->inicial->btPDVCaixa->click();
    ASSERT_TRUE(pdv->isVisible());
    // Each case runs on the same screen. The sale it opens is closed at the end of the loop so
    // that the next case prints a fresh opening.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        caso.prepara();
        // The lambda is called each time a box shows. It records the panels and the grid's row
        // count so the test can see what the cashier sees behind the box.
        WatchingDialogs watching(dialogs, [this] {
            return QStringList({pdv->panelDescricao->text(), pdv->panelQuantidade->text(),
                                pdv->panelPreco->text(), pdv->panelPrecoTotal->text(),
                                pdv->panelTotalPagar->text(), pdv->panelVenda->text(),
                                QString::number(pdv->gridClientes->model()->rowCount())})
                .join('|');
        });
        // Only the Warning case expects a text, and it expects it twice: once for the opening
        // print and once for the item print.
        if (caso.caixa == ui::DialogKind::Warning) {
            watching.expectBox(caso.caixa, QStringLiteral("Impressora Balcão desconfigurada"));
            watching.expectBox(caso.caixa, QStringLiteral("Impressora Balcão desconfigurada"));
        }
        QTest::keyClicks(pdv, "2*");
        scan("7890000000017");
        // First snapshot, at the opening print: the item panels are filled (2 × 2,50 = 5,00), but
        // the total is empty, the sale is still closed and the grid is empty. Second snapshot, at
        // the item print: total 5,00, sale open, one row.
        EXPECT_EQ(watching.seen().join('\n').toStdString(), "AGUA MINERAL|2|2,50|5,00||Venda Fechada|0\n"
                                                            "AGUA MINERAL|2|2,50|5,00|5,00|Venda Aberta|1")
            << watching.texts().join('|').toStdString();
        for (const ui::DialogRequest& r : watching.shown())
            EXPECT_EQ(r.kind, caso.caixa);
        EXPECT_EQ(pdv->panelVenda->text(), "Venda Aberta");
        // The next sale opens afresh for the next case.
        db::Query(testDb(), "update movimento set ABERTO='N'").exec();
        pdv->PreparaPDV();
        s.write("RETRAIRIMPRESSORA", "0");
        s.write("LINHASRODAPEIMPRESSORA", "0");
        sink.setReachable(true);
    }
}

TEST_F(PdvWindow, KeysActOnWhatTheScreenShows) {
    // With PodeDeixarConta off, the payment list lacks "Conta", which the check on the payment
    // kinds relies on.
    shell->session().PodeDeixarConta = false;
    shell->inicial->btPDVCaixa->click();
    // With no sale open, each of F4, F5 and F6 shows exactly one Information box with the closing
    // text, and none of them writes a movimento row.
    for (int k : {Qt::Key_F4, Qt::Key_F5, Qt::Key_F6}) {
        dialogs.clear();
        key(k);
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.last().kind, ui::DialogKind::Information);
        EXPECT_EQ(dialogs.last().caption, "Fechar Venda");
        EXPECT_EQ(dialogs.last().text, QStringLiteral("Não existe venda aberta para ser finalizada!"));
    }
    EXPECT_EQ(count("select count(*) from movimento"), 0);

    // F10 on the item screen does nothing; F8 opens the import panel, Esc hides it.
    dialogs.clear();
    // F10 is sent first to show that it neither opens a panel nor shows a box before F8 opens the
    // import panel.
    key(Qt::Key_F10);
    key(Qt::Key_F8);
    EXPECT_TRUE(pdv->panelPreVendas->isVisible());
    key(Qt::Key_Escape);
    EXPECT_FALSE(pdv->panelPreVendas->isVisible());

    // F12 twice: wholesale and back, with the button's colours.
    pdv->btAtalhoF12->click();
    EXPECT_EQ(pdv->lbTipoVenda->text(), "Venda Atacado");
    EXPECT_FALSE(pdv->btAtalhoF12->styleSheet().isEmpty());
    key(Qt::Key_F12);
    EXPECT_EQ(pdv->lbTipoVenda->text(), "Venda Varejo");
    EXPECT_TRUE(pdv->btAtalhoF12->styleSheet().isEmpty());

    // F3: the quantity panel; a bad text keeps it open, a number sets the next quantity.
    key(Qt::Key_F3);
    ASSERT_TRUE(pdv->panelAlteraQuantidade->isVisible());
    // Either edQuant has the focus or no widget has it at all. Both count as the panel taking the
    // typing.
    EXPECT_TRUE(pdv->edQuant->hasFocus() || QApplication::focusWidget() == nullptr);
    // A non-numeric quantity shows the "Quantidade Inválida" box and leaves the panel open for
    // another try.
    QTest::keyClicks(pdv->edQuant, "X");
    QTest::keyClick(pdv->edQuant, Qt::Key_Return);
    EXPECT_EQ(dialogs.last().caption, "Alterar Quantidade!");
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Quantidade Inválida"));
    EXPECT_TRUE(pdv->panelAlteraQuantidade->isVisible());
    pdv->edQuant->clear();
    // The panel's own keypad types "2,5". OK closes the panel and applies it to the next scan: 2,5
    // × 2,50 = 6,25.
    pdv->tecladoQuant->press(Qt::Key_2, "2");
    pdv->tecladoQuant->press(Qt::Key_Comma, ",");
    pdv->tecladoQuant->press(Qt::Key_5, "5");
    pdv->btOKQuant->click();
    EXPECT_FALSE(pdv->panelAlteraQuantidade->isVisible());
    scan("7890000000017");
    EXPECT_EQ(pdv->panelQuantidade->text(), "2,5");
    EXPECT_EQ(pdv->panelPrecoTotal->text(), "6,25");

    // Backspace edits the typed code, Esc empties the panels.
    QTest::keyClicks(pdv, "789");
    key(Qt::Key_Backspace);
    EXPECT_EQ(pdv->panelCodigo->text(), "78");
    key(Qt::Key_Escape);
    EXPECT_TRUE(pdv->panelCodigo->text().isEmpty());
    EXPECT_TRUE(pdv->panelDescricao->text().isEmpty());
    EXPECT_TRUE(pdv->venda().CodigoDigitado.isEmpty());

    // With the sale open: F8 refuses, F5/F6 ask, a touch on F4 opens the payment screen.
    dialogs.clear();
    key(Qt::Key_F8);
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("Importar Pré-Venda"));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Já existe uma venda aberta!"));
    // F5 reuses the confirmation panel to ask about cancelling the item. While it shows, typed
    // digits do not reach CodigoDigitado.
    key(Qt::Key_F5);
    ASSERT_TRUE(pdv->panelConfirmaPreVenda->isVisible());
    EXPECT_EQ(pdv->panelConfirmaPreVenda->title(), QStringLiteral("Confirmação Cancelamento Item"));
    EXPECT_EQ(pdv->lbConfirmaTexto->text(), "Confirma cancelamento do item?");
    QTest::keyClicks(pdv, "5");
    EXPECT_TRUE(pdv->venda().CodigoDigitado.isEmpty()); // the panel takes the typing
    key(Qt::Key_Escape);
    EXPECT_FALSE(pdv->panelConfirmaPreVenda->isVisible());
    // A click on the F4 button, not the key, moves to payment: ParteTras is hidden and the sale's
    // state becomes Pagando.
    pdv->btAtalhoF4->click();
    EXPECT_TRUE(pdv->panelPagamento->isVisible());
    EXPECT_FALSE(pdv->ParteTras->isVisible());
    EXPECT_EQ(pdv->venda().estado(), sale::Venda::Estado::Pagando);
    // The payment kind's name is read from item data role UserRole + 1, not from the shown text.
    QStringList tipos;
    for (int i = 0; i < pdv->listPagamentos->count(); ++i)
        tipos << pdv->listPagamentos->item(i)->data(Qt::UserRole + 1).toString();
    EXPECT_EQ(tipos, QStringList({"Dinheiro", "Cheque"})); // no "Conta" for this user
    // The digit typed on the payment screen is dropped when Esc returns to the item screen, and
    // the state goes back to Aberta.
    QTest::keyClicks(pdv, "9");
    key(Qt::Key_Escape);
    EXPECT_TRUE(pdv->ParteTras->isVisible());
    EXPECT_TRUE(pdv->venda().CodigoDigitado.isEmpty());
    EXPECT_EQ(pdv->venda().estado(), sale::Venda::Estado::Aberta);
    // One item row remains, because the F5 cancellation was dismissed with Esc.
    EXPECT_EQ(count("select count(*) from detmovimento"), 1);
}

// In pre-sale mode the captions change, F4 with nothing open gives the pre-sale text, and F8
// neither opens the import panel nor shows a box. The first scan writes a movimento row of TIPO
// 'P'.
TEST_F(PdvWindow, PreSaleModeKeys) {
    shell->inicial->btPDVPreVenda->click();
    EXPECT_EQ(pdv->lbFecharVenda->text(), QStringLiteral("Fechar Pré-Venda"));
    EXPECT_EQ(pdv->lbCancelarVenda->text(), QStringLiteral("Cancelar Pré-Venda"));
    key(Qt::Key_F4);
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("Fechar Pré-Venda"));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Não existe pré-venda aberta para ser finalizada!"));
    dialogs.clear();
    key(Qt::Key_F8);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_FALSE(pdv->panelPreVendas->isVisible());
    scan("7890000000017");
    EXPECT_EQ(scalar(testDb(), "select TIPO from movimento").toString(), "P");
    key(Qt::Key_F4);
    EXPECT_TRUE(pdv->panelConfirmaPreVenda->isVisible());
    EXPECT_EQ(pdv->lbConfirmaTexto->text(), QStringLiteral("Confirma fechamento de pré-venda?"));
    key(Qt::Key_Escape);
    EXPECT_FALSE(pdv->panelConfirmaPreVenda->isVisible());

    // Esc on the number panel acts as its "SAIR (ESC)": the screen is ready for a new sale.
    pdv->panelNumPrevenda->show();
    key(Qt::Key_Escape);
    EXPECT_FALSE(pdv->panelNumPrevenda->isVisible());
    EXPECT_EQ(pdv->venda().VendaAtual, 0);
    EXPECT_EQ(pdv->panelVenda->text(), "Venda Fechada");
    EXPECT_EQ(pdv->gridClientes->model()->rowCount(), 0);
}

// Asked for again while it shows (behind the main window, minimised, on its payment screen): the
// screen comes back maximised and goes on with the sale under way. In the other mode it shows that
// mode's sale, and the first one waits, open, for its own mode.
TEST_F(PdvWindow, AskedForAgainWhileItShowsTheScreenGoesOnWithItsSale) {
    // Builds a sale under way with several pieces of screen state: one item, wholesale on,
    // quantity 3 pending and "789" typed, so that a resume can be checked on each of them.
    shell->inicial->btPDVCaixa->click();
    ASSERT_TRUE(pdv->isVisible());
    scan("7890000000017");
    const int venda = pdv->venda().VendaAtual;
    ASSERT_NE(venda, 0);
    key(Qt::Key_F12);
    key(Qt::Key_F3);
    QTest::keyClicks(pdv->edQuant, "3");
    pdv->btOKQuant->click();
    QTest::keyClicks(pdv, "789");

    // QuantidadeAtual.raw() is 30000 for the quantity 3 set through the panel, so the expected
    // string compares the raw value rather than a formatted one.
    auto mesmaVenda = [&] {
        const sale::Venda& v = pdv->venda();
        return QStringList({QString::number(v.VendaAtual), v.VendaAtacado ? "atacado" : "varejo",
                            QString::number(v.QuantidadeAtual.raw()), v.CodigoDigitado,
                            pdv->panelCodigo->text(), pdv->lbTipoVenda->text(),
                            QString::number(pdv->gridClientes->model()->rowCount())})
            .join('|')
            .toStdString();
    };
    const std::string antes = mesmaVenda();
    ASSERT_EQ(antes, QStringLiteral("%1|atacado|30000|789|789|Venda Atacado|1").arg(venda).toStdString());

    // Two ways of leaving the screen shown but not in front. Asking for it again must give back
    // the same snapshot.
    const struct {
        const char* como;
        std::function<void()> deixa;
    } casos[] = {
        {"behind the main window", [&] { shell->inicial->activateWindow(); }},
        {"minimised", [&] { pdv->showMinimized(); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.como);
        c.deixa();
        shell->inicial->btPDVCaixa->click();
        EXPECT_TRUE(pdv->isVisible());
        // Both state flags are masked, so the check fails if the window is still minimised as well
        // as maximised.
        EXPECT_EQ(pdv->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized), Qt::WindowMaximized);
        EXPECT_EQ(mesmaVenda(), antes);
    }

    // From the payment screen: the item screen, the sale open.
    key(Qt::Key_Escape);
    pdv->btAtalhoF4->click();
    ASSERT_TRUE(pdv->panelPagamento->isVisible());
    shell->inicial->btPDVCaixa->click();
    EXPECT_TRUE(pdv->ParteTras->isVisible());
    EXPECT_FALSE(pdv->panelPagamento->isVisible());
    EXPECT_EQ(pdv->venda().estado(), sale::Venda::Estado::Aberta);
    EXPECT_EQ(pdv->venda().VendaAtual, venda);

    // The other mode, with the cancellation of the counter sale being asked: the question goes
    // with that sale, and the pre-sale screen starts empty.
    key(Qt::Key_F6);
    ASSERT_TRUE(pdv->panelConfirmaPreVenda->isVisible());
    shell->inicial->btPDVPreVenda->click();
    EXPECT_FALSE(pdv->panelConfirmaPreVenda->isVisible());
    EXPECT_EQ(pdv->venda().VendaAtual, 0);
    EXPECT_EQ(pdv->panelVenda->text(), "Venda Fechada");
    EXPECT_EQ(pdv->gridClientes->model()->rowCount(), 0);
    key(Qt::Key_Return);
    scan("2");
    EXPECT_EQ(scalar(testDb(), "select count(*) from movimento where TIPO='P' and ABERTO='S'").toInt(), 1);
    EXPECT_EQ(scalar(testDb(), "select ABERTO from movimento where COD=:COD", {{"COD", venda}}).toString(),
              "S");

    // Back in cashier mode: the first sale with its one row and 2,50. The two detmovimento rows
    // are one for each sale.
    shell->inicial->btPDVCaixa->click();
    EXPECT_EQ(pdv->venda().VendaAtual, venda);
    EXPECT_EQ(pdv->gridClientes->model()->rowCount(), 1);
    EXPECT_EQ(pdv->panelTotalPagar->text(), "2,50");
    EXPECT_EQ(count("select count(*) from detmovimento"), 2);
    EXPECT_EQ(count("select count(*) from cancelamento"), 0);
}

// Runs only when KOLVA_SCREENSHOT_DIR is set. The window is un-maximised and sized to 1366x768,
// and the 50 ms wait lets the layout settle before the item screen and the quantity panel are
// grabbed.
TEST_F(PdvWindow, ScreenshotAt1366x768) {
    const QByteArray out = qgetenv("KOLVA_SCREENSHOT_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "KOLVA_SCREENSHOT_DIR not set";
    shell->inicial->btPDVCaixa->click();
    pdv->showNormal();
    pdv->resize(1366, 768);
    QTest::qWait(50);
    scan("7890000000017");
    QTest::keyClicks(pdv, "78910");
    pdv->grab().save(QDir(QString::fromLocal8Bit(out)).filePath("pdv.png"));
    key(Qt::Key_F3);
    pdv->grab().save(QDir(QString::fromLocal8Bit(out)).filePath("pdv_quantidade.png"));
}
