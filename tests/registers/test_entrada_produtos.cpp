// Stock entry: picking products by name, scan and double click; the checks of the pending
// grid; the confirm, all or nothing and once per line across stations.
#include "kolva/registers/TfrmEntradaProdutos.h"
#include "kolva/registers/TfrmImportarXML.h"
#include "kolva/registers/entrada_produtos.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_app.h"
#include "tests/support/testdb.h"
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace kolva;
using kolva::test::scalar;
using kolva::test::testDb;
using kolva::ui::DialogKind;

namespace {

int produto(const QString& nome, const QString& barras, const QString& del = QStringLiteral("N"),
            double quant = 0) {
    db::Query q(testDb(), "insert into produtos (NOME, COD_BARRAS, DEL, QUANT, PRECO, PRECOCOMPRA) values "
                          "(:N, :B, :D, :Q, 10, 5)");
    q.bind("N", nome).bind("B", barras).bind("D", del).bind("Q", quant).exec();
    return static_cast<int>(q.lastInsertId());
}
double valor(const char* coluna, int cod) {
    db::Query q(testDb(), "select QUANT, PRECOCOMPRA, PRECO from produtos where COD=:COD");
    q.bind("COD", cod).exec();
    return q.toDouble(QString::fromLatin1(coluna));
}
int pendentes() {
    return scalar(testDb(), "select count(*) from entradaprod where CONFIRMADO='N'").toInt();
}
QList<int> linhas() {
    QList<int> out;
    db::Query q(testDb(), "select CODPROD from entradaprod order by COD");
    q.exec();
    for (q.first(); !q.eof(); q.next())
        out << q.toInt("CODPROD");
    return out;
}

class EntradaProdutos : public ::testing::Test {
protected:
    void SetUp() override {
        kolva::test::TestDatabase::instance().reset();
        arroz = produto("ARROZ", "7890000000017");
        feijao = produto("FEIJAO", "7890000000024");
        velho = produto("VELHO", "7890000000031", "S");
        douro = produto("D'OURO", "7890000000048");
        app = std::make_unique<kolva::test::TestApp>();
        kolva::test::setSessionLogin(app->app.session(), "MARIA");
        form = std::make_unique<TfrmEntradaProdutos>();
        form->showForm();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void TearDown() override { dialogs.expectAllUsed(); }

    void localiza(const QString& texto, bool limpa = true) {
        if (limpa) form->txtLocalizar->clear();
        QTest::keyClicks(form->txtLocalizar, texto);
        QTest::keyClick(form->txtLocalizar, Qt::Key_Return);
    }
    void edita(int row, int col, const QString& texto) {
        form->pendentes().setData(form->pendentes().index(row, col), texto, Qt::EditRole);
    }

    kolva::test::FakeDialogs dialogs;
    std::unique_ptr<kolva::test::TestApp> app;
    std::unique_ptr<TfrmEntradaProdutos> form;
    int arroz = 0, feijao = 0, velho = 0, douro = 0;
};

TEST_F(EntradaProdutos, EnterInLocalizarAddsByNamePrefixOrByExactScan) {
    struct Passo {
        const char* texto;
        bool limpa;
        int* esperado; // the product added, or nullptr for none
    };
    const std::vector<Passo> passos = {
        {"FEI", true, &feijao},            // the product the name search stands on
        {"D'O", true, &douro},             // apostrophe, bound
        {"7890000000017", true, &arroz},   // a known barcode into an empty edit
        {"7890000000017", false, nullptr}, // scanned again: the edit holds both codes
        {"7890000000017", true, &arroz},   // emptied and scanned again: a second line
        {"7890000000031", true, nullptr},  // a deleted product's barcode
        {"9999999999999", true, &arroz},   // unknown: the product the list stands on
    };
    QList<int> esperado;
    for (const Passo& p : passos) {
        localiza(QString::fromUtf8(p.texto), p.limpa);
        if (p.esperado) esperado << *p.esperado;
        EXPECT_EQ(linhas(), esperado) << p.texto;
    }
    EXPECT_EQ(form->pendentes().rowCount(), esperado.size());
    EXPECT_EQ(scalar(testDb(), "select count(*) from entradaprod where USUARIO='MARIA' and TIPO='P' and "
                               "NUMNOTA='' and DATA='2026-03-10 09:30:00'")
                  .toInt(),
              esperado.size());
}

TEST_F(EntradaProdutos, ArrowsInLocalizarMoveTheProductListThatEnterAddsFrom) {
    // The list by name: ARROZ, D'OURO, FEIJAO.
    const auto atual = [&] {
        const QModelIndex i = form->grdServicos->currentIndex();
        return i.isValid() ? form->produtos().value(i.row(), QStringLiteral("NOME")).toString() : QString();
    };
    form->txtLocalizar->clear();
    QTest::keyClicks(form->txtLocalizar, "ARR");
    ASSERT_EQ(atual(), "ARROZ");
    const std::vector<std::pair<Qt::Key, QString>> passos = {
        {Qt::Key_Down, "D'OURO"}, {Qt::Key_Down, "FEIJAO"}, {Qt::Key_Down, "FEIJAO"}, // the last stays
        {Qt::Key_Up, "D'OURO"},   {Qt::Key_Up, "ARROZ"},    {Qt::Key_Up, "ARROZ"},    // the first stays
        {Qt::Key_Down, "D'OURO"}};
    for (const auto& [tecla, nome] : passos) {
        QTest::keyClick(form->txtLocalizar, tecla);
        EXPECT_EQ(atual(), nome);
    }
    EXPECT_EQ(form->txtLocalizar->text(), "ARR");
    QTest::keyClick(form->txtLocalizar, Qt::Key_Return);
    EXPECT_EQ(linhas(), QList<int>({douro}));
}

TEST_F(EntradaProdutos, ScannerKeysWithoutAFocusedControlGoToTheBufferAndDoubleClicksAddAndRemove) {
    form->txtLocalizar->clearFocus();
    form->setFocus();
    QTest::keyClicks(form.get(), "7890000000024");
    QTest::keyClick(form.get(), Qt::Key_Return);
    EXPECT_EQ(linhas(), QList<int>({feijao}));
    EXPECT_EQ(form->bufferBarras(), "7890000000024");
    // An unknown code adds the product the list stands on.
    form->grdServicos->setCurrentIndex(form->produtos().index(form->produtos().rowOfKey(douro), 0));
    form->setFocus();
    QTest::keyClicks(form.get(), "9999999999999");
    QTest::keyClick(form.get(), Qt::Key_Return);
    EXPECT_EQ(form->bufferBarras(), "9999999999999");
    EXPECT_EQ(linhas(), QList<int>({feijao, douro}));
    // Not a number: refused with a message, the buffer kept.
    form->setFocus();
    QTest::keyClicks(form.get(), "ABC");
    dialogs.expectBox(DialogKind::Warning);
    QTest::keyClick(form.get(), Qt::Key_Return);
    EXPECT_EQ(dialogs.last().kind, DialogKind::Warning);
    EXPECT_EQ(linhas().size(), 2);

    // A list or a button with the focus keeps its keys: nothing reaches the buffer, Tab moves on.
    const QString buffer = form->bufferBarras();
    for (QWidget* controle :
         {static_cast<QWidget*>(form->grdServicos), static_cast<QWidget*>(form->btNovo)}) {
        controle->setFocus();
        QTest::keyClicks(controle, "7890000000017");
        QTest::keyClick(controle, Qt::Key_Return);
    }
    EXPECT_EQ(form->bufferBarras(), buffer);
    EXPECT_EQ(linhas().size(), 2);
    form->grdServicos->setFocus();
    QTest::keyClick(form->grdServicos, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->grdConfimaEntrada);
    form->setFocus();
    QTest::keyClicks(form.get(), "7890000000017");
    QTest::keyClick(form.get(), Qt::Key_Return);
    EXPECT_EQ(linhas(), QList<int>({feijao, douro, arroz}));
    form->grdServicosDblClickCell(form->produtos().rowOfKey(arroz));
    EXPECT_EQ(linhas(), QList<int>({feijao, douro, arroz, arroz}));
    form->grdConfimaEntradaDblClickCell(0);
    EXPECT_EQ(linhas(), QList<int>({douro, arroz, arroz}));
    EXPECT_EQ(form->pendentes().rowCount(), 3);
    // A line confirmed by another station meanwhile is kept.
    db::Query(testDb(), "update entradaprod set CONFIRMADO='S' where CODPROD=:C").bind("C", douro).exec();
    form->grdConfimaEntradaDblClickCell(0);
    EXPECT_EQ(linhas(), QList<int>({douro, arroz, arroz}));
    EXPECT_EQ(dialogs.last().text, "Esta linha já foi confirmada ou excluída em outra estação.");
    EXPECT_EQ(form->pendentes().rowCount(), 2);
}

TEST_F(EntradaProdutos, AnUnknownCodeWithAnEmptyProductListAddsNothing) {
    db::Query(testDb(), "update produtos set DEL='S'").exec();
    form->btNovoClick();
    localiza("9999999999999");
    EXPECT_TRUE(linhas().isEmpty());
}

TEST_F(EntradaProdutos, PendingGridRefusesNegativeQuantitiesAndNonNumberPrices) {
    form->grdServicosDblClickCell(form->produtos().rowOfKey(arroz));
    const QVariant cod = scalar(testDb(), "select max(COD) from entradaprod");
    const auto campo = [&](db::Sql sql) { return scalar(testDb(), sql, {{"COD", cod}}); };
    edita(0, TfrmEntradaProdutos::colQuant, "-3");
    EXPECT_EQ(dialogs.last().text, "A quantidade não pode ser negativa");
    EXPECT_EQ(dialogs.last().caption, "Entrada Produtos");
    EXPECT_EQ(campo("select QUANT from entradaprod where COD=:COD").toDouble(), 0.0);
    edita(0, TfrmEntradaProdutos::colQuant, "2,5");
    EXPECT_EQ(campo("select QUANT from entradaprod where COD=:COD").toDouble(), 2.5);
    edita(0, TfrmEntradaProdutos::colQuant, "muitos");
    EXPECT_EQ(campo("select QUANT from entradaprod where COD=:COD").toDouble(), 0.0);
    edita(0, TfrmEntradaProdutos::colQuant, "4");
    dialogs.expectBox(DialogKind::Warning, "Preço inválido!");
    dialogs.expectBox(DialogKind::Warning, "O preço não pode ser negativo");
    edita(0, TfrmEntradaProdutos::colPrecoVenda, "doze");
    EXPECT_EQ(dialogs.last().text, "Preço inválido!");
    edita(0, TfrmEntradaProdutos::colPrecoCompra, "-1");
    EXPECT_EQ(dialogs.last().text, "O preço não pode ser negativo");
    EXPECT_TRUE(campo("select PRECOVENDA from entradaprod where COD=:COD").isNull());
    EXPECT_TRUE(campo("select PRECOCOMPRA from entradaprod where COD=:COD").isNull());
    EXPECT_EQ(campo("select QUANT from entradaprod where COD=:COD").toDouble(), 4.0);
}

// Typed with keys into the focused cell of the grid, as a user does: the editor opens on the first key
// and Enter hands the text to the model.
void digitaNaCelula(QTableView* grade, int row, int col, const QString& texto) {
    grade->setFocus();
    grade->setCurrentIndex(grade->model()->index(row, col));
    for (const QChar c : texto)
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
    const QPointer<QWidget> editor = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit*>(editor));
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor hands its text over in a queued call, through the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }));
}

