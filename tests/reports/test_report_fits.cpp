// Every page report laid out with the longest values its columns allow: each text lands inside
// its own box, no two texts of a band overlap, every text is printed whole and nothing comes below
// the bottom margin or over the page footer, measured with the fonts the PDF painter uses.
#include "kolva/platform/report/layout.h"
#include "kolva/platform/report/paint.h"
#include "kolva/platform/text/format.h"
#include "kolva/registers/clientes_relatorio.h"
#include "kolva/registers/estoque_produtos.h"
#include "kolva/registers/relatorio_contas.h"
#include "kolva/reports/TfrmRelProdutosMaisVendidos.h"
#include "kolva/reports/rel_caixas.h"
#include "kolva/reports/rel_cancelamentos.h"
#include "kolva/reports/rel_estoque.h"
#include "kolva/reports/rel_mov_caixa.h"
#include "kolva/reports/rel_movimento.h"
#include "kolva/reports/rel_produtos_consumidos.h"
#include "kolva/reports/report_export.h"
#include "kolva/reports/report_rows.h"
#include "tests/support/page_foot.h"
#include "tests/support/qt_print.h"
#include <QBuffer>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace kolva;
using reports::PageReport;

namespace {

// Column types of the schema by "table.COLUMN" (lower-case table).
const QHash<QString, QString>& schemaTypes() {
    static const QHash<QString, QString> types = [] {
        QHash<QString, QString> out;
        QFile f(QStringLiteral(KOLVA_SOURCE_DIR "/kolva/schema/pdv.sql"));
        if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("pdv.sql not readable");
        static const QRegularExpression table(QStringLiteral("^CREATE TABLE (\\w+) \\("));
        static const QRegularExpression column(
            QStringLiteral("^\\s+`?(\\w+)`?\\s+([A-Z]+(?:\\([0-9,]+\\))?)"));
        QString current;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            if (const auto m = table.match(line); m.hasMatch()) {
                current = m.captured(1).toLower();
            } else if (line.startsWith(QLatin1Char(')'))) {
                current.clear();
            } else if (const auto c = column.match(line); c.hasMatch() && !current.isEmpty()) {
                out.insert(current + QLatin1Char('.') + c.captured(1).toUpper(), c.captured(2));
            }
        }
        return out;
    }();
    return types;
}

// Amounts and quantities up to a billion, with a sign and four decimals that still round down to
// ",99"; codes up to the largest INT.
constexpr double Largest = -999999999.9949;

// Text of n wide capitals, in words of 99: a word can be wider than its box.
QString wideText(int n) {
    QString s;
    for (int i = 0; i < n; ++i)
        s += i % 100 == 99 ? QLatin1Char(' ') : QLatin1Char('W');
    return s;
}

// The longest value of a schema column.
QVariant longest(const QString& column) {
    const QString type = schemaTypes().value(column);
    if (type.isEmpty()) throw std::runtime_error(("no column " + column).toStdString());
    static const QRegularExpression chars(QStringLiteral("^(?:VAR)?CHAR\\(([0-9]+)\\)$"));
    if (const auto m = chars.match(type); m.hasMatch()) return wideText(m.captured(1).toInt());
    if (type == QLatin1String("INT")) return QVariant(int(2147483647));
    if (type == QLatin1String("DECIMAL(15,4)")) return Largest;
    if (type == QLatin1String("DATETIME") || type == QLatin1String("DATE") ||
        type == QLatin1String("TIMESTAMP"))
        return QDateTime(QDate(2026, 12, 28), QTime(23, 59, 59));
    if (type.endsWith(QLatin1String("TEXT"))) return wideText(400);
    throw std::runtime_error(("no longest value for " + type).toStdString());
}

// One row of the longest values: each report column named with its schema column.
std::unique_ptr<report::TableData> rows(std::initializer_list<std::pair<const char*, const char*>> cols) {
    QStringList names;
    QVariantList values;
    for (const auto& [name, column] : cols) {
        names << QString::fromLatin1(name);
        values << longest(QString::fromLatin1(column));
    }
    auto t = std::make_unique<report::TableData>(names);
    t->addRow(values);
    return t;
}

const text::Currency Max = text::Currency(Largest);
const QString Login = longest("senhas.LOGIN").toString();
const QDateTime Late(QDate(2026, 12, 28), QTime(23, 59, 59));
const QImage Logo = [] {
    QImage i(40, 20, QImage::Format_RGB32);
    i.fill(Qt::gray);
    return i;
}();

std::unique_ptr<PageReport> wrap(std::unique_ptr<PageReport> page, report::Report r) {
    page->report = std::move(r);
    return page;
}

// A reason as a cashier writes it, cut at a word to about n characters.
QString motivoComum(int n) {
    static const QString frase = QStringLiteral(
        "Retirada para pagamento do fornecedor de bebidas, troco deixado na gaveta para o turno da noite, "
        "depósito no banco da esquina conferido pelo gerente e sangria por excesso de cédulas no caixa. ");
    QString s;
    while (s.size() < n)
        s += frase;
    s.truncate(n);
    return s.left(s.lastIndexOf(QLatin1Char(' '))).trimmed();
}

// Cash operations of the given reasons, one a row.
std::unique_ptr<report::TableData> operacoes(const QStringList& motivos) {
    auto t = std::make_unique<report::TableData>(QStringList{"COD", "VALOR", "MOTIVO", "DATAHORA"});
    int cod = 0;
    for (const QString& m : motivos)
        t->addRow({++cod, Largest, m, Late});
    return t;
}

// Reasons of ordinary Portuguese from 120 to 680 characters, one longer than a page, and of wide
// capitals.
QStringList motivosVariados() {
    QStringList out;
    for (int n = 120; n <= 680; n += 80)
        out << motivoComum(n);
    out << motivoComum(4500);
    for (int n : {150, 260, 400})
        out << wideText(n);
    return out;
}

// A register whose every value is at its longest.
reports::MovCaixaDados caixaLongo() {
    reports::MovCaixaDados d;
    {
        for (text::Currency* c :
             {&d.totais.valorA, &d.totais.vendas, &d.totais.descontos, &d.totais.dinheiro, &d.totais.cartao,
              &d.totais.outros, &d.totais.cheque, &d.totais.saidas, &d.totais.entradas,
              &d.totais.pagamentosConta, &d.totais.deixadoConta, &d.totais.liquido, &d.totais.caixa})
            *c = Max;
        d.totais.descontos = text::Currency(); // the gross sales are sales less discounts
        d.login = Login;
        d.dataA = Late;
        d.valorA = Max;
        d.valorDinheiro = reports::reais(Max);
        d.produtos = rows({{"VTPRODUTO", "produtos.NOME"},
                           {"VTQUANT", "detmovimento.QUANT"},
                           {"VTPRECOVENDA", "detmovimento.PRECOPROD"},
                           {"VTCOD", "produtos.COD"},
                           {"VTCATEGORIA", "categprod.NOME"},
                           {"VTQUANTREAL", "detmovimento.QUANT"}});
        d.pagamentos = rows({{"FORMA", "pagamentos.FORMA"}, {"SomaValor", "pagamentos.VALOR"}});
        d.pagamentosConta = rows({{"NOME", "clientes.NOME"},
                                  {"FORMA", "pagamentoconta.FORMA"},
                                  {"VALOR", "pagamentoconta.VALOR"}});
        d.entradas = operacoes(motivosVariados());
        d.saidas = operacoes(motivosVariados());
        d.saidasPag = operacoes(motivosVariados());
        d.exclusao = rows({{"GARCOM", "relatoriocancelamento.USUCANCEL"},
                           {"AUTORIZA", "relatoriocancelamento.USUARIO"},
                           {"DATACANCEL", "relatoriocancelamento.DATACANCEL"},
                           {"VALOR", "relatoriocancelamento.VALOR"},
                           {"QUANT", "relatoriocancelamento.QUANT"},
                           {"MOTIVO", "relatoriocancelamento.MOTIVO"},
                           {"NOME", "produtos.NOME"},
                           {"DATAHORAPEDIDO", "relatoriocancelamento.DATAHORAPEDIDO"}});
        d.exclusaoMov = rows({{"PRODUTO", "produtos.NOME"},
                              {"QUANT", "detmovimento.QUANT"},
                              {"PRECOPROD", "detmovimento.PRECOPROD"},
                              {"NOME", "clientes.NOME"},
                              {"NUMERO", "clientes.NUMERO"},
                              {"DATAHORA", "movcancelados.DATAHORA"},
                              {"DATACANCEL", "movcancelados.DATACANCEL"},
                              {"MOTIVO", "movcancelados.MOTIVO"},
                              {"AUTORIZA", "movcancelados.USUARIO"},
                              {"GARCOM", "senhas.LOGIN"},
                              {"COD", "movcancelados.CODMOVANTIGO"}});
        d.dataEdicao = text::formatDateTime(QStringLiteral("dd/mm/yyyy - hh:nn"), Late);
        d.responsavelEdicao = Login;
    }
    return d;
}

