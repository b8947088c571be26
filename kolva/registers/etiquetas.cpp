/*
 * Builds EPL2 label text for rows of three labels and sends it to the label queue. Each label
 * carries the shop lines from config, the product name, the price twice, two barcodes and an
 * exchange notice. imprimeLinhaProduto prints one product across the three columns. imprimeLote
 * expands the ticked products by their quantities and packs them three to a row, one print job per
 * row. The selection is cleared only after every row has been sent.
 */
#include "kolva/registers/etiquetas.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/print/print_sink.h"
#include "kolva/platform/text/cp1252.h"
#include "kolva/platform/text/format.h"
#include <cmath>

namespace kolva::etiquetas {

namespace {
// Label positions in tenths of a millimetre; the printer takes dots (8 per millimetre).
int dots(int decimos) {
    // For example, 55 tenths gives 44 dots, 745 gives 596, and the bar height of 80 gives 64.
    return static_cast<int>(std::lround(decimos * 0.8));
}
constexpr int XPreco[PorLinha] = {55, 400, 745};
constexpr int XNome[PorLinha] = {30, 380, 730};
constexpr int AlturaBarras = 80;

// Emits an EPL2 text command with rotation 0 and normal (not reversed) print. The value is escaped
// so that it cannot break out of its quotes.
void texto(QString& out, int x, int y, int fonte, int largura, int altura, const QString& valor) {
    out += QStringLiteral("A%1,%2,0,%3,%4,%5,N,\"%6\"\n")
               .arg(dots(x))
               .arg(dots(y))
               .arg(fonte)
               .arg(largura)
               .arg(altura)
               .arg(textoEpl(valor));
}
void barras(QString& out, int x, int y, const QString& digitos) {
    out += QStringLiteral("B%1,%2,0,E30,2,2,%3,B,\"%4\"\n")
               .arg(dots(x))
               .arg(dots(y))
               .arg(dots(AlturaBarras))
               .arg(textoEpl(digitos));
}

// The price, the shop lines and the barcodes use the XPreco column; the name and the notice use
// XNome. The name is cut to 27 characters. The price and barcode repeat lower down on the label.
void etiqueta(QString& out, const Loja& loja, const Produto& p, int coluna) {
    const int x = XPreco[coluna];
    const int xn = XNome[coluna];
    const QString preco = text::formatFloat(QStringLiteral("R$ #,##0.00"), p.preco);
    texto(out, x, 70, 3, 2, 1, loja.linhaNome);
    texto(out, x, 110, 1, 1, 1, loja.linhaCnpj);
    texto(out, xn, 150, 1, 1, 1, p.nome.left(27));
    texto(out, x, 190, 3, 2, 1, preco);
    barras(out, x, 240, p.barras);
    texto(out, xn, 350, 1, 1, 1, QStringLiteral("Troca somente com etiqueta"));
    texto(out, xn, 380, 1, 1, 1, QStringLiteral("  fixada. Prazo: 15 dias."));
    texto(out, xn, 410, 1, 1, 1, QStringLiteral("  A partir de ___/___/___"));
    texto(out, x, 500, 3, 2, 1, preco);
    barras(out, x, 530, p.barras);
}

// Turns a sink error into a Portuguese message. A missing queue gets instructions for creating it,
// and any other error is shown with the queue name.
QString envia(const QByteArray& dados) {
    const QString erro = print::sink().send({FilaEtiquetas, QStringLiteral("Etiquetas"), dados});
    if (erro.isEmpty()) return {};
    if (erro == print::noSuchPrinterText(FilaEtiquetas))
        return QStringLiteral(
                   "A fila de impressão de etiquetas \"%1\" não existe nesta estação.\n"
                   "Crie-a uma vez no servidor de impressão (CUPS) como fila raw no dispositivo da "
                   "impressora de etiquetas, por exemplo:\n"
                   "lpadmin -p %1 -E -v usb://Zebra/LP2844 -m raw\n"
                   "(o comando lpinfo -v lista os endereços dos dispositivos).")
            .arg(FilaEtiquetas);
    return QStringLiteral("Não foi possível imprimir na impressora de etiquetas \"%1\": %2")
        .arg(FilaEtiquetas, erro);
}
} // namespace

// Only exactly 14 digits after trimming are formatted; any other value is returned trimmed.
QString cnpjFormatado(const QString& cnpj) {
    const QString t = cnpj.trimmed();
    if (t.size() != 14 || !std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); })) return t;
    return t.left(2) + '.' + t.mid(2, 3) + '.' + t.mid(5, 3) + '/' + t.mid(8, 4) + '-' + t.mid(12, 2);
}