// Whether a cell of the grid is being edited again: an editor inside the grid has the focus.
bool celulaEmEdicao(QTableView* grade, int row, int col) {
    return QTest::qWaitFor([&] {
        QWidget* foco = QApplication::focusWidget();
        return qobject_cast<QLineEdit*>(foco) && grade->isAncestorOf(foco) &&
               grade->currentIndex() == grade->model()->index(row, col);
    });
}

// A number too big for its column is refused before it is written, with the field and its largest
// value; the program goes on and the line keeps what it had.
TEST_F(EntradaProdutos, ANumberTooBigForItsColumnIsRefusedInPortugueseAndNothingIsWritten) {
    form->grdServicosDblClickCell(form->produtos().rowOfKey(arroz));
    const QVariant cod = scalar(testDb(), "select max(COD) from entradaprod");
    edita(0, TfrmEntradaProdutos::colPrecoCompra, "3");
    struct Caso {
        int coluna;
        const char* campo;
        const char* texto;
    };
    for (const Caso c : {Caso{TfrmEntradaProdutos::colQuant, "QUANT", "Quant."},
                         Caso{TfrmEntradaProdutos::colPrecoCompra, "PRECOCOMPRA", "Preço Compra"}}) {
        const QString antes = form->pendentes().index(0, c.coluna).data().toString();
        const QString esperado =
            QStringLiteral("Valor fora do limite permitido no campo %1 (máximo 99.999.999.999,99).")
                .arg(QString::fromUtf8(c.texto));
        dialogs.expectBox(DialogKind::Warning, esperado);
        EXPECT_NO_THROW(digitaNaCelula(form->grdConfimaEntrada, 0, c.coluna, "99999999999999"));
        EXPECT_EQ(dialogs.last().text, esperado) << dialogs.texts().join('|').toStdString();
        EXPECT_EQ(form->pendentes().index(0, c.coluna).data().toString(), antes);
        // The refused cell is edited again; left without typing, it writes nothing.
        EXPECT_TRUE(celulaEmEdicao(form->grdConfimaEntrada, 0, c.coluna)) << c.campo;
    }
    EXPECT_TRUE(scalar(testDb(), "select QUANT from entradaprod where COD=:COD", {{"COD", cod}}).isNull());
    EXPECT_EQ(
        scalar(testDb(), "select PRECOCOMPRA from entradaprod where COD=:COD", {{"COD", cod}}).toDouble(),
        3.0);
    digitaNaCelula(form->grdConfimaEntrada, 0, TfrmEntradaProdutos::colQuant, "12");
    EXPECT_EQ(scalar(testDb(), "select QUANT from entradaprod where COD=:COD", {{"COD", cod}}).toDouble(),
              12.0);
}

