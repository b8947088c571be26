/*
 * Postal-code look-ups. Each one posts a form-encoded body to a base address read from the station
 * settings, then parses the answer either as XML or line by line as a text page. envia holds the
 * HTTP details and turns any transport error or non-200 status into nothing, and the two parsers
 * turn the body into an Endereco. The time limits are file-level values that setTempos changes for
 * every later look-up.
 */
#include "kolva/registers/cep.h"
#include "kolva/platform/http/http_client.h"
#include "kolva/platform/settings/station_settings.h"
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QXmlStreamReader>
#include <stdexcept>

namespace kolva::cep {

namespace {
int tempoConexao = 5000;
int tempoTotal = 20000;

QString baseDe(settings::StationSettings& settings, const QString& chave, const QString& padrao) {
    QString base = settings.read(chave).trimmed();
    if (base.isEmpty()) base = padrao;
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

QByteArray campo(const char* nome, const QString& valor) {
    return QByteArray(nome) + '=' + QUrl::toPercentEncoding(valor);
}

std::optional<http::Response> envia(const QString& url, const QByteArray& corpo) {
    http::PostRequest r;
    r.url = url;
    r.body = corpo;
    r.contentType = "application/x-www-form-urlencoded";
    r.accept = "text/html, */*";
    r.userAgent = UserAgent;
    r.connectTimeoutMs = tempoConexao;
    r.totalTimeoutMs = tempoTotal;
    try {
        http::Response resposta = http::post(r);
        // Any status other than 200 counts as a failed look-up, the same as a thrown HttpError.
        if (resposta.status != 200) return std::nullopt;
        return resposta;
    } catch (const http::HttpError&) {
        return std::nullopt;
    }
}

const QString Marca = QStringLiteral("<span class=\"respostadestaque\">");
const QString FimMarca = QStringLiteral("</span><br/>");

const QString& linha(const QStringList& linhas, qsizetype i) {
    // Thrown for a line past either end; consultaWebPage catches it and answers nothing.
    if (i < 0 || i >= linhas.size()) throw std::out_of_range("linha além do fim da resposta");
    return linhas.at(i);
}

// Characters of `l` from position `de` (counted from 1) up to the one before the end tag.
QString trechoAteFim(const QString& l, int de) {
    // p is the 1-based position of the end tag, or 0 when the tag is absent, which returns empty.
    // Example: de 3 and the tag at index 7 give p 8 and mid(2, 5), indices 2 to 6.
    const qsizetype p = l.indexOf(FimMarca) + 1;
    if (p <= de) return {};
    return l.mid(de - 1, p - de).trimmed();
}
} // namespace

void setTempos(int conexaoMs, int totalMs) {
    tempoConexao = conexaoMs;
    tempoTotal = totalMs;
}

std::optional<Endereco> leRespostaXml(const QByteArray& resposta) {
    static const QRegularExpression declaracaoComEncoding(QStringLiteral("^\\s*<\\?xml[^>]*encoding"));
    QXmlStreamReader xml;
    // When a declaration naming an encoding appears within the first 200 bytes, the reader decodes
    // the raw bytes itself; otherwise the bytes are read as Latin-1.
    if (declaracaoComEncoding.match(QString::fromLatin1(resposta.left(200))).hasMatch())
        xml.addData(resposta);
    else
        xml.addData(QString::fromLatin1(resposta));

    Endereco e;
    QString tipo, logradouro;
    int profundidade = 0;
    bool temRaiz = false;
    // alvo is reset on every start and end tag, so only text sitting directly inside a depth-2
    // child is gathered; text of deeper elements, or text after a nested element closes, is
    // dropped.
    QString* alvo = nullptr;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++profundidade;
            if (profundidade == 1) temRaiz = true;
            alvo = nullptr;
            if (profundidade == 2) {
                const auto nome = xml.name();
                if (nome == u"tipo_logradouro")
                    alvo = &tipo;
                else if (nome == u"logradouro")
                    alvo = &logradouro;
                else if (nome == u"bairro")
                    alvo = &e.bairro;
                else if (nome == u"cidade")
                    alvo = &e.cidade;
                else if (nome == u"uf")
                    alvo = &e.uf;
                // A repeated child starts its text over, so the last one wins.
                if (alvo) alvo->clear();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --profundidade;
            alvo = nullptr;
        } else if (token == QXmlStreamReader::Characters && alvo && profundidade == 2) {
            *alvo += xml.text();
        }
    }
    if (xml.hasError() || !temRaiz) return std::nullopt;
    e.logradouro = tipo + u' ' + logradouro;
    return e;
}

Endereco leRespostaPagina(const QByteArray& resposta) {
    QString texto = QString::fromLatin1(resposta);
    // Line endings are unified so CRLF, CR and LF answers split alike; tabs become four spaces, so
    // the fixed columns used below count each tab as four.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList linhas = texto.split(u'\n');
    if (texto.endsWith(u'\n')) linhas.removeLast();
    for (QString& l : linhas)
        l.replace(u'\t', QStringLiteral("    "));

    Endereco e;
    QString rua1, rua2;
    int k = 0;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const QString& l = linhas.at(i);
        // k counts only the lines holding Marca. The first gives the street from the next line,
        // the second the district, and the third the city from the next line and the state from
        // the second and third characters of the line three below. The fifth gives a street that
        // overrides the first when not empty. The fourth and any later ones are skipped.
        if (!l.contains(Marca)) continue;
        switch (k) {
        case 0:
            rua1 = linha(linhas, i + 1).trimmed();
            break;
        case 1:
            e.bairro = trechoAteFim(l, 98);
            break;
        case 2:
            e.cidade = linha(linhas, i + 1).trimmed();
            e.uf = linha(linhas, i + 3).trimmed().mid(1, 2);
            break;
        case 4:
            rua2 = trechoAteFim(l, 99);
            break;
        default:
            break;
        }
        ++k;
    }
    e.logradouro = rua2.isEmpty() ? rua1 : rua2;
    return e;
}

std::optional<Endereco> consultaWebService(settings::StationSettings& settings, const QString& digitos) {
    const QString url = baseDe(settings, ChaveWebService, PadraoWebService) + QStringLiteral("/web_cep.php?");
    // The body is sent as "&cep=<digits>&&formato=xml", with the digits percent-encoded.
    const QByteArray corpo = '&' + campo("cep", digitos) + "&&" + campo("formato", QStringLiteral("xml"));
    const auto resposta = envia(url, corpo);
    if (!resposta) return std::nullopt;
    return leRespostaXml(resposta->body);
}

std::optional<Endereco> consultaWebPage(settings::StationSettings& settings, const QString& cepFormatado) {
    const QString url =
        baseDe(settings, ChaveWebPage, PadraoWebPage) + QStringLiteral("/movel/buscaCepConfirma.do");
    const QByteArray corpo =
        campo("cepEntrada", cepFormatado) + '&' + campo("metodo", QStringLiteral("buscarCep"));
    const auto resposta = envia(url, corpo);
    if (!resposta) return std::nullopt;
    try {
        return leRespostaPagina(resposta->body);
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

} // namespace kolva::cep
