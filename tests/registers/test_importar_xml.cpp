// NF-e viewer: fields and item rows from a file, files with gaps, a malformed file.
#include "kolva/registers/TfrmImportarXML.h"
#include "kolva/registers/nfe_xml.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_app.h"
#include "tests/support/testdb.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kolva;
using kolva::ui::DialogKind;

namespace {

// Builds one det element with fixed unit, quantity and values. An empty icms leaves ICMS with no
// tax group inside.
QByteArray item(const char* cProd, const char* xProd, const char* icms) {
    return QByteArray("<det nItem=\"1\"><prod><cProd>") + cProd + "</cProd><cEAN/><xProd>" + xProd +
           "</xProd><NCM>1006</NCM><CFOP>5102</CFOP><uCom>UN</uCom><qCom>2.0000</qCom><vUnCom>10.50</vUnCom>"
           "<vProd>21.00</vProd></prod><imposto><ICMS>" +
           icms + "</ICMS><PIS/></imposto></det>";
}

const QByteArray Icms00 = "<ICMS00><orig>0</orig><CST>00</CST><pICMS>18.00</pICMS></ICMS00>";
const QByteArray Icms20 = "<ICMS20><orig>0</orig><CST>20</CST><pICMS>12.00</pICMS></ICMS20>";

// Wraps ide, emit and the items in an nfeProc with a fixed access key in the Id and a fixed total.
QByteArray nota(const QByteArray& ide, const QByteArray& emitente, const QByteArray& itens) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\"><NFe>"
           "<infNFe Id=\"NFe35120112345678000190550010000012341000012345\" versao=\"2.00\">" +
           ide + emitente + itens +
           "<total><ICMSTot><vNF>63.00</vNF></ICMSTot></total></infNFe></NFe>"
           "<protNFe><infProt><nProt>1</nProt></infProt></protNFe></nfeProc>";
}
const QByteArray Ide = "<ide><natOp>VENDA DE MERCADORIA</natOp><serie>1</serie><nNF>1234</nNF>"
                       "<dEmi>2012-01-15</dEmi></ide>";
const QByteArray Emit = "<emit><CNPJ>12345678000190</CNPJ><xNome>DISTRIBUIDORA D'OURO LTDA</xNome>"
                        "<xFant>D'OURO</xFant><enderEmit><xLgr>RUA DAS FLORES</xLgr><nro>100</nro>"
                        "<xBairro>CENTRO</xBairro><xMun>CAMPINAS</xMun><UF>SP</UF><CEP>13010000</CEP>"
                        "</enderEmit></emit>";

class ImportarXML : public ::testing::Test {
protected:
    void SetUp() override {
        kolva::test::TestDatabase::instance().reset();
        app = std::make_unique<kolva::test::TestApp>();
        form = std::make_unique<TfrmImportarXML>();
    }
    void TearDown() override { dialogs.expectAllUsed(); }
    // Each call writes a new numbered file in the temporary directory and returns its path.
    QString arquivo(const QByteArray& conteudo) {
        const QString path = dir.filePath(QStringLiteral("nota%1.xml").arg(++n));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(conteudo);
        return path;
    }
    // Returns grid columns 1 to 7 of row r. A cell with no item reads as empty.
    QStringList linha(int r) const {
        QStringList out;
        for (int c = 1; c < 8; ++c)
            out << (form->grdProdutos->item(r, c) ? form->grdProdutos->item(r, c)->text() : QString());
        return out;
    }
    // The header and emitter edits in a fixed order, for comparing whole sets at once.
    QStringList campos() const {
        QStringList out;
        for (QLineEdit* e : {form->edNatOp, form->edNumero, form->edSerie, form->edChave, form->edDataEmissao,
                             form->edCNPJ, form->edRazaoSocial, form->edFantasia, form->edEndereco,
                             form->edNumeroEnd, form->edBairro, form->edCidade, form->edCep, form->edUF})
            out << e->text();
        return out;
    }

    kolva::test::FakeDialogs dialogs;
    std::unique_ptr<kolva::test::TestApp> app;
    std::unique_ptr<TfrmImportarXML> form;
    QTemporaryDir dir;
    int n = 0;
};

