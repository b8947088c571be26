#include "kolva/reports/rel_mov_caixa.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/text/format.h"
#include "kolva/reports/report_rows.h"

namespace kolva::reports {

using report::Item;

namespace {

std::unique_ptr<report::TableData> rows(db::Connection& c, const db::Sql& sql, int cod) {
    db::Query q(c, sql);
    q.bind(QStringLiteral("CodCaixa"), cod).exec();
    return tableOf(q);
}

text::Currency soma(db::Connection& c, const db::Sql& sql, const QVariantMap& params) {
    db::Query q(c, sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
    return q.isEmpty() ? text::Currency() : sale::moneyOf(q.value(QStringLiteral("VALOR")));
}

QString dataHora(const QDateTime& t) {
    return t.isValid() ? text::formatDateTime(QStringLiteral("dd/mm/yyyy - hh:mm"), t) : QString();
}

const db::Sql SqlOperacoes =
    "SELECT detcaixa.COD, detcaixa.VALOR, detcaixa.MOTIVO,\ndetcaixa.DATAHORA\nFROM\n  detcaixa\n";

} // namespace

MovCaixaDados MovCaixaDados::preparar(db::Connection& c, int cod, const sale::LivroCaixaTotais& totais) {
    MovCaixaDados d;
    d.totais = totais;

    // Products by name; the category and its order come from any product of that name.
    db::Query p(
        c,
        "SELECT produtos.NOME\n     , min(categprod.NOME) as CATEGORIA\n"
        "     , sum(detmovimento.QUANT) AS SomaQuant\n     , sum(detmovimento.PRECOPROD) AS SomaPreco\n"
        "FROM\n  detmovimento \nINNER JOIN movimento \nON detmovimento.CODMOV = movimento.COD \n"
        "INNER JOIN produtos \nON produtos.COD = detmovimento.CODPROD \nINNER JOIN categprod \n"
        "ON produtos.CODCATEG = categprod.COD \nwhere movimento.CODCAIXA=:CodCaixa \nGROUP BY \n"
        "  produtos.NOME \nORDER BY \n  min(categprod.ORDEM), sum(detmovimento.QUANT) DESC, produtos.NOME;");
    p.bind(QStringLiteral("CodCaixa"), cod).exec();
    d.produtos = std::make_unique<report::TableData>(
        QStringList{"VTPRODUTO", "VTQUANT", "VTPRECOVENDA", "VTCOD", "VTCATEGORIA", "VTQUANTREAL"});
    int n = 0;
    for (p.first(); !p.eof(); p.next()) {
        const text::Currency quant = sale::moneyOf(p.value(QStringLiteral("SomaQuant")));
        d.produtos->addRow({p.str(QStringLiteral("NOME")), quant.toDouble(),
                            sale::moneyOf(p.value(QStringLiteral("SomaPreco"))).toDouble(), ++n,
                            p.str(QStringLiteral("CATEGORIA")), quant.toDouble()});
    }

    d.entradas = rows(c, SqlOperacoes + "where (CODCAIXA=:CodCaixa) and (TIPO='E')\norder by COD;", cod);
    d.saidas = rows(c, SqlOperacoes + "where (CODCAIXA=:CodCaixa) and (TIPO='S')\norder by COD;", cod);
    d.saidasPag = rows(c, SqlOperacoes + "where (CODCAIXA=:CodCaixa) and (TIPO='G')\norder by COD;", cod);
    d.pagamentos =
        rows(c,
             "SELECT pagamentos.FORMA\n     , sum(pagamentos.VALOR) AS SomaValor\nFROM\n  pagamentos\n"
             "INNER JOIN movimento\nON pagamentos.CODMOV = movimento.COD\nINNER JOIN tipospagamento\n"
             "ON pagamentos.CODTIPOPAG = tipospagamento.COD\nwhere movimento.CODCAIXA=:CodCaixa\n"
             "GROUP BY\n  pagamentos.FORMA\norder by min(tipospagamento.ORDEM)",
             cod);

    db::Query cx(c, "SELECT caixa.DATAA, caixa.VALORA, Senhas.LOGIN, caixa.DATAHORAEDIT, caixa.CODUSUEDIT\n"
                    "FROM caixa\n   INNER JOIN senhas Senhas\n   ON  (caixa.CODUSUA = Senhas.COD)  \n"
                    "WHERE caixa.COD =:CodCaixa;");
    cx.bind(QStringLiteral("CodCaixa"), cod).exec();
    if (!cx.isEmpty()) {
        d.login = cx.str(QStringLiteral("LOGIN"));
        d.dataA = cx.value(QStringLiteral("DATAA")).toDateTime();
        d.valorA = sale::moneyOf(cx.value(QStringLiteral("VALORA")));
    }

    // Conference: what the system expects per payment type against what was counted.
    db::Query conf(c,
                   "SELECT\n  tipospagamento.COD,\n  tipospagamento.NOME,\n  detcaixa.VALOR\nFROM detcaixa\n"
                   "  INNER JOIN tipospagamento\n    ON detcaixa.CODTIPOPAG = tipospagamento.COD\n"
                   "where (detcaixa.CODCAIXA=:CodCaixa) and (TIPO='P')\norder by tipospagamento.ORDEM desc");
    conf.bind(QStringLiteral("CodCaixa"), cod).exec();
    d.conferencia = std::make_unique<report::TableData>(
        QStringList{"VTFORMA", "VTVALORSISTEMA", "VTVALORINFORMADO", "VTDIFERENCA"});
    for (conf.first(); !conf.eof(); conf.next()) {
        const QString nome = conf.str(QStringLiteral("NOME"));
        const text::Currency m = soma(c,
                                      "SELECT SUM(pagamentos.VALOR) as VALOR \nFROM pagamentos \n"
                                      "  INNER JOIN movimento \n    ON pagamentos.CODMOV = movimento.COD \n"
                                      "WHERE (pagamentos.CODTIPOPAG=:T) AND (movimento.CODCAIXA=:CodCaixa);",
                                      {{"T", conf.value(QStringLiteral("COD"))}, {"CodCaixa", cod}});
        const text::Currency u =
            soma(c,
                 "SELECT SUM(pagamentoconta.VALOR) as VALOR \nFROM pagamentoconta \n"
                 "WHERE (pagamentoconta.FORMA=:N) AND (pagamentoconta.CODCAIXA=:CodCaixa) "
                 "AND (pagamentoconta.TIPO='C');",
                 {{"N", nome}, {"CodCaixa", cod}});
        text::Currency e = m + u;
        if (nome.toUpper() == QLatin1String("DINHEIRO")) {
            e = e + d.valorA - totais.saidas + totais.entradas;
            d.valorDinheiro = reais(e);
        }
        const text::Currency contado = sale::moneyOf(conf.value(QStringLiteral("VALOR")));
        d.conferencia->addRow({nome, e.toDouble(), contado.toDouble(), (contado - e).toDouble()});
    }

    d.exclusao = rows(
        c,
        "SELECT relatoriocancelamento.USUCANCEL AS GARCOM\n     , relatoriocancelamento.USUARIO AS AUTORIZA\n"
        "     , relatoriocancelamento.DATACANCEL\n     , relatoriocancelamento.VALOR\n"
        "     , relatoriocancelamento.QUANT\n     , relatoriocancelamento.MOTIVO\n     , produtos.NOME\n"
        "     , relatoriocancelamento.DATAHORAPEDIDO\nFROM\n  relatoriocancelamento\n"
        "INNER JOIN produtos\nON relatoriocancelamento.CODPROD = produtos.COD\n"
        "where relatoriocancelamento.CODCAIXA=:CodCaixa\norder by relatoriocancelamento.DATACANCEL",
        cod);
    d.exclusaoMov =
        rows(c,
             "SELECT\n  produtos.NOME As PRODUTO,\n  detmovimento.QUANT,\n  detmovimento.PRECOPROD,\n"
             "  clientes.NOME,\n  clientes.NUMERO,\n  movcancelados.DATAHORA,\n  movcancelados.DATACANCEL,\n"
             "  movcancelados.MOTIVO,\n  movcancelados.USUARIO As AUTORIZA,\n  senhas.LOGIN As GARCOM,\n"
             "  movcancelados.CODMOVANTIGO As COD\nFROM detmovimento\n  INNER JOIN movcancelados\n"
             "    ON detmovimento.CODMOV = movcancelados.CODMOVANTIGO\n  INNER JOIN produtos\n"
             "    ON detmovimento.CODPROD = produtos.COD\n  INNER JOIN clientes\n"
             "    ON movcancelados.CODCLI = clientes.COD\n  INNER JOIN senhas\n"
             "    ON movcancelados.CODGARCOM = senhas.COD\nwhere movcancelados.CODCAIXA=:CodCaixa\n"
             "order by movcancelados.DATACANCEL, movcancelados.CODMOVANTIGO",
             cod);
    d.pagamentosConta =
        rows(c,
             "SELECT clientes.NOME, pagamentoconta.FORMA, \npagamentoconta.VALOR\nFROM pagamentoconta\n"
             "INNER JOIN clientes\nON pagamentoconta.CODCLI = clientes.COD\n"
             "where (pagamentoconta.CODCAIXA=:CodCaixa) and \n(pagamentoconta.TIPO='C')\n"
             "order by pagamentoconta.FORMA;",
             cod);

    if (!cx.isEmpty() && !cx.isNull(QStringLiteral("DATAHORAEDIT"))) {
        d.editado = true;
        d.dataEdicao = dataHora(cx.value(QStringLiteral("DATAHORAEDIT")).toDateTime());
        db::Query u(c, "select LOGIN from senhas where COD=:C;");
        u.bind(QStringLiteral("C"), cx.value(QStringLiteral("CODUSUEDIT"))).exec();
        if (!u.isEmpty()) d.responsavelEdicao = u.str(QStringLiteral("LOGIN"));
    }
    return d;
}

namespace {

const double W = 576; // Letter width less the margins, in points
const report::Font Negrito{9, true};
const report::Font Titulo{12, true, true};
const QString N2 = QStringLiteral("#,##0.00");
const QString RS = QStringLiteral("\"R$ \"#,##0.00");
const QString DataHora = QStringLiteral("dd/mm/yyyy - hh:nn");

struct Coluna {
    QString cabecalho, campo, formato;
    double x, largura;
    bool direita = false;
    bool memo = false;
};

// A section of boxed rows with column rules under a large heading.
report::Section tabela(const report::DataSource* data, const QString& titulo, const std::vector<Coluna>& cols,
                       const report::Font& fonte = {}) {
    report::Section s;
    s.data = data;
    s.title.height = 26;
    s.title.items = {Item::label({0, 6, W, 18}, titulo, Titulo)};
    s.head.height = 16;
    s.detail.height = 16;
    for (const auto& k : cols) {
        const Qt::Alignment a = k.direita ? Qt::AlignRight : Qt::AlignLeft;
        s.head.items.push_back(Item::label({k.x + 3, 1, k.largura - 6, 14}, k.cabecalho, Negrito, a));
        s.detail.items.push_back(
            k.memo ? Item::memo({k.x + 3, 2, k.largura - 6, 12}, k.campo, fonte)
                   : Item::field({k.x + 3, 2, k.largura - 6, 12}, k.campo, k.formato, fonte, a));
        s.detail.items.push_back(Item::vline(k.x, 0, 16));
    }
    s.head.items.push_back(Item::frame({0, 0, W, 16}));
    s.detail.items.push_back(Item::vline(W, 0, 16));
    s.detail.items.push_back(Item::hline(0, 16, W));
    return s;
}

} // namespace

std::unique_ptr<PageReport> rptMovCaixa(const MovCaixaDados& d, const QDateTime& fechamento) {
    auto page = std::make_unique<PageReport>();
    report::Report& r = page->report;
    r.paper = report::Paper::Letter;
    const sale::LivroCaixaTotais& t = d.totais;
    // A caption and its value, a blank and a half apart; the columns' captions are as wide as their
    // longest and the columns are that far apart too.
    auto par = [&](double x, double y, const QString& rotulo, const QString& valor) {
        const double largura = x < 190 ? 99 : x < 380 ? 95.6 : 93;
        r.title.items.push_back(Item::label({x, y, largura, 13}, rotulo, Negrito));
        r.title.items.push_back(Item::label({x + largura + 3.5, y, 90, 13}, valor));
    };

    r.title.height = 232;
    r.title.items.push_back(Item::frame({0, 0, W, 62}));
    r.title.items.push_back(Item::label({100, 8, 300, 24}, QStringLiteral("Movimentação Caixa"), {16, true}));
    r.title.items.push_back(Item::label({400, 8, 70, 14}, QStringLiteral("Data Caixa:"), Negrito));
    r.title.items.push_back(Item::printDate({470, 8, 104, 14}, QStringLiteral("dd/mm/yyyy hh:nn")));
    r.title.items.push_back(Item::label({100, 40, 300, 14}, QStringLiteral("Razão Social:"), Negrito));
    r.title.items.push_back(Item::label({0, 70, 300, 18}, QStringLiteral("Resumo do caixa"), Titulo));
    par(0, 96, QStringLiteral("Responsável Caixa:"), d.login);
    par(0, 112, QStringLiteral("Abertura:"), dataHora(d.dataA));
    par(0, 128, QStringLiteral("Fechamento"), dataHora(fechamento));
    if (d.editado) {
        r.title.items.push_back(
            Item::label({0, 152, 150, 13}, QStringLiteral("CAIXA EDITADO"), {9, true, true}));
        par(0, 168, QStringLiteral("Data Edição:"), d.dataEdicao);
        par(0, 184, QStringLiteral("Responsável:"), d.responsavelEdicao);
    }
    r.title.items.push_back(
        Item::label({195.5, 80, 190, 13}, QStringLiteral("Entradas (+)"), {9, true, true}));
    par(195.5, 96, QStringLiteral("Produtos:"), reais(t.vendas));
    par(195.5, 112, QStringLiteral("Serviços:"), QString());
    par(195.5, 128, QStringLiteral("Entradas:"), reais(t.entradas));
    par(195.5, 144, QStringLiteral("Valor Pagamentos:"), reais(t.pagamentosConta));
    par(195.5, 160, QStringLiteral("Valor Abertura:"), reais(d.valorA));
    r.title.items.push_back(Item::label({387.5, 80, 186, 13}, QStringLiteral("Saídas (-)"), {9, true, true}));
    par(387.5, 96, QStringLiteral("Descontos:"), reais(t.descontos));
    par(387.5, 112, QStringLiteral("Saídas:"), reais(t.saidas));
    par(387.5, 128, QStringLiteral("V. Deixado Conta:"), reais(t.deixadoConta));
    r.title.items.push_back(
        Item::label({387.5, 150, 186, 13}, QStringLiteral("Resultado (=)"), {9, true, true}));
    par(387.5, 166, QStringLiteral("Valor Fat. Bruto:"), reais(t.vendas - t.descontos));
    par(387.5, 182, QStringLiteral("Valor Fat. Líquido:"), reais(t.liquido));
    par(387.5, 198, QStringLiteral("Valor Total Caixa:"), reais(t.caixa));
    r.title.items.push_back(Item::hline(0, 226, W, 1.5));

    r.pageFooter.height = 16;
    r.pageFooter.items = {Item::label({0, 2, 110, 12}, QStringLiteral("Relatório emitido em: "), {7}),
                          Item::printDate({110, 2, 200, 12}, QStringLiteral("dd/mm/yyyy hh:nn:ss"), {7})};

    r.sections.push_back(tabela(d.conferencia.get(), QStringLiteral("Valores de Conferência"),
                                {{QStringLiteral("Tipo Pagamentos"), "VTFORMA", {}, 0, 216},
                                 {QStringLiteral("Valor Sistema"), "VTVALORSISTEMA", RS, 216, 120, true},
                                 {QStringLiteral("Valor Informado"), "VTVALORINFORMADO", RS, 336, 120, true},
                                 {QStringLiteral("Diferença"), "VTDIFERENCA", RS, 456, 120, true}},
                                Negrito));

    report::Section total;
    total.title.height = 62;
    total.title.items = {Item::label({0, 6, W, 18}, QStringLiteral("Total Conferência"), Titulo),
                         Item::frame({0, 26, W, 34}),
                         Item::label({6, 29, 100, 13}, QStringLiteral("Valor Dinheiro:"), Negrito),
                         Item::label({106, 29, 150, 13}, d.valorDinheiro),
                         Item::label({290, 29, 100, 13}, QStringLiteral("Valor Cheque:"), Negrito),
                         Item::label({390, 29, 150, 13}, reais(t.cheque)),
                         Item::label({6, 44, 100, 13}, QStringLiteral("Valor Cartão:"), Negrito),
                         Item::label({106, 44, 150, 13}, reais(t.cartao)),
                         Item::label({290, 44, 100, 13}, QStringLiteral("Valor Outros:"), Negrito),
                         Item::label({390, 44, 150, 13}, reais(t.outros))};
    r.sections.push_back(total);

    r.sections.push_back(tabela(d.pagamentos.get(), QStringLiteral("Resumo de Pagamentos"),
                                {{QStringLiteral("Tipo Pagamentos"), "FORMA", {}, 0, 376},
                                 {QStringLiteral("Valor Total"), "SomaValor", RS, 376, 200, true}}));

    {
        report::Section s;
        s.data = d.exclusao.get();
        s.title.height = 44;
        s.title.items = {Item::label({0, 6, W, 18}, QStringLiteral("Operações de Auditoria"), Titulo),
                         Item::label({0, 26, W, 16}, QStringLiteral("Exclusão de Produtos"), {10, true})};
        // The product takes the width the dates leave (a name of 50 letters on one line or two);
        // the dates end a few points inside the box.
        // Who, when and the product: the row's first lines, and its short header on the pages its
        // reason goes on to, boxed over the rest of it.
        const std::vector<Item> quem = {
            Item::label({4, 3, 46, 12}, QStringLiteral("Garçom:"), Negrito),
            Item::field({52, 3, 126, 12}, "GARCOM"),
            Item::label({184, 3, 66, 12}, QStringLiteral("Autorização:"), Negrito),
            Item::field({252, 3, 120, 12}, "AUTORIZA"),
            Item::label({376, 3, 104, 12}, QStringLiteral("Data/Hora Pedido:"), Negrito),
            Item::field({482, 3, 88, 12}, "DATAHORAPEDIDO", DataHora),
            Item::label({4, 18, 46, 12}, QStringLiteral("Produto:"), Negrito),
            Item::field({52, 18, 320, 12}, "NOME"),
            Item::label({376, 18, 104, 12}, QStringLiteral("Data/Hora Exclusão:"), Negrito),
            Item::field({482, 18, 88, 12}, "DATACANCEL", DataHora)};
        s.detail.height = 67;
        s.detail.items = {Item::frame({0, 0, W, 65})};
        s.detail.items.insert(s.detail.items.end(), quem.begin(), quem.end());
        s.detail.items.insert(s.detail.items.end(),
                              {Item::label({4, 33, 46, 12}, QStringLiteral("Quant.:"), Negrito),
                               Item::field({52, 33, 126, 12}, "QUANT", N2),
                               Item::label({184, 33, 66, 12}, QStringLiteral("Valor:"), Negrito),
                               Item::field({252, 33, 120, 12}, "VALOR", RS),
                               Item::label({4, 48, 46, 12}, QStringLiteral("Motivo:"), Negrito),
                               Item::field({52, 48, 518, 12}, "MOTIVO")});
        s.continuation.height = 34;
        s.continuation.items = {Item::frame({0, 0, W, 34})};
        s.continuation.items.insert(s.continuation.items.end(), quem.begin(), quem.end());
        s.summary.height = 18;
        s.summary.items = {Item::label({190, 3, 70, 12}, QStringLiteral("Total Geral:"), Negrito),
                           Item::sum({262, 3, 88, 12}, "QUANT", N2, Negrito),
                           Item::sum({352, 3, 104, 12}, "VALOR", RS, Negrito)};
        r.sections.push_back(s);
    }
    {
        report::Section s;
        s.data = d.exclusaoMov.get();
        s.title.height = 44;
        s.title.items = {Item::label({0, 6, W, 18}, QStringLiteral("Operações de Auditoria"), Titulo),
                         Item::label({0, 26, W, 16}, QStringLiteral("Exclusão de Movimentos"), {10, true})};
        report::Group g;
        g.column = QStringLiteral("COD");
        g.repeatHeader = true;
        const auto cabecalhoVenda = [](double y) {
            return std::vector<Item>{
                Item::label({4, y, 46, 12}, QStringLiteral("Garçom:"), Negrito),
                Item::field({52, y, 126, 12}, "GARCOM"),
                Item::label({184, y, 66, 12}, QStringLiteral("Autorização:"), Negrito),
                Item::field({252, y, 120, 12}, "AUTORIZA"),
                Item::label({376, y, 104, 12}, QStringLiteral("Data/Hora Pedido:"), Negrito),
                Item::field({482, y, 88, 12}, "DATAHORA", DataHora)};
        };
        const auto colunas = [](double y, const QString& produtos) {
            return std::vector<Item>{
                Item::label({4, y, 300, 12}, produtos, Negrito),
                Item::label({310, y, 120, 12}, QStringLiteral("Quant"), Negrito, Qt::AlignRight),
                Item::label({440, y, 130, 12}, QStringLiteral("Valor Total"), Negrito, Qt::AlignRight)};
        };
        g.header.height = 66;
        g.header.items = cabecalhoVenda(3);
        g.header.items.insert(
            g.header.items.end(),
            {Item::label({4, 18, 46, 12}, QStringLiteral("Produto:"), Negrito),
             Item::field({52, 18, 320, 12}, "NOME"),
             Item::label({376, 18, 104, 12}, QStringLiteral("Data/Hora Exclusão:"), Negrito),
             Item::field({482, 18, 88, 12}, "DATACANCEL", DataHora),
             Item::label({4, 33, 46, 12}, QStringLiteral("Motivo:"), Negrito),
             Item::field({52, 33, 518, 12}, "MOTIVO")});
        const std::vector<Item> heads = colunas(50, QStringLiteral("Produtos"));
        g.header.items.insert(g.header.items.end(), heads.begin(), heads.end());
        // On the pages the sale goes on to: who and when, and the column heads.
        g.continuation.height = 34;
        g.continuation.items = cabecalhoVenda(3);
        const std::vector<Item> more = colunas(19, QStringLiteral("Produtos (continuação)"));
        g.continuation.items.insert(g.continuation.items.end(), more.begin(), more.end());
        // On the pages its reason goes on to, before any product: who and when.
        g.headerContinuation.height = 18;
        g.headerContinuation.items = cabecalhoVenda(3);
        g.footer.height = 6;
        g.footer.items = {Item::hline(0, 3, W)};
        s.groups.push_back(g);
        s.detail.height = 14;
        s.detail.items = {Item::field({4, 1, 300, 12}, "PRODUTO"),
                          Item::field({310, 1, 120, 12}, "QUANT", N2, {}, Qt::AlignRight),
                          Item::field({440, 1, 130, 12}, "PRECOPROD", RS, {}, Qt::AlignRight)};
        s.summary.height = 18;
        s.summary.items = {Item::label({200, 3, 100, 12}, QStringLiteral("Total Geral:"), Negrito),
                           Item::sum({310, 3, 120, 12}, "QUANT", N2, Negrito),
                           Item::sum({440, 3, 130, 12}, "PRECOPROD", RS, Negrito)};
        r.sections.push_back(s);
    }

    r.sections.push_back(tabela(d.pagamentosConta.get(), QStringLiteral("Resumo de Pagamentos de Conta"),
                                {{QStringLiteral("Nome Cliente"), "NOME", {}, 0, 256},
                                 {QStringLiteral("Tipo Pagamentos"), "FORMA", {}, 256, 180},
                                 {QStringLiteral("Valor Pago"), "VALOR", RS, 436, 140, true}}));
    const auto operacoes = [&](const report::DataSource* data, const QString& titulo,
                               const QString& cabecalho) {
        r.sections.push_back(tabela(data, titulo,
                                    {{cabecalho, "VALOR", RS, 0, 120, true},
                                     {QStringLiteral("Motivo"), "MOTIVO", {}, 120, 456, false, true}}));
    };
    operacoes(d.entradas.get(), QStringLiteral("Resumo de Entradas de Caixa"),
              QStringLiteral("Valor Entrada"));
    operacoes(d.saidas.get(), QStringLiteral("Resumo de Saída de Caixa"), QStringLiteral("Valor Saída"));
    operacoes(d.saidasPag.get(), QStringLiteral("Resumo de Saída de Caixa (Pagamentos)"),
              QStringLiteral("Valor Saída"));

    {
        report::Section s;
        s.data = d.produtos.get();
        s.title.height = 26;
        s.title.items = {Item::label({0, 6, W, 18}, QStringLiteral("Movimentação resumida caixa"), Titulo)};
        s.head.height = 16;
        s.head.items = {
            Item::label({4, 1, 300, 14}, QStringLiteral("Produtos"), Negrito),
            Item::label({310, 1, 120, 14}, QStringLiteral("Quant."), Negrito, Qt::AlignRight),
            Item::label({440, 1, 130, 14}, QStringLiteral("Valor Total"), Negrito, Qt::AlignRight),
            Item::hline(0, 15, W)};
        report::Group g;
        g.column = QStringLiteral("VTCATEGORIA");
        g.repeatHeader = true;
        g.header.height = 16;
        g.header.items = {Item::field({4, 2, 300, 12}, "VTCATEGORIA", {}, Negrito)};
        g.footer.height = 18;
        g.footer.items = {Item::label({4, 2, 30, 12}, QStringLiteral("Total"), Negrito),
                          Item::field({36, 2, 268, 12}, "VTCATEGORIA", {}, Negrito),
                          Item::sum({310, 2, 120, 12}, "VTQUANTREAL", N2, Negrito),
                          Item::sum({440, 2, 130, 12}, "VTPRECOVENDA", RS, Negrito), Item::hline(0, 16, W)};
        s.groups.push_back(g);
        s.detail.height = 14;
        s.detail.items = {Item::field({12, 1, 292, 12}, "VTPRODUTO"),
                          Item::field({310, 1, 120, 12}, "VTQUANT", N2, {}, Qt::AlignRight),
                          Item::field({440, 1, 130, 12}, "VTPRECOVENDA", RS, {}, Qt::AlignRight)};
        r.sections.push_back(s);
    }
    return page;
}

} // namespace kolva::reports