std::unique_ptr<PageReport> movCaixa(bool editado, int conferencias = 1) {
    static reports::MovCaixaDados d = caixaLongo();
    d.editado = editado;
    d.conferencia = std::make_unique<report::TableData>(
        QStringList{"VTFORMA", "VTVALORSISTEMA", "VTVALORINFORMADO", "VTDIFERENCA"});
    for (int i = 0; i < conferencias; ++i)
        d.conferencia->addRow({longest("tipospagamento.NOME"), Largest, Largest, Largest});
    return reports::rptMovCaixa(d, Late);
}

// The product of a cancelled sale's item: "Item-NN" and words.
QString itemCancelado(int n) {
    return QStringLiteral("Item-%1 Refrigerante Cola Zero Garrafa 2 L").arg(n, 2, 10, QLatin1Char('0'));
}

// A register with a cancelled sale of `itens` items whose reason has `motivo` characters, then one
// of three items, and an excluded product whose reason has `exclusao` characters (when given);
// every other value at its longest. The report owns its data.
std::unique_ptr<PageReport> cancelamentoLongo(int motivo, int itens, int exclusao = 0) {
    reports::MovCaixaDados d = caixaLongo();
    d.conferencia = std::make_unique<report::TableData>(
        QStringList{"VTFORMA", "VTVALORSISTEMA", "VTVALORINFORMADO", "VTDIFERENCA"});
    d.conferencia->addRow({longest("tipospagamento.NOME"), Largest, Largest, Largest});
    if (exclusao > 0) {
        d.exclusao = std::make_unique<report::TableData>(QStringList{
            "GARCOM", "AUTORIZA", "DATACANCEL", "VALOR", "QUANT", "MOTIVO", "NOME", "DATAHORAPEDIDO"});
        d.exclusao->addRow({longest("relatoriocancelamento.USUCANCEL"),
                            longest("relatoriocancelamento.USUARIO"), Late, Largest, Largest,
                            motivoComum(exclusao), longest("produtos.NOME"), Late});
    }
    d.exclusaoMov = std::make_unique<report::TableData>(QStringList{"PRODUTO", "QUANT", "PRECOPROD", "NOME",
                                                                    "NUMERO", "DATAHORA", "DATACANCEL",
                                                                    "MOTIVO", "AUTORIZA", "GARCOM", "COD"});
    for (int i = 1; i <= itens + 3; ++i) {
        const bool primeira = i <= itens;
        d.exclusaoMov->addRow({itemCancelado(i), 1.0, 9.9, longest("clientes.NOME"),
                               longest("clientes.NUMERO"), Late, Late,
                               primeira ? motivoComum(motivo) : QStringLiteral("Cliente desistiu"),
                               longest("movcancelados.USUARIO"), Login, primeira ? 1001 : 1002});
    }
    auto page = reports::rptMovCaixa(d, Late);
    for (auto* t : {&d.produtos, &d.conferencia, &d.pagamentos, &d.pagamentosConta, &d.entradas, &d.saidas,
                    &d.saidasPag, &d.exclusao, &d.exclusaoMov})
        page->own(std::move(*t));
    return page;
}

std::unique_ptr<PageReport> caixas() {
    static reports::CaixaDados d = [] {
        reports::CaixaDados d;
        d.produtos = rows({{"NOME", "produtos.NOME"},
                           {"SomaQuant", "detmovimento.QUANT"},
                           {"SomaPreco", "detmovimento.PRECOPROD"}});
        d.detCaixa =
            rows({{"COD", "detcaixa.COD"}, {"NOME", "tipospagamento.NOME"}, {"VALOR", "detcaixa.VALOR"}});
        d.entradas = operacoes(motivosVariados());
        d.saidas = operacoes(motivosVariados());
        d.pagamentos = rows({{"FORMA", "pagamentos.FORMA"}, {"SomaValor", "pagamentos.VALOR"}});
        return d;
    }();
    reports::CaixaLabels l;
    l.respAbertura = l.respFechamento = Login;
    l.abertura = l.fechamento = text::formatDateTime(QStringLiteral("dd/mm/yyyy - hh:nn"), Late);
    for (text::Currency* c :
         {&l.totais.abertura, &l.totais.produtos, &l.totais.pagamentos, &l.totais.entradas})
        *c = Max;
    return reports::caixaPageReport(l, d, Logo);
}

std::unique_ptr<PageReport> contas(contas::TipoRelatorio tipo) {
    auto page = std::make_unique<PageReport>();
    const auto* linhas = page->own(rows({{"COD", "contas.COD"},
                                         {"DATA", "contas.DATA"},
                                         {"NDOCUMENTO", "contas.NDOCUMENTO"},
                                         {"VALOR", "contas.VALOR"},
                                         {"DESCRICAO", "contas.DESCRICAO"},
                                         {"NOME", "favorecidos.NOME"}}));
    return wrap(std::move(page), contas::relatorioContas(*linhas, contas::rotulosRelatorio(tipo), Late.date(),
                                                         Late.date(), Late));
}

// n customers of one to three addresses and one to four phones (in an order that k varies), every
// value at its longest; the first customer has `primeiro` addresses when given.
std::unique_ptr<PageReport> clientesLongos(int n, int k = 1, int primeiro = 0) {
    auto page = std::make_unique<PageReport>();
    const QStringList colunas{"NOME",  "COD",    "EMAIL",  "CODDET", "END", "NUM",
                              "COMPL", "BAIRRO", "CIDADE", "UF",     "CEP"};
    const char* schema[] = {"clientes.NOME",     "clientes.COD",       "clientes.EMAIL",
                            "detclientes.COD",   "detclientes.END",    "detclientes.NUM",
                            "detclientes.COMPL", "detclientes.BAIRRO", "detclientes.CIDADE",
                            "detclientes.UF",    "detclientes.CEP"};
    auto t = std::make_unique<report::TableData>(colunas + QStringList{"FONES"});
    const QString fone = longest("telefones.FONE").toString();
    for (int c = 1; c <= n; ++c) {
        QStringList fones;
        for (int f = 0; f <= (c * k + 1) % 4; ++f)
            fones << fone;
        for (int e = 0; e < (c == 1 && primeiro > 0 ? primeiro : c * k % 3 + 1); ++e) {
            QVariantList row;
            for (const char* col : schema)
                row << longest(QString::fromLatin1(col));
            row[1] = c;
            row << fones.join(QLatin1Char('\n'));
            t->addRow(row);
        }
    }
    const auto* r = page->own(std::move(t));
    return wrap(std::move(page), clientes::relatorioClientes(r, Late));
}

