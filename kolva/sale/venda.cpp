/*
 * Runs the till's sale screen. abreTela must run first: it reloads the settings row, clears the
 * screen state, loads payment types, configures the scale and resumes any open sale. Keystrokes
 * build a code in CodigoDigitado. Enter resolves it to a product by barcode, scale label or
 * CODPERS, then checks stock, wholesale minimums and weighing before insere writes the sale row,
 * item and stock change in one transaction. VendaAtual, itens_, itemAtual_, TotalVenda and the
 * painel_ texts change only after that commit, so a failed write leaves the screen on the last
 * stored item. VendaAtual 0 means no sale row exists yet.
 */
#include "kolva/sale/venda.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/text/format.h"
#include "kolva/sale/livro_caixa.h"
#include "kolva/shell/helpers.h"

namespace kolva::sale {

using text::Currency;

namespace {

Currency cur(const QVariant& v) {
    return v.isNull() ? Currency() : Currency(v.toDouble());
}

// A decimal bound as exact text ("12.3450"), never through a double.
QString sqlDecimal(Currency c) {
    // Currency keeps four implied decimals in raw(), so the integer part is a / 10000 and the
    // fraction is the remainder padded to four digits.
    const qint64 raw = c.raw();
    // Takes the magnitude in unsigned arithmetic so the most negative qint64 does not overflow on
    // negation. Example: raw -123450 gives a = 123449 + 1 = 123450, so the text is "-12.3450"; raw
    // 5 gives "0.0005".
    const quint64 a = raw < 0 ? quint64(-(raw + 1)) + 1 : quint64(raw);
    return QStringLiteral("%1%2.%3")
        .arg(raw < 0 ? QStringLiteral("-") : QString())
        .arg(a / 10000)
        .arg(a % 10000, 4, 10, QLatin1Char('0'));
}

// Money as shown on the panels: the pattern asks for grouped thousands and exactly two decimals.
QString money(Currency c) {
    return text::formatFloat(QStringLiteral("#,##0.00"), c);
}

QString notANumber(const QString& t) {
    return QStringLiteral("'%1' não é um valor numérico válido.").arg(t);
}

// Reads the query's current row. CODPERS stays a raw QVariant, and each numeric column goes
// through cur, so a NULL price or stock becomes a default Currency.
Produto produtoDe(const db::Query& q) {
    Produto p;
    p.COD = q.toInt("COD");
    p.CODPERS = q.value("CODPERS");
    p.COD_BARRAS = q.str("COD_BARRAS");
    p.NOME = q.str("NOME");
    p.DESCRICAO = q.str("DESCRICAO");
    p.PRECO = cur(q.value("PRECO"));
    p.PRECOATACADO = cur(q.value("PRECOATACADO"));
    p.PRECOCOMPRA = cur(q.value("PRECOCOMPRA"));
    p.QUANT = cur(q.value("QUANT"));
    p.QUANTMINATACADO = cur(q.value("QUANTMINATACADO"));
    p.UNIDADE = q.str("UNIDADE");
    p.IMAGE = q.bytes("IMAGE");
    return p;
}

} // namespace

// Cuts the name to 22 characters and appends the shortcut only when one is set. Example:
// "Dinheiro" with "F2" gives "Dinheiro - (F2)", and with no shortcut just "Dinheiro".
QString textoPagamento(const QString& nome, const QString& atalhoReal) {
    QString t = nome.left(22);
    if (!atalhoReal.isEmpty()) t += QStringLiteral(" - (") + atalhoReal + QStringLiteral(")");
    return t;
}

// The same text as textoPagamento, wrapped in font and bold markup for a rich-text caption.
QString captionPagamento(const QString& nome, const QString& atalhoReal) {
    return QStringLiteral("<FONT color=\"#000000\" size=\"10\" ><B>") + textoPagamento(nome, atalhoReal) +
           QStringLiteral("</B></FONT>");
}

// Runs grava and returns its result. If the database error says the write's outcome is unknown,
// findOutLostWrite is asked to settle it using gravou, and the write counts as done (true) once
// that returns. Any other failure, including one thrown while settling, calls rele before being
// rethrown, except when the server is unreachable.
bool gravaApurada(const std::function<bool()>& grava, const std::function<bool()>& gravou,
                  const std::function<void()>& rele) {
    // Exceptions from the reload are swallowed, so the caller always sees the original failure.
    auto releSemFalha = [&] {
        try {
            rele();
        } catch (...) {
        }
    };
    try {
        try {
            return grava();
        } catch (const db::DbError& e) {
            // Only outcome-unknown errors are settled here. Others are rethrown to the outer
            // handler, which reloads before passing them on.
            if (!e.writeOutcomeUnknown()) throw;
            db::findOutLostWrite(e, gravou);
            return true;
        }
    } catch (const db::DbError& e) {
        // Unreachable: the program ends and nothing more is read.
        if (!e.serverUnreachable()) releSemFalha();
        throw;
    } catch (...) {
        releSemFalha();
        throw;
    }
}

// The scale callback captures this, so each weight the scale reports replaces QuantidadeAtual,
// rounded to four decimals. The Venda must outlive the scale's use of onWeight.
Venda::Venda(db::Connection& banco, const shell::Session& sessao, sys::Clock& relogio, scale::Scale& balanca,
             VendaAvisos& avisos)
    : banco_(banco), sessao_(sessao), relogio_(relogio), balanca_(balanca), avisos_(avisos) {
    balanca_.onWeight = [this](double kg) { QuantidadeAtual = Currency(kg).roundTo(4); };
}

// Loads the settings row on first use, so const readers such as entradasBloco can call it.
// abreTela reloads it explicitly.
const shell::ConfigRow& Venda::config() const {
    if (!config_.isOpen()) config_.reload(banco_);
    return config_;
}

// A result of 0 is treated as no open register by procuraCodigo and insere.
int Venda::codCaixa() {
    return shell::VerificaCodCaixa(banco_, sessao_.cod());
}

// Out-of-range rows are ignored and the current item stays as it was.
void Venda::setItemAtual(int row) {
    if (row >= 0 && row < itens_.size()) itemAtual_ = row;
}

// The reload comes first because PreparaPDV reads LOGOTIPO. A scale setting error is reported but
// does not stop the screen opening. The empty origin means the resumed sale is not printed again.
void Venda::abreTela(settings::StationSettings& settings) {
    config_.reload(banco_);
    PreparaPDV();
    carregaPagamentos();
    if (std::optional<QString> erro = configuraBalanca(settings))
        avisos_.aviso(VendaAvisos::Tipo::Erro, {}, *erro);
    RecuperaUltimaVenda(QString());
}

// Clears only the current-item panels; the total, header and sale-state texts stay.
void Venda::limpaCaptions() {
    painel_.codigo.clear();
    painel_.descricao.clear();
    painel_.quantidade.clear();
    painel_.preco.clear();
    painel_.precoTotal.clear();
}

// With no customer the header names the final consumer and nomeCliente_ becomes empty.
void Venda::cabecalho(const std::optional<QString>& cliente) {
    nomeCliente_ = cliente.value_or(QString());
    painel_.operador = QStringLiteral("Kolva - Operador: ") + sessao_.login() +
                       (cliente ? QStringLiteral(" - VENDA AO CLIENTE: ") + *cliente
                                : QStringLiteral(" - VENDA AO CONSUMIDOR"));
}

// Puts the screen in its no-sale state. VendaAtual 0 makes insere create a new sale row with the
// next item, and the quantity goes back to 1.
void Venda::PreparaPDV() {
    VendaAtual = 0;
    ClienteAtual = sessao_.CodConsumidorFinal;
    VendaAtacado = false;
    estado_ = Estado::SemVenda;
    itens_.clear();
    itemAtual_ = -1;
    contador_ = QVariant();
    limpaCaptions();
    painel_.totalPagar.clear();
    painel_.venda = QStringLiteral("Venda Fechada");
    cabecalho(std::nullopt);
    painel_.imagem = config().bytes(QStringLiteral("LOGOTIPO"));
    QuantidadeAtual = Currency(1.0);
    CodigoDigitado.clear();
    CodigoExibido.clear();
}

// Payment types come in ORDEM order. The one named "Conta" is left out unless the session's
// PodeDeixarConta is set.
void Venda::carregaPagamentos() {
    db::Query q(banco_, "select COD,NOME,IMAGE,ATALHOREAL,TIPOPAGAMENTO from tipospagamento order by ORDEM;");
    q.exec();
    pagamentos_.clear();
    for (q.first(); !q.eof(); q.next()) {
        const QString nome = q.str("NOME");
        if (nome == QLatin1String("Conta") && !sessao_.PodeDeixarConta) continue;
        const QString atalho = q.str("ATALHOREAL");
        pagamentos_.append({q.toInt("COD"), captionPagamento(nome, atalho), textoPagamento(nome, atalho),
                            nome, q.bytes("IMAGE")});
    }
}

// Stops at the first invalid setting and returns its message; balancaOk_ then stays false, and
// pesa refuses to weigh. An empty TEMPOLERPESO keeps the scale's own interval. The monitor is only
// ever switched on here, never off.
std::optional<QString> Venda::configuraBalanca(settings::StationSettings& settings) {
    balancaOk_ = true;
    balanca_.setModelByName(settings.read(QStringLiteral("BALANCA")));
    balanca_.setPort(settings.read(QStringLiteral("PORTABALANCA")));
    const QString velocidade = settings.read(QStringLiteral("VELOCIDADEBALANCA"));
    if (!balanca_.setBaudRateText(velocidade)) {
        balancaOk_ = false;
        return QStringLiteral("'%1' não é um valor inteiro válido.").arg(velocidade);
    }
    const QString tempo = settings.read(QStringLiteral("TEMPOLERPESO"));
    if (!tempo.isEmpty()) {
        bool ok = false;
        const int ms = tempo.trimmed().toInt(&ok);
        if (!ok) {
            balancaOk_ = false;
            return QStringLiteral("'%1' não é um valor inteiro válido.").arg(tempo);
        }
        balanca_.setInterval(ms);
    }
    if (settings.read(QStringLiteral("ATIVARMONITORBALANCA")) == QLatin1String("S"))
        balanca_.setMonitor(true);
    return std::nullopt;
}

// Replaces itens_ with the rows of VendaAtual in COD order, joined to produtos for name, list
// price, unit and ICMS. The first item becomes current, or -1 when there are none.
void Venda::carregaItens() {
    db::Query q(banco_, "select detmovimento.COD, detmovimento.CODMOV, detmovimento.QUANT, "
                        "detmovimento.PRECOPROD, detmovimento.PRECOCOMPRA, detmovimento.DESCRICAO,"
                        "produtos.NOME, detmovimento.COD_BARRAS, produtos.PRECO, detmovimento.CODPROD, "
                        "detmovimento.ITEM, produtos.UNIDADE, produtos.ICMS "
                        "from detmovimento "
                        "INNER JOIN produtos "
                        "ON detmovimento.CODPROD = produtos.COD "
                        "where detmovimento.CODMOV=:Codmov "
                        "order by detmovimento.COD");
    q.bind("Codmov", VendaAtual).exec();
    itens_.clear();
    for (q.first(); !q.eof(); q.next()) {
        ItemVenda i;
        i.COD = q.toInt64("COD");
        i.CODMOV = q.toInt("CODMOV");
        i.QUANT = cur(q.value("QUANT"));
        i.PRECOPROD = cur(q.value("PRECOPROD"));
        i.PRECOCOMPRA = cur(q.value("PRECOCOMPRA"));
        i.DESCRICAO = q.str("DESCRICAO");
        i.NOME = q.str("NOME");
        i.COD_BARRAS = q.str("COD_BARRAS");
        i.PRECO = cur(q.value("PRECO"));
        i.CODPROD = q.toInt("CODPROD");
        i.ITEM = q.toInt("ITEM");
        i.UNIDADE = q.str("UNIDADE");
        i.ICMS = q.value("ICMS");
        itens_.append(i);
    }
    itemAtual_ = itens_.isEmpty() ? -1 : 0;
}

// Looks for an open sale of this register, machine and mode, and makes it the current sale with
// its items, total and customer header. origem "PREVENDA" also reprints it when item printing is
// active.
void Venda::RecuperaUltimaVenda(const QString& origem) {
    // The lowest COD when several are open, so every showing resumes the same one.
    db::Query aberta(banco_, "select * from movimento where (ABERTO='S') and (CODCAIXA=:CodCaixa) "
                             "and (MAQUINA=:Maquina) and (TIPO=:Tipo) order by COD;");
    // Only mode "P" is stored as "P"; every other mode is written and searched as "V".
    const QString tipo = ModoPDV == QLatin1String("P") ? QStringLiteral("P") : QStringLiteral("V");
    aberta.bind("CodCaixa", codCaixa()).bind("Maquina", sessao_.MaquinaAtual).bind("Tipo", tipo).exec();
    // A sale left open in a register that was closed since can only be cancelled; it is resumed
    // for that, so that it does not stay open for good, and only for the owner of that register
    // (a pre-sale imported at the till keeps its pre-seller as USUARIO).
    std::optional<db::Query> fechado;
    // The fallback query runs only when nothing is open in the current register.
    if (aberta.isEmpty()) {
        fechado.emplace(banco_, "select movimento.* from movimento inner join caixa on "
                                "caixa.COD=movimento.CODCAIXA where (movimento.ABERTO='S') and "
                                "(movimento.MAQUINA=:Maquina) and (movimento.TIPO=:Tipo) and "
                                "(caixa.CODUSUA=:Usuario) and (caixa.STATUS<>'A') order by movimento.COD;");
        fechado->bind("Maquina", sessao_.MaquinaAtual)
            .bind("Tipo", tipo)
            .bind("Usuario", sessao_.cod())
            .exec();
    }
    // soCancelar is true only when the sale came from the fallback query, never from the current
    // register.
    const bool soCancelar = fechado && !fechado->isEmpty();
    db::Query& mov = soCancelar ? *fechado : aberta;
    if (!mov.isEmpty()) {
        VendaAtual = mov.toInt("COD");
        contador_ = mov.value("CONTADOR");
        estado_ = Estado::Aberta;
        recarregaItens();
        painel_.venda = QStringLiteral("Venda Aberta");
        // The customer header changes only when the sale row has a CODCLI.
        if (!mov.isNull("CODCLI")) {
            db::Query cli(banco_, "select NOME from clientes where COD=:C;");
            cli.bind("C", mov.value("CODCLI")).exec();
            ClienteAtual = mov.toInt("CODCLI");
            cabecalho(cli.str("NOME"));
        }
        if (soCancelar)
            avisos_.aviso(VendaAvisos::Tipo::Aviso, QStringLiteral("Caixa Fechado"),
                          QStringLiteral("A venda %1 ficou aberta no caixa %2, que já foi fechado.\r")
                                  .arg(VendaAtual)
                                  .arg(mov.toInt("CODCAIXA")) +
                              textoSoCancelar());
    }
    // entradasBloco reads the current item, so itemAtual_ is stepped through each item in turn to
    // print the items in order after the opening block. It is then reset to the first item.
    if (origem == QLatin1String("PREVENDA") && sessao_.ImprimeItemAtivo) {
        avisos_.imprime(QStringLiteral("ABERTURA"), entradasBloco());
        for (int i = 0; i < itens_.size(); ++i) {
            itemAtual_ = i;
            avisos_.imprime(QStringLiteral("ADDITEM"), entradasBloco());
        }
        itemAtual_ = itens_.isEmpty() ? -1 : 0;
    }
}

// The total is re-summed from the stored PRECOPROD values rather than from itens_. A sale with no
// items sums to NULL, which cur turns into a default Currency.
void Venda::recarregaItens() {
    carregaItens();
    db::Query soma(banco_, "select SUM(PRECOPROD) As SOMA from detmovimento where CODMOV=:C;");
    soma.bind("C", VendaAtual).exec();
    TotalVenda = cur(soma.value("SOMA"));
    painel_.totalPagar = money(TotalVenda);
}

// Keeps the same item current by its COD. If that item is gone, the selection carcarregaItens set
// stays (first item or -1). The header changes only when the stored customer is non-null and
// differs from ClienteAtual.
void Venda::releVenda() {
    if (VendaAtual == 0) return;
    const qint64 atual = itemAtual_ >= 0 && itemAtual_ < itens_.size() ? itens_[itemAtual_].COD : 0;
    recarregaItens();
    for (int i = 0; i < itens_.size(); ++i)
        if (itens_[i].COD == atual) itemAtual_ = i;
    db::Query cli(banco_, "select movimento.CODCLI, clientes.NOME from movimento left join clientes on "
                          "clientes.COD=movimento.CODCLI where movimento.COD=:V;");
    cli.bind("V", VendaAtual).exec();
    if (cli.isEmpty() || cli.isNull("CODCLI") || cli.toInt("CODCLI") == ClienteAtual) return;
    ClienteAtual = cli.toInt("CODCLI");
    cabecalho(cli.str("NOME"));
}

// Builds a snapshot for printing a block. item is left default when no item is current, and the
// time comes from the injected clock.
BlockInputs Venda::entradasBloco() const {
    BlockInputs in;
    in.mode = ModoPDV;
    in.config = {config().str(QStringLiteral("MSGCABECALHOCUPOM")),
                 config().str(QStringLiteral("EXIBIRNOMEEMPRESACUPOM")),
                 config().str(QStringLiteral("EMPRESA")), config().str(QStringLiteral("CUPOMRESUMIDO")),
                 config().str(QStringLiteral("MSGRODAPECUPOM"))};
    in.session = {sessao_.login(), sessao_.ZerarContadorAtivo, sessao_.ImprimeItemAtivo};
    in.sale = {VendaAtual, contador_};
    if (itemAtual_ >= 0 && itemAtual_ < itens_.size()) {
        const ItemVenda& i = itens_[itemAtual_];
        in.item = {i.ITEM, i.NOME, i.COD_BARRAS, i.QUANT, i.PRECOPROD, i.UNIDADE};
    }
    in.now = relogio_.now();
    return in;
}

// Digits and , - . / grow the typed code. '*' turns what was typed into the quantity for the next
// item. Enter looks the code up. Example: "3", "*", "7891234567895", Enter sells 3 of that
// barcode. Other keys are ignored.
void Venda::FormKeyPress(QChar c) {
    if (c.isDigit() || c == u',' || c == u'-' || c == u'.' || c == u'/') {
        CodigoDigitado += c;
        painel_.codigo = CodigoDigitado;
    } else if (c == u'*') {
        // A bad quantity discards the typed text but keeps the previous QuantidadeAtual.
        const std::optional<Currency> q = text::parseAmount(CodigoDigitado);
        if (!q) {
            avisos_.aviso(VendaAvisos::Tipo::Aviso, QStringLiteral("Quantidade Produto"),
                          QStringLiteral("Quantidade Inválida"));
            CodigoDigitado.clear();
            painel_.codigo.clear();
            return;
        }
        QuantidadeAtual = *q;
        painel_.codigo = CodigoDigitado + QStringLiteral("*");
        CodigoDigitado.clear();
    } else if (c == u'\r') {
        // Enter on blank input does nothing.
        if (!CodigoDigitado.trimmed().isEmpty()) procuraCodigo();
    }
}

void Venda::limpaEntrada() {
    CodigoDigitado.clear();
    limpaCaptions();
}

// Removes the last typed character and updates the code panel; nothing happens when nothing is
// typed.
void Venda::apagaDigito() {
    if (CodigoDigitado.isEmpty()) return;
    CodigoDigitado.chop(1);
    painel_.codigo = CodigoDigitado;
}

// On invalid text the quantity is left unchanged and false is returned.
bool Venda::alteraQuantidade(const QString& texto) {
    const std::optional<Currency> q = text::parseAmount(texto);
    if (!q) return false;
    QuantidadeAtual = *q;
    return true;
}

// where is appended to a fixed column list and must use :V for valor. Only the first matching row
// is used.
std::optional<Produto> Venda::procura(const db::Sql& where, const QVariant& valor) {
    db::Query q(banco_, db::Sql("select COD,CODPERS,COD_BARRAS,NOME,DESCRICAO,PRECO,PRECOATACADO,PRECOCOMPRA,"
                                "IMAGE,UNIDADE,QUANT,QUANTMINATACADO from produtos where ") +
                            where);
    q.bind("V", valor).exec();
    if (q.isEmpty()) return std::nullopt;
    return produtoDe(q);
}

std::optional<Produto> Venda::produtoPorCod(int cod) {
    return procura("(COD=:V);", cod);
}

// Resolves the typed code to produto_ and hands it to caminhoProduto. Lookup order: a scale label
// when the normalized code starts with '2', otherwise COD_BARRAS; if neither finds a product,
// CODPERS matched against the text as displayed.
void Venda::procuraCodigo() {
    const int caixa = codCaixa();
    if (caixa == 0) {
        avisos_.aviso(VendaAvisos::Tipo::Informacao, QStringLiteral("Caixa Fechado"),
                      QStringLiteral("Caixa Fechado, Abrir Caixa para Continuar!"));
        return;
    }
    CodigoExibido = painel_.codigo;
    // Only the last 13 typed characters count. The number is re-formatted with a 13-zero pattern,
    // so the barcode lookup and the label test see one normalized form.
    const QString ultimos = CodigoDigitado.right(13);
    const std::optional<Currency> numero = text::parseAmount(ultimos);
    if (!numero) {
        avisos_.aviso(VendaAvisos::Tipo::Erro, {}, notANumber(ultimos));
        return;
    }
    CodigoDigitado = text::formatFloat(QStringLiteral("0000000000000"), *numero);
    const QString normalizado = CodigoDigitado;

    totalEtiqueta_.reset();
    produto_.reset();
    // DadosEtiqueta may overwrite QuantidadeAtual; this copy lets caminhoProduto's refusal restore
    // the quantity typed before the label.
    antesEtiqueta_ = QuantidadeAtual;
    if (normalizado.startsWith(u'2')) {
        // A label with no matching product is not an error here: produto_ stays empty and the
        // CODPERS fallback below runs.
        if (DadosEtiqueta(normalizado) == QLatin1String("ERRO")) {
            painel_.descricao = QStringLiteral("CÓDIGO DE BARRAS INVÁLIDO");
            painel_.codigo = normalizado;
            painel_.quantidade.clear();
            painel_.preco.clear();
            painel_.precoTotal.clear();
            CodigoExibido.clear();
            return;
        }
    } else {
        produto_ = procura("(COD_BARRAS=:V) and (DEL='N');", normalizado);
    }
    // True when the product came from the barcode or the label. False means it came from CODPERS,
    // which changes the item code and the weighing and wholesale messages later.
    bool formaCodigo = produto_.has_value();
    if (!produto_) {
        produto_ = procura("(CODPERS=:V) and (DEL='N');", CodigoExibido.trimmed());
        if (!produto_) {
            painel_.descricao = QStringLiteral("PRODUTO NÃO ENCONTRADO");
            painel_.quantidade.clear();
            painel_.preco.clear();
            painel_.precoTotal.clear();
            painel_.codigo = normalizado;
            CodigoDigitado.clear();
            CodigoExibido.clear();
            return;
        }
        // A product found by CODPERS never carries a label's total.
        totalEtiqueta_.reset();
    }
    caminhoProduto(formaCodigo, normalizado, caixa);
}

// Reads a 13-digit scale label: digit 0 is '2', the next n digits (DIGITOSCOD, 4 to 6) are the
// CODPERS, and the digits after them up to index 11 hold the weight (ETIQUETAPESO "P") or the
// price ("T"). The 13th digit is not read. It sets produto_, QuantidadeAtual and, for price
// labels, totalEtiqueta_, and returns "ERRO" or an empty string.
QString Venda::DadosEtiqueta(const QString& codigo) {
    const QString tipo = config().str(QStringLiteral("ETIQUETAPESO"));
    bool ok = false;
    const int n = config().str(QStringLiteral("DIGITOSCOD")).trimmed().toInt(&ok);
    // A layout the settings do not describe cannot be decoded: never the previous product.
    if ((tipo != QLatin1String("P") && tipo != QLatin1String("T")) || !ok || n < 4 || n > 6 ||
        codigo.size() != 13)
        return QStringLiteral("ERRO");
    // Kept so a weight label whose product is not found leaves the earlier quantity.
    const Currency antes = QuantidadeAtual;
    const int codPers = codigo.mid(1, n).toInt(&ok);
    if (!ok) return QStringLiteral("ERRO");
    produto_ = procura("(CODPERS=:V) and (DEL='N');", codPers);
    if (tipo == QLatin1String("P")) {
        // Weight label: the digits from n+1 through index 11 are grams. Each gram is 10 raw units,
        // so with four implied decimals 1500 grams become 1.5000.
        const int gramas = codigo.mid(n + 1, 11 - n).toInt(&ok);
        if (!ok) return QStringLiteral("ERRO");
        // The label's weight applies only to the label's product.
        QuantidadeAtual = produto_ ? (Currency::fromRaw(qint64(gramas) * 10)) : antes;
        return QString();
    }
    // Price label: the digits from n+1 through index 9 are whole units and indices 10 and 11 are
    // cents. Example: n = 5 and "2123450012509" give "0012,50" = 12.50.
    const std::optional<Currency> preco =
        text::parseAmount(codigo.mid(n + 1, 9 - n) + u',' + codigo.mid(10, 2));
    // A zero list price would divide by zero. Like an unknown product, it rejects the label and
    // clears produto_.
    if (!preco || !produto_ || produto_->PRECO.isZero()) {
        produto_.reset();
        return QStringLiteral("ERRO");
    }
    // The quantity is derived from the label's price. Example: 12.50 over a list price of 25.00
    // gives 0.5, and the item's total stays exactly 12.50.
    QuantidadeAtual = (*preco / produto_->PRECO).roundTo(4);
    totalEtiqueta_ = *preco;
    return QString();
}

// Takes the product produto_ holds and applies the stock check, the wholesale rules and weighing
// before insere. Every refusal returns without adding anything.
void Venda::caminhoProduto(bool formaCodigo, const QString& normalizado, int caixa) {
    const Produto p = *produto_;
    const QString descricaoAntes = painel_.descricao;
    painel_.descricao = p.NOME;
    auto termina = [this] {
        CodigoDigitado.clear();
        CodigoExibido.clear();
    };
    // A refused label leaves the quantity typed before it, never the label's.
    auto recusa = [&] { QuantidadeAtual = antesEtiqueta_; };
    // With stock control on, a quantity above the stored QUANT is refused, and the quantity from
    // before any label is restored.
    if (sessao_.ControleEstoque && QuantidadeAtual > p.QUANT) {
        recusa();
        avisos_.aviso(VendaAvisos::Tipo::Aviso, QStringLiteral("Estoque Produto"),
                      QStringLiteral("Não existe produto em estoque!\rEstoque Atual: ") +
                          text::floatToStr(p.QUANT));
        termina();
        return;
    }
    bool varejo = false;
    // In a wholesale sale, a product with a zero wholesale price sells at retail without asking.
    // Below QUANTMINATACADO the operator chooses between retail and refusing.
    if (VendaAtacado) {
        if (p.PRECOATACADO.isZero()) {
            varejo = true;
        } else if (QuantidadeAtual < p.QUANTMINATACADO) {
            const QString minimo = text::floatToStr(p.QUANTMINATACADO);
            const QString texto =
                formaCodigo
                    ? QStringLiteral("Não foi alcançada a quantidade mínima (") + minimo +
                          QStringLiteral(" unidades) para venda no atacado!")
                    : QStringLiteral("Não foi alcançada a quantidade mínima para venda no atacado (") +
                          minimo + QStringLiteral(" unidades)!");
            if (!avisos_.pergunta(QStringLiteral("Venda Atacado"),
                                  texto + QStringLiteral("\rDeseja continuar com a venda no varejo?"))) {
                recusa();
                CodigoExibido.clear();
                return;
            }
            varejo = true;
        }
    }
    // KG products are weighed unless a barcode or label already gave a nonzero quantity. pesa
    // reports its own failures and clears the input.
    if (p.UNIDADE == QLatin1String("KG") && (!formaCodigo || QuantidadeAtual.isZero()) && !pesa()) return;
    // With no code, insere records CODPERS as the item's code. A retail fallback always keeps the
    // normalized code.
    const QString codigo = (formaCodigo || varejo) ? normalizado : QString();
    // Wholesale is switched off only for this insert, so insere prices it at retail; it is
    // restored afterwards.
    if (varejo) VendaAtacado = false;
    const int vendaAntes = VendaAtual;
    try {
        insere(p, codigo, QuantidadeAtual, totalEtiqueta_, caixa);
    } catch (...) {
        // Not added: the panels go on showing the last item stored.
        painel_.descricao = descricaoAntes;
        if (varejo) VendaAtacado = true;
        termina();
        throw;
    }
    // A sale found ended elsewhere has started the screen afresh, in retail.
    if (varejo && !(vendaAntes != 0 && VendaAtual == 0)) VendaAtacado = true;
    termina();
}

// Zeroes the quantity so only a weight reported through onWeight during this read can set it.
// Success needs a Weight status and a positive quantity; every failure restores the previous
// quantity and clears the input.
bool Venda::pesa() {
    const Currency antes = QuantidadeAtual;
    QuantidadeAtual = Currency();
    auto falha = [&](const QString& texto) {
        balanca_.deactivate();
        QuantidadeAtual = antes;
        avisos_.aviso(VendaAvisos::Tipo::Aviso, QStringLiteral("Balança"), texto);
        CodigoDigitado.clear();
        CodigoExibido.clear();
        limpaCaptions();
        return false;
    };
    if (!balancaOk_ || !balanca_.activate())
        return falha(QStringLiteral("Balança não está ligada ou Ativa no sistema!"));
    // An open port that gives no usable weight in time is a scale without weight.
    const scale::Reading r = balanca_.read(3000);
    balanca_.deactivate();
    if (r.status == scale::ReadStatus::NotActive)
        return falha(QStringLiteral("Balança não está ligada ou Ativa no sistema!"));
    if (r.status != scale::ReadStatus::Weight || !(QuantidadeAtual > Currency()))
        return falha(QStringLiteral("A Balança não retornou nenhum peso!"));
    return true;
}

// Adds a product whose quantity arrives as text. TiraPontos is applied before parsing, and the
// original text is kept for the quantity panel. The register comes from a fresh lookup, and no
// label total is used.
bool Venda::InserirItem(const Produto& produto, const QString& codigo, const QString& quantidade) {
    produtoExcluido_ = false;
    const std::optional<Currency> q = text::parseAmount(shell::TiraPontos(quantidade));
    if (!q) {
        avisos_.aviso(VendaAvisos::Tipo::Erro, {}, notANumber(quantidade));
        return false;
    }
    return insere(produto, codigo, *q, std::nullopt, codCaixa(), quantidade);
}

// Inserts one item. caixa 0 is refused up front. When VendaAtual is 0, the sale row is created in
// the same transaction. Returns false, with a message, whenever nothing was added;
// produtoExcluido_ tells callers the product was deleted.
bool Venda::insere(const Produto& p, const QString& codigo, Currency quant,
                   std::optional<Currency> totalEtiqueta, int caixa, const QString& textoQuantidade) {
    produtoExcluido_ = false;
    if (caixa == 0) {
        avisos_.aviso(VendaAvisos::Tipo::Informacao, QStringLiteral("Caixa Fechado"),
                      QStringLiteral("Caixa Fechado, Abrir Caixa para Continuar!"));
        return false;
    }
    // Unit price follows the wholesale flag. A label total is used as is; otherwise the total is
    // quant × unit rounded to two places, for example 0.5 × 25.00 = 12.50.
    const Currency unitario = VendaAtacado ? p.PRECOATACADO : p.PRECO;
    const Currency total = totalEtiqueta ? *totalEtiqueta : (quant * unitario).roundTo(2);
    const QString codigoItem = codigo.isEmpty() ? p.CODPERS.toString() : codigo;

    // The sale row (first item), the item and its stock change commit together or not at all.
    int venda = VendaAtual;
    ItemVenda item;
    try {
        db::Transaction t(banco_);
        // segueAberta commits the transaction itself before any message, and may have reset the
        // whole screen.
        if (venda != 0 && !segueAberta(t, QStringLiteral("O item %1 não foi adicionado.").arg(p.NOME)))
            return false;
        // The register may have been closed since it was looked up.
        if (venda == 0 && !travaCaixaAberto(banco_, caixa)) {
            t.commit();
            avisos_.aviso(VendaAvisos::Tipo::Informacao, QStringLiteral("Caixa Fechado"),
                          QStringLiteral("Caixa Fechado, Abrir Caixa para Continuar!"));
            return false;
        }
        // A customer chosen before the first item may have been deleted since; locked after the
        // register, in the order every sale write takes.
        if (venda == 0 && ClienteAtual != sessao_.CodConsumidorFinal) {
            db::Query cli(banco_, "select NOME, DEL from clientes where COD=:C for update;");
            cli.bind("C", ClienteAtual).exec();
            if (cli.isEmpty() || cli.str("DEL") != QLatin1String("N")) {
                t.commit();
                // A row deleted outright is named as the header showed it.
                const QString nome = cli.isEmpty() ? nomeCliente_ : cli.str("NOME");
                ClienteAtual = sessao_.CodConsumidorFinal;
                cabecalho(std::nullopt);
                limpaCaptions(); // nothing was added: no item is shown
                avisos_.aviso(
                    VendaAvisos::Tipo::Aviso, QStringLiteral("Cadastro de Cliente"),
                    QStringLiteral("O cliente %1 foi excluído em outra sessão.\rO item %2 não foi "
                                   "adicionado; o cliente da venda voltou a ser o consumidor final.")
                        .arg(nome, p.NOME));
                return false;
            }
        }
        // The product may have been deleted since it was read (an open price lookup).
        db::Query vivo(banco_, "select COD from produtos where COD=:C and DEL='N' for update;");
        vivo.bind("C", p.COD).exec();
        if (vivo.isEmpty()) {
            t.commit();
            produtoExcluido_ = true;
            avisos_.aviso(
                VendaAvisos::Tipo::Aviso, QStringLiteral("Produto Excluído"),
                QStringLiteral("O produto %1 foi excluído em outra sessão.\rO item não foi adicionado.")
                    .arg(p.NOME));
            return false;
        }
        if (venda == 0) {
            db::Query mov(
                banco_, "insert into movimento (CODCLI, DATAHORA, ABERTO, USUARIO, CODCAIXA, MAQUINA, TIPO) "
                        "values (:CODCLI, :DATAHORA, 'S', :USUARIO, :CODCAIXA, :MAQUINA, :TIPO)");
            mov.bind("CODCLI", ClienteAtual)
                .bind("DATAHORA", relogio_.now())
                .bind("USUARIO", sessao_.cod())
                .bind("CODCAIXA", caixa)
                .bind("MAQUINA", sessao_.MaquinaAtual)
                .bind("TIPO", ModoPDV == QLatin1String("P") ? QStringLiteral("P") : QStringLiteral("V"))
                .exec();
            venda = static_cast<int>(mov.lastInsertId());
        }
        // The item number is one past the highest ITEM stored for this sale, read inside the
        // transaction.
        db::Query max(banco_, "select MAX(ITEM) As ITEM from detmovimento where CODMOV=:C;");
        max.bind("C", venda).exec();
        item.CODMOV = venda;
        item.ITEM = max.toInt("ITEM") + 1;
        item.CODPROD = p.COD;
        item.COD_BARRAS = codigoItem;
        item.DESCRICAO = p.NOME;
        item.NOME = p.NOME;
        item.QUANT = quant;
        item.PRECO = p.PRECO;
        item.PRECOPROD = total;
        // Cost is the quantity times the unit cost, kept at four decimals.
        item.PRECOCOMPRA = (quant * p.PRECOCOMPRA).roundTo(4);
        item.UNIDADE = p.UNIDADE;
        db::Query ins(banco_,
                      "insert into detmovimento (CODMOV, COD_BARRAS, ITEM, CODPROD, DESCRICAO, QUANT, "
                      "PRECOCOMPRA, PRECOPROD) values (:CODMOV, :COD_BARRAS, :ITEM, :CODPROD, :DESCRICAO, "
                      ":QUANT, :PRECOCOMPRA, :PRECOPROD)");
        ins.bind("CODMOV", venda)
            .bind("COD_BARRAS", item.COD_BARRAS)
            .bind("ITEM", item.ITEM)
            .bind("CODPROD", p.COD)
            .bind("DESCRICAO", p.NOME)
            .bind("QUANT", sqlDecimal(quant))
            .bind("PRECOCOMPRA", sqlDecimal(item.PRECOCOMPRA))
            .bind("PRECOPROD", sqlDecimal(total))
            .exec();
        // item.COD stays 0 until the insert succeeds; itemGravado relies on that to know nothing
        // was written.
        item.COD = ins.lastInsertId();
        // The stock decrement shares the item's transaction, so both commit together or not at
        // all.
        if (sessao_.ControleEstoque) EstoqueProduto(p.COD, QStringLiteral("D"), quant);
        t.commit();
    } catch (const db::DbError& e) {
        if (!e.writeOutcomeUnknown()) throw;
        db::findOutLostWrite(e, [&] { return itemGravado(item); });
    }

    // Screen and printer only after the commit.
    painel_.descricao = p.NOME;
    painel_.codigo = codigoItem;
    painel_.preco = money(unitario);
    // A typed barcode shows the quantity as typed, or its plain form. Labels and CODPERS lookups
    // show three decimals.
    painel_.quantidade = (!codigo.isEmpty() && !codigo.startsWith(u'2'))
                             ? (textoQuantidade.isEmpty() ? text::floatToStr(quant) : textoQuantidade)
                             : text::formatFloat(QStringLiteral("#,##0.000"), quant);
    painel_.precoTotal = money(total);
    painel_.imagem = p.IMAGE;
    // The first item adopts the new sale and prints the opening block before the item's own block.
    if (VendaAtual == 0) {
        VendaAtual = venda;
        contador_ = QVariant();
        TotalVenda = Currency();
        itens_.clear();
        estado_ = Estado::Aberta;
        avisos_.imprime(QStringLiteral("ABERTURA"), entradasBloco());
    }
    itens_.append(item);
    itemAtual_ = int(itens_.size()) - 1;
    // The running total is added to, not re-summed from the database as recarregaItens does.
    TotalVenda += total;
    painel_.totalPagar = money(TotalVenda);
    painel_.venda = QStringLiteral("Venda Aberta");
    avisos_.imprime(QStringLiteral("ADDITEM"), entradasBloco());
    // Each added item returns the quantity to 1 for the next one.
    QuantidadeAtual = Currency(1.0);
    return true;
}

// Confirms that the item's row exists for this sale, product and machine, holding a share lock
// while it reads.
bool Venda::itemGravado(const ItemVenda& item) {
    if (item.COD == 0) return false; // nothing was written: a check's transaction
    db::Query q(banco_, "select detmovimento.COD from detmovimento inner join movimento on "
                        "movimento.COD=detmovimento.CODMOV where detmovimento.COD=:ITEM and "
                        "detmovimento.CODMOV=:VENDA and detmovimento.CODPROD=:PRODUTO and "
                        "movimento.MAQUINA=:MAQUINA lock in share mode;");
    q.bind("ITEM", item.COD)
        .bind("VENDA", item.CODMOV)
        .bind("PRODUTO", item.CODPROD)
        .bind("MAQUINA", sessao_.MaquinaAtual)
        .exec();
    return !q.isEmpty();
}

// "A" adds the quantity to QUANT and "D" subtracts it; any other operation writes nothing.
void Venda::EstoqueProduto(int codProduto, const QString& operacao, Currency quantidade) {
    if (operacao == QLatin1String("A"))
        db::Query(banco_, "update produtos set QUANT=QUANT + :Q where COD=:C;")
            .bind("Q", sqlDecimal(quantidade))
            .bind("C", codProduto)
            .exec();
    else if (operacao == QLatin1String("D"))
        db::Query(banco_, "update produtos set QUANT=QUANT - :Q where COD=:C;")
            .bind("Q", sqlDecimal(quantidade))
            .bind("C", codProduto)
            .exec();
}

// Locks the sale row and returns nullopt when the sale is still open and its register is open or
// has no caixa row (NULL STATUS through the left join). Otherwise it returns the reason;
// caixaFechado is set only for a closed register.
std::optional<Venda::Trava> Venda::travaVenda() {
    db::Query q(banco_, "select movimento.ABERTO, movimento.CODCAIXA, caixa.STATUS from movimento "
                        "left join caixa on caixa.COD=movimento.CODCAIXA where movimento.COD=:V for update;");
    q.bind("V", VendaAtual).exec();
    if (q.isEmpty())
        return Trava{QStringLiteral("A venda %1 foi cancelada em outra sessão.").arg(VendaAtual)};
    if (q.str("ABERTO") != QLatin1String("S"))
        return Trava{QStringLiteral("A venda %1 já foi finalizada em outra sessão.").arg(VendaAtual)};
    if (!q.isNull("STATUS") && q.str("STATUS") != QLatin1String("A"))
        return Trava{QStringLiteral("O caixa %1 desta venda já foi fechado.").arg(q.toInt("CODCAIXA")), true};
    return std::nullopt;
}

// The cancel key's label follows the mode: pre-sale for "P", sale otherwise.
QString Venda::textoSoCancelar() const {
    return QStringLiteral("A venda %1 continua aberta e só pode ser cancelada: tecle F6 (%2).")
        .arg(VendaAtual)
        .arg(ModoPDV == QLatin1String("P") ? QStringLiteral("Cancelar Pré-Venda")
                                           : QStringLiteral("Cancelar Venda"));
}

// Returns true when the sale may still be written to. Otherwise it commits, which releases the
// locks before the modal message. A closed register keeps the sale on screen in state Aberta so it
// can be cancelled; a sale finished or cancelled elsewhere resets the screen through PreparaPDV.
bool Venda::segueAberta(db::Transaction& t, const QString& naoFeito) {
    const std::optional<Trava> trava = travaVenda();
    if (!trava) return true;
    t.commit(); // nothing was written: the locks go before the box
    if (trava->caixaFechado) {
        // Still open in a register closed elsewhere: it stays on the screen, to be cancelled.
        estado_ = Estado::Aberta;
        avisos_.aviso(VendaAvisos::Tipo::Aviso, QStringLiteral("Caixa Fechado"),
                      trava->motivo + QStringLiteral("\r") + naoFeito + QStringLiteral("\r") +
                          textoSoCancelar());
        return false;
    }
    avisos_.aviso(VendaAvisos::Tipo::Aviso, QStringLiteral("Venda Encerrada"),
                  trava->motivo + QStringLiteral("\r") + naoFeito +
                      QStringLiteral("\rA tela foi preparada para uma nova venda."));
    PreparaPDV();
    return false;
}

// Moves to Pagando only from Aberta; any other state stays as it is.
void Venda::abrePagamento() {
    if (estado_ == Estado::Aberta) estado_ = Estado::Pagando;
}

// Returns to Aberta only from Pagando.
void Venda::voltaDoPagamento() {
    if (estado_ == Estado::Pagando) estado_ = Estado::Aberta;
}

} // namespace kolva::sale