// The item with an empty cProd is left out of the grid, so four items give three rows. Only the
// ICMS00 item shows its rate in the last column; ICMS20 and an empty ICMS show none.
TEST_F(ImportarXML, FieldsAndItemRowsOfAnInvoice) {
    dialogs.nextFile(arquivo(nota(Ide, Emit,
                                  item("001", "ARROZ 5KG", Icms00) + item("", "BRINDE", Icms00) +
                                      item("002", "FEIJAO 1KG", Icms20) + item("003", "SAL", ""))));
    form->btImportarXMLArquivo->click();
    EXPECT_EQ(campos(), QStringList({"VENDA DE MERCADORIA", "1234", "1",
                                     "NFe35120112345678000190550010000012341000012345", "2012-01-15",
                                     "12345678000190", "DISTRIBUIDORA D'OURO LTDA", "D'OURO",
                                     "RUA DAS FLORES", "100", "CENTRO", "CAMPINAS", "13010000", "SP"}));
    ASSERT_EQ(form->grdProdutos->rowCount(), 3);
    EXPECT_EQ(linha(0), QStringList({"001", "ARROZ 5KG", "UN", "2.0000", "10.50", "21.00", "18.00"}));
    EXPECT_EQ(linha(1), QStringList({"002", "FEIJAO 1KG", "UN", "2.0000", "10.50", "21.00", ""}));
    EXPECT_EQ(linha(2), QStringList({"003", "SAL", "UN", "2.0000", "10.50", "21.00", ""}));
    EXPECT_EQ(form->grdProdutos->horizontalHeaderItem(2)->text(), "Descrição Produto / Serviço");
    EXPECT_TRUE(dialogs.shown().empty());

    // A second file with gaps replaces every field and the grid.
    form->ImportarXML(arquivo(nota("<ide><nNF>99</nNF></ide>", "<emit><xNome>OUTRO</xNome></emit>", "")));
    EXPECT_EQ(campos(), QStringList({"", "99", "", "NFe35120112345678000190550010000012341000012345", "", "",
                                     "OUTRO", "", "", "", "", "", "", ""}));
    EXPECT_EQ(form->grdProdutos->rowCount(), 0);
}

// A parse error shows the parser's message as an error and leaves the fields and grid of the
// previous note. An empty path from the file dialog also changes nothing.
TEST_F(ImportarXML, AMalformedFileShowsTheParserMessageAndKeepsTheDisplay) {
    form->ImportarXML(arquivo(nota(Ide, Emit, item("001", "ARROZ", Icms00))));
    const QStringList antes = campos();
    dialogs.expectBox(DialogKind::Error);
    form->ImportarXML(arquivo("<nfeProc><NFe><infNFe></NFe>"));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.last().kind, DialogKind::Error);
    EXPECT_TRUE(dialogs.last().text.contains("linha")) << dialogs.last().text.toStdString();
    EXPECT_EQ(campos(), antes);
    EXPECT_EQ(form->grdProdutos->rowCount(), 1);
    // A cancelled dialog changes nothing either.
    dialogs.nextFile(QString());
    form->btImportarXMLArquivo->click();
    EXPECT_EQ(campos(), antes);
}

// leNota reports ok for every case here. temNota is false only when no infNFe is found at all, and
// infNFe is also found under other roots. A det without prod stops the item walk, so the full item
// after it is not read. In all these cases the rate column stays empty.
TEST(NotaXml, FilesWithGapsNeverFailAndShowWhatTheyHave) {
    struct Caso {
        const char* nome;
        QByteArray xml;
        bool temNota;
        int itens;
    };
    const std::vector<Caso> casos = {
        {"root without children", "<nfeProc/>", false, 0},
        {"no infNFe", "<nfeProc><NFe><outro/></NFe></nfeProc>", false, 0},
        {"no Id, ide, emit or det", "<nfeProc><NFe><infNFe><total/></infNFe></NFe></nfeProc>", true, 0},
        {"item without ICMS", nota(Ide, Emit, "<det><prod><cProd>1</cProd><xProd>A</xProd></prod></det>"),
         true, 1},
        {"item without imposto",
         nota("", "", "<det><prod><cProd>1</cProd><xProd>A</xProd></prod><imposto/></det>"), true, 1},
        {"det without prod ends the walk", nota(Ide, Emit, "<det/>" + item("1", "A", Icms00)), true, 0},
        {"no total after the items", "<a><b><infNFe>" + item("1", "A", Icms20) + "</infNFe></b></a>", true,
         1},
        {"ICMS00 without orig", nota(Ide, Emit, item("1", "A", "<ICMS00><pICMS>7</pICMS></ICMS00>")), true,
         1},
    };
    for (const Caso& c : casos) {
        const nfe::Leitura l = nfe::leNota(c.xml);
        EXPECT_TRUE(l.ok) << c.nome;
        EXPECT_EQ(l.temNota, c.temNota) << c.nome;
        EXPECT_EQ(l.nota.itens.size(), c.itens) << c.nome;
        for (const QStringList& i : l.nota.itens)
            EXPECT_EQ(i.value(6), QString()) << c.nome;
    }
    // Entities and DTDs are not read.
    const nfe::Leitura dtd = nfe::leNota(
        "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>");
    // A document with a DTD declaring an external entity is not accepted, so the entity is never
    // expanded into the text.
    EXPECT_FALSE(dtd.ok);
}

} // namespace