// A customer of n addresses whose street takes two lines, then one of a single address. The report
// owns its data.
std::unique_ptr<PageReport> clienteDeEnderecosLongos(int n) {
    auto page = std::make_unique<PageReport>();
    auto t = std::make_unique<report::TableData>(QStringList{
        "NOME", "COD", "EMAIL", "CODDET", "END", "NUM", "COMPL", "BAIRRO", "CIDADE", "UF", "CEP", "FONES"});
    for (int e = 0; e < n; ++e)
        t->addRow({"Maria da Conceição", 1, "maria@exemplo.com.br", e + 1,
                   QStringLiteral("Avenida Brigadeiro Faria Lima, Edifício Torre Norte, cj. %1").arg(e + 1),
                   "1500", "Sala 12", "Jardim Paulistano", "São Paulo", "SP", "01452-001", "(11) 3333-4444"});
    t->addRow({"José da Silva", 2, "jose@exemplo.com.br", n + 1, "Rua Augusta", "10", "", "Consolação",
               "São Paulo", "SP", "01305-000", "(11) 5555-6666"});
    const auto* r = page->own(std::move(t));
    return wrap(std::move(page), clientes::relatorioClientes(r, Late));
}

// n accounts whose descriptions run from a few words to several lines (amounts that still add up
// to a total its column holds), and one of `extensa` characters when given.
std::unique_ptr<PageReport> contasLongas(int n, int extensa = 0) {
    auto page = std::make_unique<PageReport>();
    auto t = std::make_unique<report::TableData>(
        QStringList{"COD", "DATA", "NDOCUMENTO", "VALOR", "DESCRICAO", "NOME"});
    const int tamanhos[] = {20, 60, 120, 250, 400};
    for (int c = 0; c < n; ++c)
        t->addRow({c + 1, Late, longest("contas.NDOCUMENTO"), -9999999.9949,
                   c % 6 == 5                  ? wideText(150)
                   : c == n / 2 && extensa > 0 ? motivoComum(extensa)
                                               : motivoComum(tamanhos[c % 5]),
                   longest("favorecidos.NOME")});
    const auto* r = page->own(std::move(t));
    return wrap(std::move(page),
                contas::relatorioContas(*r, contas::rotulosRelatorio(contas::TipoRelatorio::APagar),
                                        Late.date(), Late.date(), Late));
}

// n products of the longest values: a list of several pages.
std::unique_ptr<PageReport> estoqueLongo(int n) {
    auto page = std::make_unique<PageReport>();
    auto t = rows({{"NOME", "produtos.NOME"},
                   {"QUANT", "produtos.QUANT"},
                   {"ESTOQUEMINIMO", "produtos.ESTOQUEMINIMO"},
                   {"PRECO", "produtos.PRECO"},
                   {"UNIDADE", "produtos.UNIDADE"}});
    QVariantList row;
    for (int c = 0; c < 5; ++c)
        row << t->value(0, c);
    for (int i = 1; i < n; ++i)
        t->addRow(row);
    const auto* r = page->own(std::move(t));
    return wrap(std::move(page), produtos::relatorioEstoque(*r, Logo, Late));
}

struct Case {
    const char* name;
    std::function<std::unique_ptr<PageReport>()> build;
};

const Case Cases[] = {
    {"estoque minimo",
     [] {
         auto page = std::make_unique<PageReport>();
         const auto* r = page->own(rows({{"NOME", "produtos.NOME"},
                                         {"QUANT", "produtos.QUANT"},
                                         {"ESTOQUEMINIMO", "produtos.ESTOQUEMINIMO"},
                                         {"NOMEFORN", "fornecedores.NOME"}}));
         auto built = reports::estoqueMinimoPageReport(r, Logo);
         built->sources = std::move(page->sources);
         return built;
     }},
    {"entrada de produtos",
     [] {
         auto page = std::make_unique<PageReport>();
         const auto* r = page->own(rows({{"CODPERS", "produtos.CODPERS"},
                                         {"COD_BARRAS", "produtos.COD_BARRAS"},
                                         {"NOME", "produtos.NOME"},
                                         {"QUANTIDADE", "entradaprod.QUANT"},
                                         {"DATA", "entradaprod.DATA"},
                                         {"USUARIO", "entradaprod.USUARIO"}}));
         auto built = reports::entradaProdutosPageReport(Late.date(), Late.date(), r, Logo);
         built->sources = std::move(page->sources);
         return built;
     }},
    {"fechamento de caixa", [] { return movCaixa(false); }},
    {"fechamento de caixa editado", [] { return movCaixa(true); }},
    {"fechamento de caixa, venda cancelada de 68 itens e motivo de 9.970 caracteres",
     [] { return cancelamentoLongo(9970, 68); }},
    {"fechamento de caixa, produto excluído com motivo de 4.500 caracteres",
     [] { return cancelamentoLongo(600, 3, 4500); }},
    {"fechamento de caixa, 45 conferências", [] { return movCaixa(false, 45); }},
    {"caixas", caixas},
    {"cancelamentos",
     [] {
         auto page = std::make_unique<PageReport>();
         const auto* r = page->own(rows({{"NOME", "produtos.NOME"},
                                         {"QUANT", "cancelamento.QUANT"},
                                         {"VALOR", "cancelamento.VALOR"},
                                         {"DATA", "cancelamento.DATA"},
                                         {"USUARIO", "cancelamento.USUARIO"}}));
         const QString quando = reports::fileDate(Late.date()) + QStringLiteral(" - 23:59");
         auto built = reports::cancelamentosPageReport(quando, quando, r, Logo);
         built->sources = std::move(page->sources);
         return built;
     }},
    {"movimento",
     [] {
         auto page = std::make_unique<PageReport>();
         const auto* r = page->own(rows({{"COD", "movimento.COD"},
                                         {"DATAHORA", "movimento.DATAHORA"},
                                         {"VALOR", "movimento.VALOR"},
                                         {"DESCONTO", "movimento.DESCONTO"},
                                         {"VALORPAGO", "movimento.VALORPAGO"},
                                         {"TROCO", "movimento.TROCO"},
                                         {"NOME", "senhas.NOME"},
                                         {"NOMECLI", "clientes.NOME"}}));
         reports::MovimentoLabels l{Late.date(),         Late.date(),         reports::reais(Max),
                                    reports::reais(Max), reports::reais(Max), reports::reais(Max)};
         auto built = reports::movimentoPageReport(l, r, Logo);
         built->sources = std::move(page->sources);
         return built;
     }},
    {"produtos consumidos",
     [] {
         reports::ProdutosConsumidos d;
         d.linhas.push_back({longest("produtos.NOME").toString(), Max, Max, Max, Max, Max});
         const QString quando = reports::fileDate(Late.date()) + QStringLiteral(" - 23:59");
         return reports::produtosConsumidosPageReport(
             quando, quando, text::formatFloat(QStringLiteral("R$ ##,###,##0.00"), Max), d, Logo);
     }},
    {"mais vendidos",
     [] {
         auto page = std::make_unique<PageReport>();
         const auto* r =
             page->own(rows({{"descricao", "detmovimento.DESCRICAO"}, {"TOTALQUANT", "detmovimento.QUANT"}}));
         auto built = reports::maisVendidosPageReport(Late.date(), Late.date(), r);
         built->sources = std::move(page->sources);
         return built;
     }},
    {"clientes",
     [] {
         auto page = std::make_unique<PageReport>();
         auto t = rows({{"NOME", "clientes.NOME"},
                        {"COD", "clientes.COD"},
                        {"EMAIL", "clientes.EMAIL"},
                        {"CODDET", "detclientes.COD"},
                        {"END", "detclientes.END"},
                        {"NUM", "detclientes.NUM"},
                        {"COMPL", "detclientes.COMPL"},
                        {"BAIRRO", "detclientes.BAIRRO"},
                        {"CIDADE", "detclientes.CIDADE"},
                        {"UF", "detclientes.UF"},
                        {"CEP", "detclientes.CEP"}});
         // The customer's phones, one a line.
         auto withPhones = std::make_unique<report::TableData>(QStringList{"NOME", "COD", "EMAIL", "CODDET",
                                                                           "END", "NUM", "COMPL", "BAIRRO",
                                                                           "CIDADE", "UF", "CEP", "FONES"});
         QVariantList row;
         for (int c = 0; c < 11; ++c)
             row << t->value(0, c);
         const QString fone = longest("telefones.FONE").toString();
         row << QStringList{fone, fone, fone}.join(QLatin1Char('\n'));
         withPhones->addRow(row);
         const auto* r = page->own(std::move(withPhones));
         return wrap(std::move(page), clientes::relatorioClientes(r, Late));
     }},
    {"estoque produtos",
     [] {
         auto page = std::make_unique<PageReport>();
         const auto* r = page->own(rows({{"NOME", "produtos.NOME"},
                                         {"QUANT", "produtos.QUANT"},
                                         {"ESTOQUEMINIMO", "produtos.ESTOQUEMINIMO"},
                                         {"PRECO", "produtos.PRECO"},
                                         {"UNIDADE", "produtos.UNIDADE"}}));
         return wrap(std::move(page), produtos::relatorioEstoque(*r, Logo, Late));
     }},
    {"contas pagas", [] { return contas(contas::TipoRelatorio::Pagas); }},
    {"contas recebidas", [] { return contas(contas::TipoRelatorio::Recebidas); }},
    {"contas a pagar", [] { return contas(contas::TipoRelatorio::APagar); }},
    {"contas a receber", [] { return contas(contas::TipoRelatorio::AReceber); }},
    {"clientes, lista longa", [] { return clientesLongos(40); }},
    {"clientes, um cliente de 30 endereços", [] { return clientesLongos(2, 1, 30); }},
    {"estoque produtos, lista longa", [] { return estoqueLongo(120); }},
    {"contas, lista longa", [] { return contasLongas(60); }},
    {"contas, uma descrição de 4.500 caracteres", [] { return contasLongas(3, 4500); }},
};