// Text typed into a number cell is refused with a message under the caption of the window's other
// boxes, one full stop at its end also after "Quant.", and the cell is edited again; nothing is written.
// Enter on an empty quantity, in its editor or on the cell, is 0: the line no longer blocks the confirm.
TEST_F(EntradaProdutos, TextInANumberCellIsRefusedAndEnterOnAnEmptyQuantityIsZero) {
    form->grdServicosDblClickCell(form->produtos().rowOfKey(arroz));
    const QVariant cod = scalar(testDb(), "select max(COD) from entradaprod");
    const auto quant = [&] {
        return scalar(testDb(), "select QUANT from entradaprod where COD=:COD", {{"COD", cod}});
    };
    struct Caso {
        int col;
        const char* texto;
    };
    for (const Caso& c :
         {Caso{TfrmEntradaProdutos::colQuant, "\"abc\" não é um número. Digite um número em \"Quant.\""},
          Caso{TfrmEntradaProdutos::colPrecoVenda,
               "\"abc\" não é um número. Digite um número em \"Preço Venda\"."}}) {
        const int col = c.col;
        dialogs.expectBox(DialogKind::Warning, QString::fromUtf8(c.texto));
        digitaNaCelula(form->grdConfimaEntrada, 0, col, "abc");
        EXPECT_EQ(dialogs.last().caption, "Entrada Produtos");
        EXPECT_EQ(dialogs.last().text.toStdString(), c.texto);
        EXPECT_TRUE(celulaEmEdicao(form->grdConfimaEntrada, 0, col)) << col;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
    EXPECT_TRUE(quant().isNull());
    EXPECT_TRUE(
        scalar(testDb(), "select PRECOVENDA from entradaprod where COD=:COD", {{"COD", cod}}).isNull());

    // F2 opens the empty quantity; Enter, nothing typed.
    form->grdConfimaEntrada->setFocus();
    form->grdConfimaEntrada->setCurrentIndex(form->pendentes().index(0, TfrmEntradaProdutos::colQuant));
    QTest::keyClick(form->grdConfimaEntrada, Qt::Key_F2);
    const QPointer<QWidget> editor = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit*>(editor));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !quant().isNull(); }));
    EXPECT_EQ(quant().toDouble(), 0.0);

    // Enter on the line's empty quantity, the cell not being edited.
    form->grdServicosDblClickCell(form->produtos().rowOfKey(feijao));
    const QVariant segunda = scalar(testDb(), "select max(COD) from entradaprod");
    form->grdConfimaEntrada->setFocus();
    form->grdConfimaEntrada->setCurrentIndex(form->pendentes().index(1, TfrmEntradaProdutos::colQuant));
    QTest::keyClick(form->grdConfimaEntrada, Qt::Key_Return);
    EXPECT_EQ(scalar(testDb(), "select QUANT from entradaprod where COD=:COD", {{"COD", segunda}}).toDouble(),
              0.0);
    EXPECT_FALSE(
        scalar(testDb(), "select QUANT from entradaprod where COD=:COD", {{"COD", segunda}}).isNull());
    dialogs.answer(false);
    form->btConfirmar->click();
    EXPECT_EQ(dialogs.last().text, "Confirma entrada de produtos?");
}