Loja lojaDaConfig(db::Connection& banco) {
    db::Query q(banco, "select EMPRESA, CNPJ from config");
    q.exec();
    return {QStringLiteral(" ") + q.str(QStringLiteral("EMPRESA")),
            QStringLiteral("    ") + cnpjFormatado(q.str(QStringLiteral("CNPJ")))};
}

QString textoEpl(const QString& valor) {
    QString t = valor;
    // Backslashes are doubled before quotes are escaped. The reverse order would double the
    // backslash that escapes each quote.
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

QByteArray linhaEpl(const Loja& loja, const QVector<std::optional<Produto>>& colunas, int copias) {
    QString out = QStringLiteral("D10\nN\nR0,0\nZB\n");
    // Columns beyond PorLinha are ignored, and an empty place adds no commands, which leaves that
    // label blank.
    for (int c = 0; c < colunas.size() && c < PorLinha; ++c)
        if (colunas[c]) etiqueta(out, loja, *colunas[c], c);
    out += QStringLiteral("P%1\n").arg(copias);
    return text::toCp1252(out);
}

QString imprimeLinhaProduto(const Loja& loja, const Produto& produto, int copias) {
    // The range is checked before anything is sent, so an out-of-range count never reaches the
    // printer.
    if (copias < 0 || copias > 65535) return QStringLiteral("Número de Cópias deve estar entre 0 e 65535");
    return envia(linhaEpl(loja, {produto, produto, produto}, copias));
}

void limpaSelecao(db::Connection& banco) {
    banco.execute("update produtos set SEL=NULL, QUANTIMPR=0 where (SEL IS NOT NULL) or (QUANTIMPR <> 0)");
}

ResultadoLote imprimeLote(db::Connection& banco, const Loja& loja) {
    // The total and the walk come from the same rows, so a product without a quantity can
    // never swallow the labels of the next one.
    db::Query q(banco, "select NOME, PRECO, COD_BARRAS, QUANTIMPR from produtos where (SEL='S') and "
                       "(QUANTIMPR > 0) order by COD");
    q.exec();
    QVector<Produto> etiquetas;
    for (q.first(); !q.eof(); q.next()) {
        const Produto p{q.str(QStringLiteral("NOME")), q.toDouble(QStringLiteral("PRECO")),
                        q.str(QStringLiteral("COD_BARRAS"))};
        // For example, product A with 4 and B with 1 give five labels. That is two rows, AAA and
        // AB, and the last place of the second row is empty.
        for (int i = 0, n = q.toInt(QStringLiteral("QUANTIMPR")); i < n; ++i)
            etiquetas.append(p);
    }
    ResultadoLote r;
    r.etiquetas = static_cast<int>(etiquetas.size());
    for (int inicio = 0; inicio < etiquetas.size(); inicio += PorLinha) {
        QVector<std::optional<Produto>> linha;
        for (int c = 0; c < PorLinha && inicio + c < etiquetas.size(); ++c)
            linha.append(etiquetas[inicio + c]);
        r.erro = envia(linhaEpl(loja, linha, 1));
        // Stops at the first failed row. linhasEnviadas counts the rows that went out, and the
        // selection is kept.
        if (!r.erro.isEmpty()) return r;
        ++r.linhasEnviadas;
    }
    limpaSelecao(banco);
    return r;
}

} // namespace kolva::etiquetas