bool isText(report::ItemKind k) {
    using report::ItemKind;
    return k == ItemKind::Label || k == ItemKind::Field || k == ItemKind::Memo || k == ItemKind::Sum ||
           k == ItemKind::PrintDate;
}

QString describe(const report::PlacedItem& p, const QRectF& box) {
    return QStringLiteral("\"%1\" box x %2..%3 y %4..%5 text x %6..%7 y %8..%9")
        .arg(p.text.left(40))
        .arg(p.rect.left(), 0, 'f', 1)
        .arg(p.rect.right(), 0, 'f', 1)
        .arg(p.rect.top(), 0, 'f', 1)
        .arg(p.rect.bottom(), 0, 'f', 1)
        .arg(box.left(), 0, 'f', 1)
        .arg(box.right(), 0, 'f', 1)
        .arg(box.top(), 0, 'f', 1)
        .arg(box.bottom(), 0, 'f', 1);
}

// Headings (a sub-report's title, its column heads, a group's header) that close a page while the
// next band of their sub-report opens the following one.
QStringList headingsAlone(const report::Layout& l) {
    using report::BandRole;
    QStringList out;
    const auto& bands = l.bands();
    for (size_t i = 0; i < bands.size(); ++i) {
        const report::PlacedBand& b = bands[i];
        if (b.repeated ||
            (b.role != BandRole::SectionTitle && b.role != BandRole::Head && b.role != BandRole::GroupHeader))
            continue;
        for (size_t j = i + 1; j < bands.size(); ++j) {
            const report::PlacedBand& next = bands[j];
            if (next.role == BandRole::PageFooter || next.repeated) continue;
            if (next.band == b.band && next.row == b.row && next.continued()) break; // goes on
            if (next.section == b.section && next.page != b.page) {
                QString first;
                for (const report::PlacedItem& p : l.bandItems(b))
                    if (!p.text.isEmpty()) {
                        first = p.text.left(30);
                        break;
                    }
                out << QStringLiteral("page %1: \"%2\"").arg(b.page + 1).arg(first);
            }
            break;
        }
    }
    return out;
}

// The texts (labels, fields, memos) not printed whole: the lines printed of a text, on whatever
// pages its band goes on, must make its value (blanks where a line breaks aside).
QStringList textsNotWhole(const report::Layout& l) {
    using report::ItemKind;
    struct Printed {
        QString value, printed;
    };
    std::vector<std::pair<const report::PlacedBand*, std::map<const report::Item*, Printed>>> bands;
    for (const report::PlacedBand& b : l.bands()) {
        if (!b.continued()) {
            std::map<const report::Item*, Printed> texts;
            report::PlacedBand whole = b;
            whole.to = -1;
            for (const report::PlacedItem& p : l.bandItems(whole))
                if (p.item->kind == ItemKind::Label || p.item->kind == ItemKind::Field ||
                    p.item->kind == ItemKind::Memo)
                    texts[p.item].value = p.item->kind == ItemKind::Label
                                              ? p.item->text
                                              : report::formatValue(p.value, p.item->format);
            bands.emplace_back(&b, std::move(texts));
        }
        auto it = std::find_if(bands.rbegin(), bands.rend(), [&](const auto& e) {
            return e.first->band == b.band && e.first->row == b.row && e.first->section == b.section;
        });
        for (const report::PlacedItem& p : l.bandItems(b))
            if (it->second.count(p.item)) it->second[p.item].printed += p.text;
    }
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    QStringList out;
    for (const auto& [band, texts] : bands)
        for (const auto& [item, t] : texts)
            if (QString(t.printed).remove(blanks) != QString(t.value).remove(blanks))
                out << QStringLiteral("page %1: \"%2\" printed as \"%3\"")
                           .arg(band->page + 1)
                           .arg(t.value.left(60), QString(t.printed).replace('\n', ' ').left(60));
    return out;
}