// A line confirmed at another station after the grid was read takes no edit, and says so.
TEST_F(EntradaProdutos, ALineConfirmedElsewhereTakesNoEdit) {
    form->grdServicosDblClickCell(form->produtos().rowOfKey(arroz));
    const QVariant cod = scalar(testDb(), "select max(COD) from entradaprod");
    db::Query(testDb(), "update entradaprod set QUANT=2, CONFIRMADO='S' where COD=:C").bind("C", cod).exec();
    const QString texto = "Esta linha já foi confirmada ou excluída em outra estação. Nada foi gravado.";
    for (int col : {TfrmEntradaProdutos::colQuant, TfrmEntradaProdutos::colPrecoCompra,
                    TfrmEntradaProdutos::colPrecoVenda}) {
        dialogs.expectBox(DialogKind::Warning, texto);
        EXPECT_FALSE(form->pendentes().setData(form->pendentes().index(0, col), "7", Qt::EditRole)) << col;
    }
    EXPECT_EQ(scalar(testDb(),
                     "select concat(QUANT, '|', coalesce(PRECOCOMPRA, '-'), '|', "
                     "coalesce(PRECOVENDA, '-')) from entradaprod where COD=:C",
                     {{"C", cod}})
                  .toString(),
              "2.0000|-|-");
}

