/*
 * Lays out the "Estoque Produtos" report on a Letter page. The report has a framed title with an
 * optional logo, a header band and one detail line per row of the given data source, plus a footer
 * with the print time. The header and the detail bands share the same column edges, so titles,
 * values and vertical dividers line up. The caller supplies the rows and the timestamp.
 */
#include "kolva/registers/estoque_produtos.h"

namespace kolva::produtos {

namespace {
// Column edges on the 576-point line of a letter page with 18-point margins: the numbers and the
// unit as wide as their heads and longest values, the name takes the rest.
constexpr double Largura = 576;
// Column widths are 264, 82, 88, 86 and 56.
constexpr double Bordas[] = {0, 264, 346, 434, 520, Largura};
constexpr double Linha = 14;

// Insets each cell 3 points from both edges and 1 point vertically. For example, column 1 on a
// 14-point line gives x 267, width 76, y 1 and height 12.
QRectF celula(int col, double altura) {
    return QRectF(Bordas[col] + 3, 1, Bordas[col + 1] - Bordas[col] - 6, altura - 2);
}

// Draws one vertical line at each of the six edges, over the band's full height.
void divisorias(report::Band& band) {
    for (double x : Bordas)
        band.items.push_back(report::Item::vline(x, 0, band.height));
}
} // namespace

report::Report relatorioEstoque(const report::DataSource& lista, const QImage& logo,
                                const QDateTime& emitidoEm) {
    using report::Item;
    report::Report r;
    r.paper = report::Paper::Letter;
    r.printedAt = emitidoEm;

    r.title.height = 62;
    r.title.items.push_back(Item::frame(QRectF(0, 0, Largura, 56)));
    r.title.items.push_back(
        Item::label(QRectF(12, 14, 400, 28), QStringLiteral("Estoque Produtos"), {16, true, false}));
    // The logo is placed in the rightmost 100 points only when an image is supplied.
    if (!logo.isNull()) r.title.items.push_back(Item::image(QRectF(Largura - 100, 4, 96, 48), logo));

    report::Section s;
    s.data = &lista;
    s.head.height = 16;
    const report::Font cabecalho{9, true, false};
    const QStringList titulos = {QStringLiteral("Produtos"), QStringLiteral("Quant."),
                                 QStringLiteral("Estoque Min."), QStringLiteral("Preço de venda"),
                                 QStringLiteral("Unidade")};
    // The name is left-aligned, the unit is centred, and the three numeric titles are
    // right-aligned to match their values.
    for (int c = 0; c < titulos.size(); ++c)
        s.head.items.push_back(Item::label(celula(c, s.head.height), titulos[c], cabecalho,
                                           c == 0   ? Qt::AlignLeft
                                           : c == 4 ? Qt::AlignHCenter
                                                    : Qt::AlignRight));
    // Rules above and below the header close the grid, and every detail line adds its own bottom
    // rule.
    s.head.items.push_back(Item::hline(0, 0, Largura));
    s.head.items.push_back(Item::hline(0, s.head.height, Largura));
    divisorias(s.head);

    s.detail.height = Linha;
    const QString numero = QStringLiteral("#,##0.00");
    s.detail.items = {
        Item::field(celula(0, Linha), QStringLiteral("NOME")),
        Item::field(celula(1, Linha), QStringLiteral("QUANT"), numero, {}, Qt::AlignRight),
        Item::field(celula(2, Linha), QStringLiteral("ESTOQUEMINIMO"), numero, {}, Qt::AlignRight),
        Item::field(celula(3, Linha), QStringLiteral("PRECO"), numero, {}, Qt::AlignRight),
        Item::field(celula(4, Linha), QStringLiteral("UNIDADE"), {}, {}, Qt::AlignHCenter),
        Item::hline(0, Linha, Largura)};
    divisorias(s.detail);
    r.sections.push_back(std::move(s));

    r.pageFooter.height = 18;
    r.pageFooter.items = {Item::label(QRectF(0, 4, 120, 12), QStringLiteral("Relatório emitido em: ")),
                          Item::printDate(QRectF(120, 4, 200, 12), QStringLiteral("dd/mm/yyyy hh:nn:ss"))};
    return r;
}

} // namespace kolva::produtos