// Column rules that a page leaves open, as painted: a vertical rule whose foot meets no rule across
// it (nor goes on in the rule of the row below), and one at the top of the row a page goes on with
// (the rows of a table going on from the page before, under the repeated heads) that meets none.
QStringList openRules(const report::Layout& l) {
    using report::ItemKind;
    QStringList out;
    const report::PlacedBand* before = nullptr; // the last band of the page before
    for (int n = 0; n < l.pageCount(); ++n) {
        const std::vector<report::PlacedItem> items = l.items(n);
        const auto isRule = [](const report::PlacedItem& p) {
            return p.item->kind == ItemKind::Line && p.rect.width() == 0 && p.rect.height() > 0;
        };
        // A rule across x at y, or (going on) a column rule at x starting at y.
        const auto crossed = [&](double x, double y, bool goingOn) {
            for (const report::PlacedItem& p : items) {
                const QRectF& r = p.rect;
                if (r.left() > x + 0.01 || r.right() < x - 0.01) continue;
                const bool top = std::abs(r.top() - y) < 0.01, bottom = std::abs(r.bottom() - y) < 0.01;
                if ((p.item->kind == ItemKind::Line && r.height() == 0 && top) ||
                    (p.item->kind == ItemKind::Frame && (top || bottom)) || (goingOn && isRule(p) && top))
                    return true;
            }
            return false;
        };
        for (const report::PlacedItem& p : items)
            if (isRule(p) && !crossed(p.rect.left(), p.rect.bottom(), true))
                out << QStringLiteral("page %1: the rule at x %2 is open at its foot, y %3")
                           .arg(n + 1)
                           .arg(p.rect.left(), 0, 'f', 1)
                           .arg(p.rect.bottom(), 0, 'f', 1);
        const auto [first, last] = l.pageBands(n);
        const report::PlacedBand* left = before;
        const report::PlacedBand* opening = nullptr;
        for (int i = first; i < last; ++i) {
            const report::PlacedBand& b = l.bands()[size_t(i)];
            if (b.role == report::BandRole::PageFooter || b.repeated) continue;
            if (!opening) opening = &b;
            before = &b;
        }
        if (opening && left && opening->role == report::BandRole::Detail && opening->section == left->section)
            for (const report::PlacedItem& p : l.bandItems(*opening))
                if (isRule(p) && std::abs(p.rect.top() - opening->y) < 0.01 &&
                    !crossed(p.rect.left(), p.rect.top(), false))
                    out << QStringLiteral("page %1: the rule at x %2 goes on open at its top, y %3")
                               .arg(n + 1)
                               .arg(p.rect.left(), 0, 'f', 1)
                               .arg(p.rect.top(), 0, 'f', 1);
    }
    return out;
}

// The bands of each run of the first group of section 0, as pages: one list per run.
std::vector<std::vector<int>> groupPages(const report::Layout& l) {
    std::vector<std::vector<int>> out;
    for (const report::PlacedBand& b : l.bands()) {
        if (b.section != 0 || b.repeated) continue;
        if (b.role == report::BandRole::GroupHeader) out.emplace_back();
        if (!out.empty() && (b.role == report::BandRole::GroupHeader || b.role == report::BandRole::Detail ||
                             b.role == report::BandRole::GroupFooter))
            out.back().push_back(b.page);
    }
    return out;
}

} // namespace

namespace {

// A word that pdftotext read from a page, with its box in points.
struct Word {
    int page;
    QRectF box;
    QString text;
};

std::vector<Word> wordsOf(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-bbox", pdf, "-"});
    EXPECT_TRUE(p.waitForFinished(60000));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression tag(
        QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                       "yMax=\"([0-9.]+)\">([^<]*)</word>"));
    std::vector<Word> out;
    int page = -1;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0) == QLatin1String("<page ")) {
            ++page;
            continue;
        }
        out.push_back({page,
                       QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                              QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                       m.captured(5)});
    }
    return out;
}

} // namespace

TEST(PageReportsFit, TheLongestValuesStayInTheirBoxesAndNoTwoTextsOfAPageTouch) {
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&sink);
    pdf.setResolution(1200);
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        const auto page = c.build();
        page->report.printedAt = Late;
        const report::Layout layout(page->report);
        if (qEnvironmentVariableIsSet("KOLVA_SCREENSHOTS"))
            report::writePdf(layout, qEnvironmentVariable("KOLVA_SCREENSHOTS") + "/" + c.name + ".pdf");
        std::vector<std::pair<report::Font, QFontMetricsF>> metrics;
        auto metricsOf = [&](const report::Font& f) -> const QFontMetricsF& {
            for (const auto& [font, m] : metrics)
                if (font.size == f.size && font.bold == f.bold && font.underline == f.underline) return m;
            const QFont font = layout.font(f, pdf.logicalDpiY());
            EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("DejaVu Sans"));
            metrics.emplace_back(f, QFontMetricsF(font, &pdf));
            return metrics.back().second;
        };
        int texts = 0;
        const double pageBottom = page->report.pageSize().height() - page->report.margin;
        for (int n = 0; n < layout.pageCount(); ++n) {
            // Nothing below the bottom margin; nothing but the footer below the footer's top.
            const auto [first, last] = layout.pageBands(n);
            double footerTop = pageBottom;
            for (int b = first; b < last; ++b)
                if (layout.bands()[size_t(b)].role == report::BandRole::PageFooter)
                    footerTop = layout.bands()[size_t(b)].y;
            for (int b = first; b < last; ++b) {
                const report::PlacedBand& band = layout.bands()[size_t(b)];
                const double limit = band.role == report::BandRole::PageFooter ? pageBottom : footerTop;
                for (const report::PlacedItem& p : layout.bandItems(band)) {
                    const double bottom = isText(p.item->kind) && !p.text.isEmpty()
                                              ? report::textBox(layout, p, metricsOf(p.item->font)).bottom()
                                              : p.rect.bottom();
                    EXPECT_LE(bottom, limit + 0.01)
                        << "page " << n + 1 << " of " << layout.pageCount() << ": below "
                        << (limit == footerTop ? "the footer's top: " : "the margin: ")
                        << p.text.left(40).toStdString() << " kind " << int(p.item->kind);
                }
            }
            // Every text of the page, in every band: rows, sub-reports and headings one under another.
            struct Placed {
                report::PlacedItem item;
                QRectF box;
                double blank;
            };
            std::vector<Placed> placed;
            for (int b = first; b < last; ++b)
                for (report::PlacedItem& p : layout.bandItems(layout.bands()[size_t(b)])) {
                    if (!isText(p.item->kind) || p.text.isEmpty()) continue;
                    const QFontMetricsF& fm = metricsOf(p.item->font);
                    const QRectF box = report::textBox(layout, p, fm);
                    ++texts;
                    EXPECT_TRUE(box.left() >= p.rect.left() - 0.01 && box.right() <= p.rect.right() + 0.01)
                        << "wider than its box: " << describe(p, box).toStdString();
                    placed.push_back({std::move(p), box, fm.horizontalAdvance(QLatin1Char(' '))});
                }
            // Texts of a line keep at least a blank apart; texts of different lines do not meet.
            for (size_t i = 0; i < placed.size(); ++i)
                for (size_t j = i + 1; j < placed.size(); ++j) {
                    const QRectF& a = placed[i].box;
                    const QRectF& b = placed[j].box;
                    if (a.bottom() <= b.top() + 0.01 || b.bottom() <= a.top() + 0.01) continue;
                    const double gap = std::max(a.left(), b.left()) - std::min(a.right(), b.right());
                    EXPECT_GE(gap, std::max(placed[i].blank, placed[j].blank) - 0.01)
                        << "page " << n + 1 << ": " << describe(placed[i].item, a).toStdString() << "\n and "
                        << describe(placed[j].item, b).toStdString();
                }
        }
        EXPECT_GT(texts, 5);
        EXPECT_EQ(headingsAlone(layout), QStringList());
        EXPECT_EQ(textsNotWhole(layout), QStringList());
        EXPECT_EQ(openRules(layout), QStringList());
    }
}

// However many rows the sub-reports above it have, a heading goes to the page of its first row.
TEST(PageReportsFit, NoHeadingIsLeftAloneAtTheFootOfAPage) {
    for (int n = 1; n <= 45; ++n) {
        SCOPED_TRACE(n);
        for (bool editado : {false, true}) {
            const auto page = movCaixa(editado, n);
            const report::Layout layout(page->report);
            EXPECT_EQ(headingsAlone(layout), QStringList());
        }
    }
}

// A customer's name, addresses and phones print on one page (a customer is short: every page
// holds one).
TEST(PageReportsFit, ACustomerStaysOnOnePageWithItsAddressesAndPhones) {
    for (int k = 1; k < 8; ++k) {
        SCOPED_TRACE(k);
        const auto page = clientesLongos(40, k);
        const report::Layout layout(page->report);
        EXPECT_GE(layout.pageCount(), 8);
        const auto runs = groupPages(layout);
        ASSERT_EQ(runs.size(), 40u);
        for (size_t c = 0; c < runs.size(); ++c)
            EXPECT_EQ(std::set<int>(runs[c].begin(), runs[c].end()).size(), 1u) << "customer " << c + 1;
    }
}