TEST_F(EntradaProdutos, ConfirmRaisesStockTakesPricesAboveZeroAndMarksTheLines) {
    form->grdServicosDblClickCell(form->produtos().rowOfKey(arroz));
    form->grdServicosDblClickCell(form->produtos().rowOfKey(feijao));
    // A line without quantity blocks the confirm.
    dialogs.expectBox(DialogKind::Warning, "Existe(m) produto(s) sem a quantidade de entrada!");
    form->btConfirmar->click();
    EXPECT_EQ(dialogs.last().text, "Existe(m) produto(s) sem a quantidade de entrada!");
    EXPECT_EQ(dialogs.last().kind, DialogKind::Warning);
    edita(0, TfrmEntradaProdutos::colQuant, "2,5");
    edita(0, TfrmEntradaProdutos::colPrecoCompra, "0");
    edita(1, TfrmEntradaProdutos::colQuant, "3");
    edita(1, TfrmEntradaProdutos::colPrecoCompra, "6,40");
    edita(1, TfrmEntradaProdutos::colPrecoVenda, "11,90");
    dialogs.answer(false);
    form->btConfirmar->click();
    EXPECT_EQ(pendentes(), 2);
    dialogs.answer(true);
    form->btConfirmar->click();
    EXPECT_EQ(dialogs.last().text, "Entrada Registrada com Sucesso");
    EXPECT_EQ(valor("QUANT", arroz), 2.5);
    EXPECT_EQ(valor("PRECOCOMPRA", arroz), 5.0);
    EXPECT_EQ(valor("PRECO", arroz), 10.0);
    EXPECT_EQ(valor("QUANT", feijao), 3.0);
    EXPECT_EQ(valor("PRECOCOMPRA", feijao), 6.4);
    EXPECT_EQ(valor("PRECO", feijao), 11.9);
    EXPECT_EQ(pendentes(), 0);
    EXPECT_EQ(form->pendentes().rowCount(), 0);
    // The day's entries still list both lines.
    form->btEntradasRealizadas->click();
    EXPECT_TRUE(form->panelEntradas->isVisible());
    EXPECT_EQ(form->entradas().rowCount(), 2);
    form->btSairEntradas->click();
    EXPECT_FALSE(form->panelEntradas->isVisible());
    // "   Importar XML" shows the viewer.
    auto* xml = app->app.addForm(std::make_unique<TfrmImportarXML>());
    form->btImportarXMLArquivo->click();
    EXPECT_TRUE(xml->isVisible());
    xml->hide();
}

