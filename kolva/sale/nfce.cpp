/*
 * Builds the NFC-e of one sale as a text file of pipe-delimited records. It reads the config,
 * sale, items and payments, checks them, takes the fiscal number, renders the records and writes
 * them in CP1252 with CRLF line ends. GeraArquivoNFCe keeps that order, so a sale that fails a
 * check takes no number. The file's path comes from CaminhoCupom.ini in the program folder when it
 * names one, otherwise from the configured path plus the zero-padded number. The sale's service
 * and discount are shared over the priced items, and the last one takes the remainder.
 */
#include "kolva/sale/nfce.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/settings/ini_file.h"
#include "kolva/platform/text/cp1252.h"
#include "kolva/platform/text/currency.h"
#include "kolva/platform/text/format.h"
#include "kolva/shell/helpers.h"
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace kolva::sale {

using text::Currency;

namespace {

const QString Homologacao = QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");

// A data field can never split or forge a record.
QString campo(const QString& valor) {
    // A pipe or a line break inside a value becomes a space, so one field cannot end a record or a
    // line early.
    QString v = valor;
    for (QChar& c : v)
        if (c == QLatin1Char('|') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) c = QLatin1Char(' ');
    return v;
}

// Each field is followed by a pipe: registro("A", {"1.10", "NFe"}) gives "A|1.10|NFe|", and a
// record without fields gives "A|".
QString registro(const QString& nome, const QStringList& campos = {}) {
    if (campos.isEmpty()) return nome + QLatin1Char('|');
    QString linha = nome + QLatin1Char('|');
    for (const QString& c : campos)
        linha += campo(c) + QLatin1Char('|');
    return linha;
}

QString str(const QSqlRecord& r, const char* field) {
    return r.value(QLatin1String(field)).toString();
}

Currency valor(const QSqlRecord& r, const char* field) {
    const QVariant v = r.value(QLatin1String(field));
    // Blank text counts as zero, like null.
    if (v.isNull() || v.toString().trimmed().isEmpty()) return {};
    return Currency(v.toDouble());
}

QString ponto(const QString& s) {
    QString t = s;
    return t.replace(QLatin1Char(','), QLatin1Char('.'));
}

QString quantidade(Currency c) {
    return ponto(text::formatFloat(QStringLiteral("0.00"), c));
}
QString quantia(Currency c) {
    return ponto(text::formatFloat(QStringLiteral("0.00"), c));
}
QString total(Currency c) {
    return ponto(text::formatFloat(QStringLiteral("####0.00"), c));
}
// The unit price is the line total over the quantity with five decimals: 10.00 over 3 gives
// 3.33333. validaNFCe rejects zero quantities before this division can be reached.
QString unitario(Currency precoProd, Currency quant) {
    return ponto(text::formatFloat(QStringLiteral("0.00000"), precoProd.toDouble() / quant.toDouble()));
}

QString limpaDocumento(const QString& doc) {
    QString d = doc;
    d.remove(QLatin1Char('.')).remove(QLatin1Char('-')).remove(QLatin1Char('/'));
    return d;
}

// The ICMS group of a CSOSN; empty for a code without one.
QString grupoIcms(const QString& csosn) {
    if (csosn == QLatin1String("101")) return registro(QStringLiteral("N10C"), {"0", csosn, "0.00", "0.00"});
    if (csosn == QLatin1String("102") || csosn == QLatin1String("103") || csosn == QLatin1String("300") ||
        csosn == QLatin1String("400"))
        return registro(QStringLiteral("N10D"), {"0", csosn});
    if (csosn == QLatin1String("201"))
        return registro(QStringLiteral("N10E"), {"0", csosn, "1", "", "", "", "", "", "", ""});
    if (csosn == QLatin1String("202") || csosn == QLatin1String("203"))
        return registro(QStringLiteral("N10F"), {"0", csosn, "1", "", "", "", "", "", "", ""});
    if (csosn == QLatin1String("500")) return registro(QStringLiteral("N10G"), {"0", csosn, "0.00", "0.00"});
    return {};
}

// A line total that takes part in the share-out of service and discount.
bool precificado(const QSqlRecord& item) {
    return valor(item, "PRECOPROD") > Currency();
}

// Fixed-point ratio with four decimals, from the floating-point division.
Currency razao(Currency parte, Currency todo) {
    // validaNFCe rejects a zero sale total, the only divisor used here. For example, service 5 on
    // a total of 100 gives 0.05.
    return Currency(parte.toDouble() / todo.toDouble());
}

QString normaliza(const QString& caminho) {
    QString c = caminho;
    return c.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

DadosNFCe leDadosNFCe(db::Connection& banco, int codVenda) {
    DadosNFCe d;
    // The config row without its pictures.
    db::Query config(banco,
                     "select CODIBGEMUNICIPIO, FUSOHORARIO, TIPOAMBIENTE, RAZAOSOCIAL, EMPRESA, IE, CNPJ, "
                     "ENDERECO, NUM, BAIRRO, CIDADE, UF, CEPPADRAO, FONES from config;");
    config.exec();
    // A missing row leaves its record empty, and validaNFCe reports an empty sale.
    if (!config.isEmpty()) d.config = config.record();
    db::Query venda(banco, "select movimento.COD, movimento.DATAHORA, movimento.OBS, movimento.VALOR, "
                           "movimento.VALORPAGO, movimento.DESCONTO, movimento.DATAPAG, movimento.PAGO, "
                           "movimento.USUARIO, movimento.ABERTO, movimento.SERVICO, movimento.CPF, "
                           "movimento.CLIENTE, movimento.ENDERECO, movimento.NUMNOTA, movimento.COMPLNOTA, "
                           "movimento.BAIRRONOTA from movimento where (movimento.COD =:codmov);");
    venda.bind(QStringLiteral("codmov"), codVenda).exec();
    if (!venda.isEmpty()) d.venda = venda.record();
    db::Query itens(banco, "select produtos.COD, produtos.NOME, produtos.COD_BARRAS, produtos.UNIDADE, "
                           "produtos.NCM, produtos.CFOP, produtos.CSOSN, detmovimento.QUANT, "
                           "detmovimento.PRECOPROD from produtos inner join detmovimento "
                           "on (produtos.COD = detmovimento.CODPROD) inner join movimento "
                           "on (movimento.COD = detmovimento.CODMOV) where (detmovimento.CODMOV=:codmovs) "
                           "order by detmovimento.COD asc;");
    itens.bind(QStringLiteral("codmovs"), codVenda).exec();
    d.itens = itens.rows();
    db::Query pag(banco,
                  "Select pagamentos.CODMOV, pagamentos.FORMA, pagamentos.VALOR, pagamentos.VALORPAGO, "
                  "tipospagamento.SIGLA, tipospagamento.TIPOPAGAMENTO, tipospagamento.CNPJ, "
                  "tipospagamento.BANDEIRA from pagamentos inner join tipospagamento on "
                  "(pagamentos.FORMA = tipospagamento.NOME) where CODMOV=:CODMOV order by pagamentos.COD;");
    pag.bind(QStringLiteral("CODMOV"), codVenda).exec();
    d.pagamentos = pag.rows();
    return d;
}

std::optional<QString> validaNFCe(const DadosNFCe& d) {
    const int cod = d.venda.value(QStringLiteral("COD")).toInt();
    if (d.venda.isEmpty()) return QStringLiteral("A venda %1 não foi encontrada.").arg(cod);
    bool ok = false;
    // TIPOAMBIENTE must read as an integer after trimming, since the C record compares it with 1.
    str(d.config, "TIPOAMBIENTE").trimmed().toInt(&ok);
    if (!ok)
        return QStringLiteral("O tipo de ambiente da NFC-e ('%1') nas configurações não é um número inteiro.")
            .arg(str(d.config, "TIPOAMBIENTE"));
    if (valor(d.venda, "VALOR").isZero()) return QStringLiteral("O valor total da venda %1 é zero.").arg(cod);
    for (const QSqlRecord& item : d.itens)
        if (valor(item, "QUANT").isZero())
            return QStringLiteral("O produto %1 (%2) da venda %3 tem quantidade zero.")
                .arg(str(item, "COD"), str(item, "NOME"))
                .arg(cod);
    return std::nullopt;
}

QStringList linhasNFCe(const DadosNFCe& d, const QString& numero, const QDateTime& agora) {
    const QSqlRecord& c = d.config;
    const QSqlRecord& v = d.venda;
    const QString ibge = str(c, "CODIBGEMUNICIPIO");
    const QString ambiente = str(c, "TIPOAMBIENTE");
    const QString dataHora = text::formatDateTime(QStringLiteral("yyyy-mm-dd"), agora) + QLatin1Char('T') +
                             text::formatDateTime(QStringLiteral("hh:nn:ss"), agora) + str(c, "FUSOHORARIO");
    QStringList l;
    l << QStringLiteral("NOTA FISCAL|1|");
    l << registro("A", {"1.10", "NFe"});
    l << registro("B",
                  {ibge.left(2), numero, "VENDA", "0",      "65", "0", numero, dataHora, " ", "1", "1", ibge,
                   "4",          "1",    " ",     ambiente, "1",  "0", "1.0",  "",       "",  "1", "1"});
    // Only environment 1 uses the company's legal name; any other value writes the homologation
    // notice in its place.
    l << registro("C", {ambiente.trimmed().toInt() == 1 ? str(c, "RAZAOSOCIAL") : Homologacao,
                        str(c, "EMPRESA"), str(c, "IE"), " ", " ", " ", "1"});
    l << registro("C02", {limpaDocumento(str(c, "CNPJ"))});
    l << registro("C05", {str(c, "ENDERECO"), str(c, "NUM"), " ", str(c, "BAIRRO"), ibge, str(c, "CIDADE"),
                          str(c, "UF"), str(c, "CEPPADRAO"), "1058", "BRASIL", str(c, "FONES")});
    l << registro("E", {str(v, "CLIENTE"), "", "", "", "9", ""});
    const QString cpf = limpaDocumento(str(v, "CPF"));
    // After stripping, a 14-digit document goes in E02; any other, even an empty one, goes in E03.
    l << registro(cpf.size() == 14 ? QStringLiteral("E02") : QStringLiteral("E03"), {cpf});
    l << registro("E05", {str(v, "ENDERECO"), str(v, "NUMNOTA"), str(v, "COMPLNOTA"), str(v, "BAIRRONOTA"),
                          ibge, str(c, "CIDADE"), str(c, "UF"), str(c, "CEPPADRAO"), "1058", "BRASIL", " "});

    // Service and discount are shared over the priced items only. For service 10 on a total of 30
    // with three items of 10, each of the first two gets 3.333, rounded to 3.33 in the running
    // sum, and the last gets 10 - 6.66 = 3.34, so the parts add up to exactly 10.00.
    int precificados = 0;
    for (const QSqlRecord& item : d.itens)
        if (precificado(item)) ++precificados;
    const Currency valorVenda = valor(v, "VALOR");
    const Currency servico = valor(v, "SERVICO");
    const Currency desconto = valor(v, "DESCONTO");
    const Currency razaoServico = razao(servico, valorVenda);
    const Currency razaoDesconto = razao(desconto, valorVenda);
    Currency somaServico, somaDesconto;
    int i = 0, k = 0;
    for (const QSqlRecord& item : d.itens) {
        const Currency precoProd = valor(item, "PRECOPROD");
        const Currency quant = valor(item, "QUANT");
        Currency parteServico, parteDesconto;
        if (precificado(item)) {
            ++i;
            if (i != precificados) {
                parteServico = razaoServico * precoProd;
                somaServico += parteServico.roundTo(2);
                parteDesconto = razaoDesconto * precoProd;
                somaDesconto += parteDesconto.roundTo(2);
            } else {
                parteServico = servico - somaServico;
                parteDesconto = desconto - somaDesconto;
            }
        }
        const QString cod = str(item, "COD");
        const QString unidade = str(item, "UNIDADE");
        // k counts every item, priced or not, so the H numbers run 1, 2, 3 without gaps.
        l << registro("H", {QString::number(++k)});
        l << registro("I", {cod,
                            "",
                            str(item, "NOME"),
                            str(item, "NCM"),
                            " ",
                            str(item, "CFOP"),
                            unidade,
                            quantidade(quant),
                            unitario(precoProd, quant),
                            quantia(precoProd),
                            str(item, "COD_BARRAS"),
                            unidade,
                            quantidade(quant),
                            unitario(precoProd, quant),
                            quantia(parteServico),
                            "0.00",
                            quantia(parteDesconto),
                            "0.00",
                            "1",
                            numero,
                            cod});
        l << registro("M") << registro("N");
        // A CSOSN outside the known codes writes no ICMS group for that item.
        const QString icms = grupoIcms(str(item, "CSOSN"));
        if (!icms.isEmpty()) l << icms;
        l << registro("Q") << QStringLiteral("Q04|07") << registro("S") << QStringLiteral("S04|07");
    }
    // W02 carries the sale total, service and discount, and the total less the discount.
    l << registro("W02",
                  {"0.00", "0.00", "0.00", "0.00", total(valorVenda), total(servico), "0.00", total(desconto),
                   "0.00", "0.00", "0.00", "0.00", "0.00", total(valorVenda - desconto), "0.00", "0.00"});
    l << QStringLiteral("X|9") << registro("Y");
    for (const QSqlRecord& p : d.pagamentos) {
        // The payment type is padded to two digits, so 3 becomes "03"; the card record YA04
        // follows only when the type has a BANDEIRA.
        l << registro("YA01", {QStringLiteral("%1").arg(p.value(QStringLiteral("TIPOPAGAMENTO")).toInt(), 2,
                                                        10, QLatin1Char('0')),
                               total(valor(p, "VALOR"))});
        const QString bandeira = str(p, "BANDEIRA");
        if (!bandeira.isEmpty()) l << registro("YA04", {str(p, "CNPJ"), bandeira, "1", "2"});
    }
    return l;
}

// Backslashes become slashes and everything up to the last slash is kept: "dir\sub\x" gives
// "dir/sub/", and a path without a slash gives empty.
QString pastaCupomFiscal(const QString& caminho) {
    const QString c = normaliza(caminho);
    const int barra = c.lastIndexOf(QLatin1Char('/'));
    return barra < 0 ? QString() : c.left(barra + 1);
}

DestinoNFCe destinoNFCe(const ConfigNFCe& config, const QString& numero) {
    const settings::IniFile ini(QDir(config.pastaPrograma).filePath(QStringLiteral("CaminhoCupom.ini")));
    // A Nome key in the ini replaces the configured path; an empty name or a missing folder
    // returns an error.
    if (ini.exists() && ini.valueExists(QStringLiteral("Arquivo"), QStringLiteral("Nome"))) {
        const QString nome = normaliza(ini.readString(QStringLiteral("Arquivo"), QStringLiteral("Nome")));
        if (nome.isEmpty())
            return {{}, QStringLiteral("O nome do arquivo da NFC-e em \"CaminhoCupom.ini\" está vazio.")};
        const QFileInfo info(nome);
        if (!info.absoluteDir().exists())
            return {nome, QStringLiteral("A pasta do arquivo da NFC-e \"%1\" não existe.").arg(nome)};
        return {nome, {}};
    }
    bool ok = false;
    const qlonglong n = numero.toLongLong(&ok);
    // The number is padded to 13 digits, so "123" gives "0000000000123.txt". A number that does
    // not parse gives 0, and the configured path is used as a plain prefix.
    return {normaliza(config.caminhoCupomFiscal) + QStringLiteral("%1.txt").arg(n, 13, 10, QLatin1Char('0')),
            {}};
}

std::optional<QString> preparaPastaNFCe(const ConfigNFCe& config) {
    const QString pasta = pastaCupomFiscal(config.caminhoCupomFiscal);
    if (pasta.isEmpty() || QDir(pasta).exists()) return std::nullopt;
    // mkdir creates only the last folder of the path, so it fails when a parent folder is missing.
    if (!QDir().mkdir(pasta))
        return QStringLiteral("Não foi possível criar a pasta da NFC-e \"%1\".").arg(pasta);
    return std::nullopt;
}

std::optional<QString> gravaArquivoNFCe(const QString& arquivo, const QStringList& linhas) {
    QByteArray bytes;
    for (const QString& l : linhas)
        bytes += text::toCp1252(l) + "\r\n";
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed
    // write leaves any earlier file as it was.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        return QStringLiteral("Não foi possível gravar o arquivo da NFC-e \"%1\": %2")
            .arg(arquivo, f.errorString());
    return std::nullopt;
}

std::optional<QString> confereNFCe(const DadosNFCe& dados, const ConfigNFCe& config) {
    std::optional<QString> erro = validaNFCe(dados);
    // Without a path the number is taken and no file is written.
    if (erro || config.caminhoCupomFiscal.isEmpty()) return erro;
    if ((erro = preparaPastaNFCe(config))) return erro;
    // The number "0" stands in because the real number is not taken yet; only the ini's checks can
    // fail here.
    const DestinoNFCe destino = destinoNFCe(config, QStringLiteral("0"));
    if (!destino.erro.isEmpty()) return destino.erro;
    return std::nullopt;
}

ResultadoNFCe GeraArquivoNFCe(db::Connection& banco, const ConfigNFCe& config, const sys::Clock& relogio,
                              int codVenda) {
    ResultadoNFCe r;
    // A fiscal model other than NFCE returns an empty result without reading anything.
    if (config.modeloFiscal != QLatin1String("NFCE")) return r;
    const DadosNFCe dados = leDadosNFCe(banco, codVenda);
    if (std::optional<QString> erro = confereNFCe(dados, config)) {
        r.erro = *erro;
        return r;
    }
    // The number is taken only after every check has passed; with no configured path it is still
    // taken, but no file is written.
    r.numero = shell::ContadorFiscal(banco, QStringLiteral("NOVO"), QStringLiteral("NFCE"), codVenda);
    if (config.caminhoCupomFiscal.isEmpty()) return r;
    const DestinoNFCe destino = destinoNFCe(config, r.numero);
    if (std::optional<QString> falha =
            gravaArquivoNFCe(destino.arquivo, linhasNFCe(dados, r.numero, relogio.now())))
        r.erro = *falha;
    else
        r.arquivo = destino.arquivo;
    return r;
}

} // namespace kolva::sale