// However many customers come before it, the line of the printing time goes on the last
// customer's page.
TEST(PageReportsFit, ThePrintingTimeIsNeverAloneOnTheLastPage) {
    for (int n = 1; n <= 30; ++n)
        for (int k = 1; k <= 3; ++k) {
            SCOPED_TRACE(QStringLiteral("%1 customers, k %2").arg(n).arg(k).toStdString());
            const auto page = clientesLongos(n, k);
            const report::Layout layout(page->report);
            const report::PlacedBand& fim = layout.bands().back();
            ASSERT_EQ(fim.role, report::BandRole::Summary);
            EXPECT_EQ(fim.page, groupPages(layout).back().back());
        }
}

// A customer with more addresses than a page holds goes on to the next page under its name and the
// column heads (read back from the PDF: each page starts with them).
TEST(PageReportsFit, ACustomerLongerThanAPageGoesOnUnderItsNameAndHeads) {
    const auto page = clientesLongos(2, 1, 30);
    const report::Layout layout(page->report);
    ASSERT_GE(layout.pageCount(), 3);
    QTemporaryDir dir;
    const QString file = dir.filePath("RELATORIO_CLIENTES.PDF");
    report::writePdf(layout, file);
    const std::vector<Word> words = wordsOf(file);
    for (int n = 1; n < layout.pageCount(); ++n) {
        const Word* top = nullptr;
        int heads = 0;
        for (const Word& w : words) {
            if (w.page != n) continue;
            if (!top || w.box.top() < top->box.top() - 1) top = &w;
            heads += w.text == QStringLiteral("Endereço");
        }
        ASSERT_NE(top, nullptr) << "page " << n + 1;
        EXPECT_EQ(top->text, QStringLiteral("Nome")) << "page " << n + 1;
        EXPECT_EQ(heads, 1) << "page " << n + 1;
    }
    const report::DataSource& linhas = *page->sources[0];
    const int cod = linhas.column("COD");
    std::map<int, int> cabecalho; // per page: the customer of the last header printed on it
    for (const report::PlacedBand& b : layout.bands()) {
        if (b.role == report::BandRole::GroupHeader) cabecalho[b.page] = linhas.value(b.row, cod).toInt();
        if (b.role != report::BandRole::Detail) continue;
        ASSERT_TRUE(cabecalho.count(b.page)) << "page " << b.page + 1;
        EXPECT_EQ(linhas.value(b.row, cod).toInt(), cabecalho[b.page]) << "page " << b.page + 1;
    }
}

// An account's row is as tall as its tallest text needs, and a page takes rows until the next does
// not fit.
TEST(PageReportsFit, AccountRowsAreAsTallAsTheirTextAndFillTheirPages) {
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&sink);
    pdf.setResolution(1200);
    const auto page = contasLongas(60);
    const report::Layout layout(page->report);
    const report::Band& detail = page->report.sections[0].detail;
    const double padding = detail.height - QFontMetricsF(layout.font({}, pdf.logicalDpiY()), &pdf).height();
    const double bottom =
        page->report.pageSize().height() - page->report.margin - page->report.pageFooter.height;
    int rows = 0;
    for (const report::PlacedBand& b : layout.bands()) {
        if (b.role != report::BandRole::Detail) continue;
        ++rows;
        double text = 0;
        for (const report::PlacedItem& p : layout.bandItems(b))
            if (p.byLines)
                text = std::max(
                    text, report::textBox(layout, p,
                                          QFontMetricsF(layout.font(p.item->font, pdf.logicalDpiY()), &pdf))
                              .height());
        EXPECT_LE(b.height(), std::max(detail.height, text + padding + 0.5)) << "row " << rows;
    }
    EXPECT_EQ(rows, 60);
    // A page ends only where the next row would not fit.
    for (int n = 0; n + 1 < layout.pageCount(); ++n) {
        const auto [first, last] = layout.pageBands(n);
        const report::PlacedBand* lowest = nullptr;
        for (int i = first; i < last; ++i)
            if (layout.bands()[size_t(i)].role != report::BandRole::PageFooter)
                lowest = &layout.bands()[size_t(i)];
        const auto [next, end] = layout.pageBands(n + 1);
        for (int i = next; i < end; ++i) {
            const report::PlacedBand& b = layout.bands()[size_t(i)];
            if (b.role != report::BandRole::Detail) continue;
            EXPECT_GT(lowest->y + lowest->height() + b.height(), bottom) << "page " << n + 1;
            break;
        }
    }
    // The description takes the width that the date and the amount leave.
    EXPECT_LE(layout.pageCount(), 8);
}

// The values that a shop sees at once: numbers in Brazilian form, long names whole on the lines
// of their column.
TEST(PageReportsFit, NumbersWithoutAFormatPrintWithACommaAndLongNamesWrap) {
    const QString nome = QStringLiteral("Refrigerante Cola Zero Açúcar 2 L Garrafa Pet");
    report::TableData t({"NOME", "QUANT", "COD"});
    t.addRow({nome, 10.5, 7});
    report::Report r;
    report::Section s;
    s.data = &t;
    s.detail.height = 14;
    s.detail.items = {report::Item::field({0, 0, 100, 12}, "NOME"),
                      report::Item::field({110, 0, 40, 12}, "QUANT"),
                      report::Item::field({160, 0, 40, 12}, "COD")};
    r.sections.push_back(s);
    const report::Layout layout(r);
    const auto items = layout.bandItems(layout.bands().front());
    ASSERT_EQ(items.size(), 3u);
    const QStringList lines = items[0].text.split('\n');
    EXPECT_GE(lines.size(), 2);
    EXPECT_EQ(lines.join(' '), nome);
    for (const QString& line : lines)
        EXPECT_LE(layout.textWidth({}, line), 100) << line.toStdString();
    EXPECT_EQ(items[1].text, QStringLiteral("10,5"));
    EXPECT_EQ(items[2].text, QStringLiteral("7"));
}