TEST_F(EntradaProdutos, AFailureOnTheSecondProductLeavesStockAndLinesUntouched) {
    form->grdServicosDblClickCell(form->produtos().rowOfKey(arroz));
    form->grdServicosDblClickCell(form->produtos().rowOfKey(feijao));
    edita(0, TfrmEntradaProdutos::colQuant, "2");
    edita(1, TfrmEntradaProdutos::colQuant, "3");
    testDb().execute("create trigger falha_feijao before update on produtos for each row "
                     "begin if NEW.NOME = 'FEIJAO' then signal sqlstate '45000' set message_text = 'falha'; "
                     "end if; end");
    dialogs.answer(true);
    dialogs.expectBox(DialogKind::Error);
    form->btConfirmar->click();
    EXPECT_EQ(dialogs.last().kind, DialogKind::Error);
    EXPECT_EQ(valor("QUANT", arroz), 0.0);
    EXPECT_EQ(valor("QUANT", feijao), 0.0);
    EXPECT_EQ(pendentes(), 2);
    testDb().execute("drop trigger falha_feijao");
    dialogs.answer(true);
    form->btConfirmar->click();
    EXPECT_EQ(valor("QUANT", arroz), 2.0);
    EXPECT_EQ(valor("QUANT", feijao), 3.0);
}

TEST(EntradaEstacoes, TwoStationsConfirmingAtOnceApplyEachLineOnce) {
    kolva::test::TestDatabase::instance().reset();
    QList<int> cods;
    for (int i = 0; i < 20; ++i) {
        const int cod = produto(QStringLiteral("P%1").arg(i), QString());
        cods << cod;
        db::Query(testDb(),
                  "insert into entradaprod (CODPROD, DATA, TIPO, USUARIO, NUMNOTA, CONFIRMADO, QUANT) "
                  "values (:C, now(), 'P', 'X', '', 'N', 1)")
            .bind("C", cod)
            .exec();
    }
    std::atomic<int> prontos{0};
    std::atomic<int> aplicadas{0};
    const auto estacao = [&](const char* nome) {
        auto c = kolva::test::TestDatabase::instance().openAnother(nome);
        ++prontos;
        while (prontos.load() < 2) {
        }
        aplicadas += entrada::confirma(*c).linhas;
    };
    std::thread a(estacao, "estacaoA");
    std::thread b(estacao, "estacaoB");
    a.join();
    b.join();
    EXPECT_EQ(aplicadas.load(), 20);
    EXPECT_EQ(scalar(testDb(), "select sum(QUANT) from produtos").toDouble(), 20.0);
    EXPECT_EQ(scalar(testDb(), "select max(QUANT) from produtos").toDouble(), 1.0);
    EXPECT_EQ(pendentes(), 0);
}

TEST(EntradaConfirma, ALineLeftWithoutQuantityWhenLockedStopsTheWholeConfirm) {
    kolva::test::TestDatabase::instance().reset();
    const int a = produto("A", QString());
    const int b = produto("B", QString());
    db::Query(testDb(),
              "insert into entradaprod (CODPROD, TIPO, CONFIRMADO, QUANT) values (:A, 'P', 'N', 2), "
              "(:B, 'P', 'N', NULL)")
        .bind("A", a)
        .bind("B", b)
        .exec();
    const entrada::Confirmacao c = entrada::confirma(testDb());
    EXPECT_EQ(c.resultado, entrada::Resultado::SemQuantidade);
    EXPECT_EQ(valor("QUANT", a), 0.0);
    EXPECT_EQ(pendentes(), 2);
}

TEST(EntradaBuffer, LastThirteenCharactersAsANumberWithLeftZeros) {
    EXPECT_EQ(entrada::barrasDoBuffer("17").value_or("?"), "0000000000017");
    EXPECT_EQ(entrada::barrasDoBuffer("XX7890000000017").value_or("?"), "7890000000017");
    EXPECT_FALSE(entrada::barrasDoBuffer("78900A0000017").has_value());
}

} // namespace