// A cancelled sale of 68 items with a reason that takes pages, after an excluded product whose
// reason takes a page: each reason prints once, every item prints once (read back from the PDF),
// nothing but the footer comes below the footer's top, and every page that the sale or the excluded
// product goes on to starts with its short header (who and when, without the reason), also in the
// middle of the reason.
TEST(PageReportsFit, ACancelledSaleWithALongReasonPrintsEveryItemOnceAboveTheFooter) {
    using report::BandRole;
    for (const int motivo : {9970, 4500, 600}) {
        SCOPED_TRACE(motivo);
        const int itens = 68;
        const auto page = cancelamentoLongo(motivo, itens, 4500);
        page->report.printedAt = Late;
        const report::Layout layout(page->report);
        const double footerTop = 792 - 18 - page->report.pageFooter.height;
        EXPECT_LE(layout.pageCount(), 16);

        // The pages that go on with a sale or an excluded product begun on a page before.
        std::set<int> auditoria;
        for (size_t i = 0; i < page->report.sections.size(); ++i)
            for (const report::Item& item : page->report.sections[i].title.items)
                if (item.text.startsWith(QStringLiteral("Exclusão de"))) auditoria.insert(int(i));
        ASSERT_EQ(auditoria.size(), 2u);
        std::set<int> continuam;
        // Of those, the pages that go on with a sale's header (its products not begun) and with its
        // products.
        std::set<int> cabecalho, produtos;
        for (int n = 1; n < layout.pageCount(); ++n) {
            const auto [first, last] = layout.pageBands(n);
            for (int i = first; i < last; ++i) {
                const report::PlacedBand& b = layout.bands()[size_t(i)];
                if (b.repeated) continue;
                if (auditoria.count(b.section) &&
                    (b.continued() || b.role == BandRole::Detail || b.role == BandRole::GroupFooter))
                    continuam.insert(n);
                if (auditoria.count(b.section) && !page->report.sections[size_t(b.section)].groups.empty()) {
                    if (b.role == BandRole::GroupHeader && b.continued()) cabecalho.insert(n);
                    if (b.role == BandRole::Detail || b.role == BandRole::GroupFooter) produtos.insert(n);
                }
                break;
            }
        }
        if (motivo > 9000) {
            EXPECT_GE(cabecalho.size(), 1u);
        }
        EXPECT_GE(produtos.size(), 1u);
        EXPECT_GE(continuam.size(), motivo > 4000 ? 3u : 2u);

        int repetidos = 0;
        for (const report::PlacedBand& b : layout.bands()) {
            // The short headers of a sale and of an excluded product.
            if (!b.repeated || b.role == BandRole::PageHeader || b.role == BandRole::Head) continue;
            ++repetidos;
            if (b.role == BandRole::GroupHeader) {
                EXPECT_LE(b.height(), 60) << "page " << b.page + 1;
            } else {
                // No taller than the product's lines above its reason.
                double acima = 0;
                for (const report::PlacedBand& row : layout.bands())
                    if (row.role == BandRole::Detail && row.section == b.section && row.row == b.row &&
                        !row.continued())
                        for (const report::PlacedItem& p : layout.bandItems(row))
                            if (p.item->text == QStringLiteral("Motivo:")) acima = p.rect.top() - row.y;
                EXPECT_LE(b.height(), acima + 0.01) << "page " << b.page + 1;
            }
            for (const report::PlacedItem& p : layout.bandItems(b))
                EXPECT_NE(p.item->text, QStringLiteral("MOTIVO")) << "page " << b.page + 1;
        }
        if (motivo > 4000) {
            EXPECT_GE(repetidos, 1);
        }

        QTemporaryDir dir;
        const QString file = dir.filePath("CAIXA.PDF");
        report::writePdf(layout, file);
        const std::vector<Word> words = wordsOf(file);
        std::map<QString, int> printed;
        const QString dia = text::formatDateTime(QStringLiteral("dd/mm/yyyy"), Late);
        const QStringList rodape{"Relatório", "emitido", "em:", dia, "23:59:59"};
        int motivos = 0;
        for (const Word& w : words) {
            if (w.text.startsWith(QLatin1String("Item-"))) ++printed[w.text];
            if (w.text == QLatin1String("Motivo:")) ++motivos;
            EXPECT_LE(w.box.bottom(), 792 - 18 + 0.5)
                << "page " << w.page + 1 << ": " << w.text.toStdString();
            if (w.box.bottom() > footerTop + 0.5) {
                EXPECT_TRUE(w.box.top() >= footerTop - 0.5 && rodape.contains(w.text))
                    << "under the footer's top on page " << w.page + 1 << ": " << w.text.toStdString();
            }
        }
        EXPECT_EQ(motivos, 3) << "the two sales' reasons and the excluded product's";
        for (int i = 1; i <= itens + 3; ++i)
            EXPECT_EQ(printed[itemCancelado(i).section(' ', 0, 0)], 1) << itemCancelado(i).toStdString();
        EXPECT_EQ(int(printed.size()), itens + 3);
        // A page that goes on with a sale or an excluded product starts with who and when.
        for (const int n : continuam) {
            std::vector<const Word*> linha;
            for (const Word& w : words)
                if (w.page == n) linha.push_back(&w);
            ASSERT_FALSE(linha.empty()) << "page " << n + 1;
            const auto acima = [](const Word* a, const Word* b) {
                return a->box.top() < b->box.top() - 1 ||
                       (std::abs(a->box.top() - b->box.top()) <= 1 && a->box.left() < b->box.left());
            };
            std::sort(linha.begin(), linha.end(), acima);
            const double top = linha.front()->box.top();
            QStringList primeira;
            for (const Word* w : linha)
                if (std::abs(w->box.top() - top) <= 1) primeira << w->text;
            EXPECT_EQ(primeira.value(0), QStringLiteral("Garçom:"))
                << "page " << n + 1 << ": " << primeira.join(' ').toStdString();
            EXPECT_TRUE(primeira.contains(QStringLiteral("Autorização:")))
                << "page " << n + 1 << ": " << primeira.join(' ').toStdString();
            // Under a sale's header that goes on, no column heads of products not yet listed; over
            // its products going on, the heads of their continuation before any of them.
            const auto continuacao = std::find_if(linha.begin(), linha.end(), [](const Word* w) {
                return w->text == QStringLiteral("(continuação)");
            });
            if (cabecalho.count(n)) {
                EXPECT_TRUE(continuacao == linha.end())
                    << "page " << n + 1 << ": " << (*continuacao)->box.top() << " pt";
            }
            if (produtos.count(n)) {
                ASSERT_NE(continuacao, linha.end()) << "page " << n + 1;
                EXPECT_EQ((*(continuacao - 1))->text, QStringLiteral("Produtos")) << "page " << n + 1;
                const auto item = std::find_if(linha.begin(), linha.end(), [](const Word* w) {
                    return w->text.startsWith(QLatin1String("Item-"));
                });
                EXPECT_TRUE(continuacao < item) << "page " << n + 1;
                EXPECT_LT(top, (*continuacao)->box.top()) << "page " << n + 1;
            }
        }
    }
}

// Codes and dates as a shop writes them keep one line in their columns, and the dates of a boxed
// row end clear of the box's right rule: a postal code written "01.001-001" and a number of ten
// characters in the customers report; an excluded product's dates, and its name of 50 letters on
// one line (two at the widest capitals).
TEST(PageReportsFit, CodesKeepOneLineAndDatesClearTheirBox) {
    using report::ItemKind;
    // The placed items of the first row of the detail band of section s that reads `column`.
    const auto rowItems = [](const report::Layout& l, const QString& column) {
        for (const report::PlacedBand& b : l.bands()) {
            if (b.role != report::BandRole::Detail) continue;
            auto items = l.bandItems(b);
            for (const report::PlacedItem& p : items)
                if (p.item->kind == ItemKind::Field && p.item->text == column) return items;
        }
        return std::vector<report::PlacedItem>{};
    };
    const auto field = [](const std::vector<report::PlacedItem>& items, const QString& column) {
        for (const report::PlacedItem& p : items)
            if (p.item->kind == ItemKind::Field && p.item->text == column) return p;
        return report::PlacedItem{};
    };

    for (const char* num : {"1234567890", "S/N KM 100", "1500 BL 2A"}) {
        SCOPED_TRACE(num);
        report::TableData t({"NOME", "COD", "EMAIL", "CODDET", "END", "NUM", "COMPL", "BAIRRO", "CIDADE",
                             "UF", "CEP", "FONES"});
        t.addRow({"Maria da Conceição", 1, "maria@exemplo.com.br", 1, "Avenida Brigadeiro Faria Lima",
                  QString::fromLatin1(num), "Apto 1203 Bloco B", "Jardim Paulistano", "São Paulo", "SP",
                  "01.001-001", "(11) 3333-4444"});
        const report::Report r = clientes::relatorioClientes(&t, Late);
        const report::Layout layout(r);
        const auto items = rowItems(layout, "CEP");
        for (const char* column : {"NUM", "CEP", "UF"}) {
            const report::PlacedItem p = field(items, column);
            ASSERT_NE(p.item, nullptr) << column;
            EXPECT_FALSE(p.text.contains('\n')) << column << ": " << p.text.toStdString();
            EXPECT_EQ(p.text, p.value.toString()) << column;
        }
    }

    const QString produto = QStringLiteral("Refrigerante Cola Zero Açúcar Garrafa Pet 2 Litros");
    ASSERT_EQ(produto.size(), 50);
    for (const QString& nome : {produto, wideText(50)}) {
        SCOPED_TRACE(nome.toStdString());
        reports::MovCaixaDados d = caixaLongo();
        d.conferencia = std::make_unique<report::TableData>(
            QStringList{"VTFORMA", "VTVALORSISTEMA", "VTVALORINFORMADO", "VTDIFERENCA"});
        d.exclusao = std::make_unique<report::TableData>(QStringList{
            "GARCOM", "AUTORIZA", "DATACANCEL", "VALOR", "QUANT", "MOTIVO", "NOME", "DATAHORAPEDIDO"});
        d.exclusao->addRow({"JOANA", "GERENTE", Late, 12.5, 1.0, "Pedido em dobro", nome, Late});
        const auto page = reports::rptMovCaixa(d, Late);
        const report::Layout layout(page->report);
        const auto items = rowItems(layout, "DATAHORAPEDIDO");
        double boxRight = 0;
        for (const report::PlacedItem& p : items)
            if (p.item->kind == ItemKind::Frame) boxRight = p.rect.right();
        ASSERT_GT(boxRight, 0);
        for (const char* column : {"DATAHORAPEDIDO", "DATACANCEL"}) {
            const report::PlacedItem p = field(items, column);
            ASSERT_NE(p.item, nullptr) << column;
            EXPECT_EQ(p.text, QStringLiteral("28/12/2026 - 23:59"));
            EXPECT_GE(boxRight - (p.rect.left() + layout.textWidth(p.item->font, p.text)), 3) << column;
        }
        const report::PlacedItem p = field(items, "NOME");
        ASSERT_NE(p.item, nullptr);
        EXPECT_LE(p.text.count('\n') + 1, nome == produto ? 1 : 2) << p.text.toStdString();
    }
}

namespace {

// A register of a few lines: `conferencias` conference lines, one payment, a cancelled sale of
// `itens` items whose reason has `vendaCancelada` characters and an excluded product whose reason
// has `produtoExcluido` (each when above 0), products sold (the longest one, then `maisProdutos` of
// its category and one of another) or none. The report owns its data.
std::unique_ptr<PageReport> fechamento(int vendaCancelada, int produtoExcluido, bool vendas,
                                       int conferencias = 1, int itens = 40, int maisProdutos = 0) {
    reports::MovCaixaDados d = caixaLongo();
    d.conferencia = std::make_unique<report::TableData>(
        QStringList{"VTFORMA", "VTVALORSISTEMA", "VTVALORINFORMADO", "VTDIFERENCA"});
    for (int i = 0; i < conferencias; ++i)
        d.conferencia->addRow({QStringLiteral("Dinheiro"), 150.0, 150.0, 0.0});
    for (auto* t : {&d.entradas, &d.saidas, &d.saidasPag})
        *t = operacoes({QStringLiteral("Troco")});
    d.exclusao = std::make_unique<report::TableData>(QStringList{
        "GARCOM", "AUTORIZA", "DATACANCEL", "VALOR", "QUANT", "MOTIVO", "NOME", "DATAHORAPEDIDO"});
    if (produtoExcluido > 0)
        d.exclusao->addRow({"JOANA", "GERENTE", Late, 12.5, 1.0, motivoComum(produtoExcluido),
                            QStringLiteral("Refrigerante Cola Zero Garrafa 2 L"), Late});
    d.exclusaoMov = std::make_unique<report::TableData>(QStringList{"PRODUTO", "QUANT", "PRECOPROD", "NOME",
                                                                    "NUMERO", "DATAHORA", "DATACANCEL",
                                                                    "MOTIVO", "AUTORIZA", "GARCOM", "COD"});
    for (int i = 1; vendaCancelada > 0 && i <= itens; ++i)
        d.exclusaoMov->addRow({itemCancelado(i), 1.0, 9.9, "MARIA", "1", Late, Late,
                               motivoComum(vendaCancelada), "GERENTE", "JOANA", 1001});
    if (!vendas)
        d.produtos = std::make_unique<report::TableData>(
            QStringList{"VTPRODUTO", "VTQUANT", "VTPRECOVENDA", "VTCOD", "VTCATEGORIA", "VTQUANTREAL"});
    if (vendas && maisProdutos > 0) {
        const QVariant categoria = d.produtos->value(0, d.produtos->column("VTCATEGORIA"));
        for (int i = 1; i <= maisProdutos; ++i)
            d.produtos->addRow({QStringLiteral("Produto %1").arg(i), 1.0, 2.0, i + 1, categoria, 1.0});
        d.produtos->addRow({QStringLiteral("Pão Francês"), 10.0, 5.0, maisProdutos + 2, "PADARIA", 10.0});
    }
    auto page = reports::rptMovCaixa(d, Late);
    for (auto* t : {&d.produtos, &d.conferencia, &d.pagamentos, &d.pagamentosConta, &d.entradas, &d.saidas,
                    &d.saidasPag, &d.exclusao, &d.exclusaoMov})
        page->own(std::move(*t));
    return page;
}

} // namespace

// Wherever a page ends in the register closing and the customers report, no page ends with a heading
// (the report's title, a sub-report's title, the product heads of a cancelled sale, "Movimentação
// resumida caixa") and none begins with a repeated header over nothing (an excluded product's closing
// edge, a customer's phones alone); every text prints whole and no column rule is left open. The
// conference lines move what comes under them down the pages, a line at a time; reasons a line apart
// move the ends of their boxes by less. A block kept whole that a page holds but the room under its
// heading does not (a cancelled sale of a few items, the first category of products, the first
// customer) starts under its heading and goes on.
TEST(PageReportsFit, NoPageEndsWithAHeadingNorBeginsWithARepeatedHeaderOverNothing) {
    const struct {
        const char* name;
        int steps;
        std::function<std::unique_ptr<PageReport>(int)> build;
    } sweeps[] = {
        {"venda cancelada de motivo longo", 48,
         [](int n) { return fechamento(2400 + 100 * (n % 4), 0, true, 36 + n / 4); }},
        {"produto excluído de motivo longo", 48,
         [](int n) { return fechamento(0, 2400 + 100 * (n % 4), true, 36 + n / 4); }},
        {"caixa sem produtos vendidos", 45, [](int n) { return fechamento(0, 0, false, n + 1); }},
        {"venda cancelada de poucos itens e motivo longo", 112,
         [](int n) {
             return fechamento(3700 + 100 * (n % 8), 0, true, 1 + 15 * (n / 56), 12 + 2 * (n / 8 % 7));
         }},
        {"produtos a mais na primeira categoria", 80,
         [](int n) { return fechamento(0, 0, true, 1 + 11 * (n / 40), 0, 20 + n % 40); }},
        {"cliente de muitos endereços", 59, [](int n) { return clientesLongos(2, 1, 1 + n); }},
        {"cliente de endereços de duas linhas", 40, [](int n) { return clienteDeEnderecosLongos(1 + n); }},
    };
    for (const auto& sweep : sweeps)
        for (int n = 0; n < sweep.steps; ++n) {
            const auto page = sweep.build(n);
            const report::Layout layout(page->report);
            EXPECT_EQ(test::pageFootFaults(layout), QStringList()) << sweep.name << ", step " << n;
            EXPECT_EQ(textsNotWhole(layout), QStringList()) << sweep.name << ", step " << n;
            EXPECT_EQ(openRules(layout), QStringList()) << sweep.name << ", step " << n;
        }
}
